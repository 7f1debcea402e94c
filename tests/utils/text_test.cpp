#include "utils/text.h"

#include <gtest/gtest.h>

using namespace utils;

TEST(Text, StripControlChars)
{
    struct Case {
        std::string input;
        std::string expected;
    } cases[] = {
        { "", "" },
        { "\x01\t\n\r\x7f", "" },
        { "a\tb\nc", "abc" },
        { "x\u0085y", "xy" },
        { "\u00a0\u200b", "\u00a0\u200b" },
        { "é\x1f", "é" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(strip_control_chars(c.input), c.expected);
    }
}

TEST(Text, CapsCountCharactersNotBytes)
{
    struct Case {
        std::string input;
        std::size_t max;
        std::string stripped;
        std::string truncated;
    } cases[] = {
        { "", 5, "", "" },
        { "abc", 0, "", "" },
        { "a\tb\nc", 3, "abc", "a\tb" },
        { "ééé", 2, "éé", "éé" },
        { "\x01"
          "abc",
            2, "ab",
            "\x01"
            "a" },
        { "ab", 10, "ab", "ab" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(strip_control_chars_capped(c.input, c.max), c.stripped);
        EXPECT_EQ(truncate_chars(c.input, c.max), c.truncated);
    }
}

TEST(Text, LossyUtf8AndTrim)
{
    EXPECT_EQ(lossy_utf8("ok é"), "ok é");
    EXPECT_EQ(lossy_utf8("a\xff"
                         "b"),
        "a\uFFFD"
        "b");
    EXPECT_FALSE(is_valid_utf8("\xc3"));
    EXPECT_TRUE(is_valid_utf8("\xc3\xa9"));
    EXPECT_EQ(trim(" \t\u3000 x y \n"), "x y");
    EXPECT_EQ(trim("   "), "");
    EXPECT_EQ(to_lower("TESTER É"), "tester é");
}
