#include "utils/log_buffer.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <regex>
#include <thread>

namespace {

// The text of a ring line after its "HH:MM:SS.mmm " stamp.
std::string body(const std::string& line)
{
    static const std::regex stamp(R"(\d\d:\d\d:\d\d\.\d\d\d )");
    EXPECT_TRUE(std::regex_match(line.substr(0, 13), stamp)) << line;
    return line.substr(13);
}

// The ring is process-wide: tests read only what they pushed last.
std::vector<std::string> last_bodies(std::size_t count)
{
    std::vector<std::string> bodies;
    for (auto& line : utils::lines_from(count))
        bodies.push_back(body(line));
    return bodies;
}

} // namespace

TEST(LogBuffer, SplitsPiecesAndStripsTrailingCarriageReturns)
{
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        { "", { "" } },
        { "one", { "one" } },
        { "a\r\nb\r\n", { "a", "b", "" } },
        { "a\r\r\rb\r\r", { "a\r\r\rb" } },
        { "\n", { "", "" } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto generation = utils::LOG_GENERATION.load();
        utils::push_log(c.text);
        EXPECT_EQ(utils::LOG_GENERATION.load(), generation + 1);
        EXPECT_EQ(last_bodies(c.lines.size()), c.lines);
    }
}

TEST(LogBuffer, KeepsTheLastTwoThousandLines)
{
    for (int i = 1; i <= 2001; ++i)
        utils::push_log(std::to_string(i));
    EXPECT_EQ(utils::line_count(), 2000u);
    auto all = last_bodies(5000);
    ASSERT_EQ(all.size(), 2000u);
    EXPECT_EQ(all.front(), "2");
    EXPECT_EQ(all.back(), "2001");
    auto recent = last_bodies(100);
    ASSERT_EQ(recent.size(), 100u);
    EXPECT_EQ(recent.front(), "1902");
}

TEST(LogBuffer, MasksKeyIdentitiesOnlyWhileVerbose)
{
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        { "🔬 TRACE key=KeyA         total=     3.0ms", "🔬 TRACE key=***         total=     3.0ms" },
        { "(key=abc) next", "(key=*** next" },
        { "x key=", "x key=***" },
        { "key=a key=b", "key=*** key=***" },
        { "monkey=1", "monkey=1" },
        { "my_key=1", "my_key=1" },
        { "ékey=1 ٣key=2", "ékey=1 ٣key=2" },
        { "key=a\u3000b", "key=***\u3000b" },
        { "-key=\xff\xfe tail", "-key=*** tail" },
    };
    utils::VERBOSE_LOGGING = true;
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        utils::push_verbose_masked(c.text);
        EXPECT_EQ(last_bodies(1), std::vector<std::string> { c.expected });
    }
    utils::VERBOSE_LOGGING = false;
    auto generation = utils::LOG_GENERATION.load();
    auto count = utils::line_count();
    utils::push_verbose_masked("key=secret");
    EXPECT_EQ(utils::LOG_GENERATION.load(), generation);
    EXPECT_EQ(utils::line_count(), count);
}

TEST(LogBuffer, LinesOfOneMessageStayTogetherAcrossThreads)
{
    constexpr int THREADS = 4;
    constexpr int MESSAGES = 100;
    auto generation = utils::LOG_GENERATION.load();
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([t] {
            for (int m = 0; m < MESSAGES; ++m)
                utils::push_log(fmt::format("t{} m{} a\nt{} m{} b\nt{} m{} c", t, m, t, m, t, m));
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(utils::LOG_GENERATION.load(), generation + THREADS * MESSAGES);
    auto lines = last_bodies(THREADS * MESSAGES * 3);
    ASSERT_EQ(lines.size(), std::size_t(THREADS * MESSAGES * 3));
    std::vector<int> next(THREADS, 0);
    for (std::size_t i = 0; i < lines.size(); i += 3) {
        int t = lines[i][1] - '0';
        std::string prefix = fmt::format("t{} m{} ", t, next[t]++);
        EXPECT_EQ(lines[i], prefix + "a");
        EXPECT_EQ(lines[i + 1], prefix + "b");
        EXPECT_EQ(lines[i + 2], prefix + "c");
    }
}
