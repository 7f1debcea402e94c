// The Unicode tables generated at build time against ICU itself, which only
// this test links: every code point, and strings with the neighbours the
// full lower-case mapping looks at.
#include "utils/text.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <random>
#include <string>
#include <vector>

using namespace utils;

namespace {

std::string icu_lower_full(std::string const& text)
{
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    unicode.toLower(icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

std::string utf8(std::u32string const& chars)
{
    std::string out;
    for (char32_t c : chars) {
        char buffer[4];
        int32_t length = 0;
        [[maybe_unused]] UBool error = false;
        U8_APPEND(reinterpret_cast<uint8_t*>(buffer), length, 4, UChar32(c), error);
        out.append(buffer, std::size_t(length));
    }
    return out;
}

} // namespace

TEST(UnicodeTables, EveryCodePointAgreesWithIcu)
{
    std::size_t differences = 0;
    for (UChar32 c = 0; c <= 0x10FFFF && differences < 10; ++c) {
        bool const alphanumeric = u_isUAlphabetic(c) || u_charType(c) == U_DECIMAL_DIGIT_NUMBER
            || u_charType(c) == U_LETTER_NUMBER || u_charType(c) == U_OTHER_NUMBER;
        if (is_white_space(char32_t(c)) != bool(u_isUWhiteSpace(c)) || is_alphanumeric(char32_t(c)) != alphanumeric
            || to_lower(char32_t(c)) != char32_t(u_tolower(c)) || is_letter(char32_t(c)) != bool(u_isalpha(c))
            || is_decimal_digit(char32_t(c)) != bool(u_isdigit(c))) {
            ADD_FAILURE() << "U+" << std::hex << c;
            ++differences;
        }
    }
    // Past the last code point nothing is anything, as in ICU.
    EXPECT_FALSE(is_white_space(0x110000));
    EXPECT_EQ(to_lower(char32_t(0x110000)), char32_t(0x110000));
}

TEST(UnicodeTables, FullLowerCaseMatchesTheRootLocale)
{
    std::vector<std::string> const cases = {
        "",
        "/opt/Clackwave/clackwave",
        "/HOME/İSTANBUL/ÇAĞ",
        "ΟΔΟΣ",
        "ΟΔΟΣ ΟΔΟΣ.",
        "Σ",
        "ΑΣ",
        "ΑΣΑ",
        "Α.Σ",
        "ΑΣ'",
        "ΑΣ'Α",
        "Α\u0301Σ",
        "ΑΣ\u0301",
        "\xff/ÀB\xc3",
        "ǅǄǆ",
        "ẞ",
        "\xe2\x82",
        "KELVIN \u212a",
    };
    for (auto const& text : cases)
        EXPECT_EQ(to_lower_full(text), icu_lower_full(text)) << text;

    // Random strings over the characters the rules look at.
    std::u32string const pool = U"ΣσΑαİIi'.\u0301\u0345\u02b0 a-Z\u00dfǅ\u1e9e\U0001D400\u2163";
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        std::u32string chars;
        for (auto n = random() % 8; n > 0; --n)
            chars.push_back(pool[random() % pool.size()]);
        auto text = utf8(chars);
        ASSERT_EQ(to_lower_full(text), icu_lower_full(text)) << text;
    }
}

TEST(UnicodeTables, StepsBackAsIcuDoes)
{
    std::string const bytes = "\x41\x80\xbf\xc2\xc3\xa9\xe2\x82\xac\xe2\x82\xed\x9f\xbf\xf0\x9f\x98\x80\xf4\x90\xff";
    std::mt19937 random(11);
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        for (auto n = 1 + random() % 7; n > 0; --n)
            text.push_back(bytes[random() % bytes.size()]);
        std::size_t ours = text.size();
        int32_t theirs = int32_t(text.size());
        while (ours > 0) {
            UChar32 c;
            U8_PREV(reinterpret_cast<const uint8_t*>(text.data()), 0, theirs, c);
            char32_t const expected = c < 0 ? U'\uFFFD' : char32_t(c);
            ASSERT_EQ(char_before(text, ours), expected) << "at " << ours;
            ASSERT_EQ(ours, std::size_t(theirs));
        }
    }
}
