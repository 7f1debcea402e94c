#include "state/log_export.h"
#include "utils/log_buffer.h"

#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <regex>

using test::ScopedEnv;

TEST(LogExport, RedactsTheUserNameAsAWholePathComponent)
{
    ScopedEnv env { { "USERNAME", nullptr }, { "USER", "tester" }, { "LOGNAME", nullptr } };
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        { "C:\\Users\\Tester\\AppData\\Local\\Temp", "C:\\Users\\[username]\\AppData\\Local\\Temp" },
        { "C:/Users/TESTER/x", "C:/Users/[username]/x" },
        { "C:\\testertester\\x", "C:\\testertester\\x" },
        { "C:\\Testers\\x", "C:\\Testers\\x" },
        { "/home/Testerx/a", "/home/Testerx/a" },
        { "/home/Tester b", "/home/Tester b" },
        { "Tester", "[username]" },
        { "/home/tester/tester/", "/home/[username]/[username]/" },
        { "", "" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(state::redact_login_name(c.text), c.expected);
    }
}

TEST(LogExport, PicksTheFirstUsableUserNameVariable)
{
    {
        ScopedEnv env { { "USERNAME", " ab " }, { "USER", "\xff\xfe\xfd" }, { "LOGNAME", " carol " } };
        EXPECT_EQ(state::redact_login_name("/home/ab/carol"), "/home/ab/[username]");
    }
    {
        ScopedEnv env { { "USERNAME", nullptr }, { "USER", nullptr }, { "LOGNAME", nullptr } };
        EXPECT_EQ(state::redact_login_name("/home/carol"), "/home/carol");
    }
}

TEST(LogExport, WritesHeaderAndLinesIntoThePrivateFolder)
{
    test::TempDir runtime;
    ::chmod(runtime.path().c_str(), 0700);
    ScopedEnv env { { "XDG_RUNTIME_DIR", runtime.path().c_str() }, { "USERNAME", "exporter" } };
    utils::push_log("path /home/exporter/data key=KeyA");
    auto path = state::export_logs();
    ASSERT_TRUE(path) << path.error().message();
    std::filesystem::path file(*path);
    EXPECT_EQ(file.parent_path(), runtime / "clackwave/clackwave-logs");
    EXPECT_TRUE(std::regex_match(file.filename().string(), std::regex(R"(clackwave-log-\d{8}-\d{6}\.txt)")));
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(file.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    auto text = test::read_file(file);
    // The seven header lines alone: a pattern over the whole ring's text
    // would recurse once per character in std::regex.
    std::size_t header_size = 0;
    for (int line = 0; line < 7; ++line) {
        auto end = text.find('\n', header_size);
        ASSERT_NE(end, std::string::npos) << text.substr(0, 400);
        header_size = end + 1;
    }
    std::regex header("Clackwave log export\n"
                      "App version: 3\\.5\\.11\n"
                      "OS: linux \\([a-z0-9_]+\\)\n"
                      "Exported at: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\n"
                      "Verbose logging: off\n"
                      "Lines captured: \\d+ \\(buffer holds up to 2000\\)\n"
                      "-{60}\n");
    EXPECT_TRUE(std::regex_match(text.substr(0, header_size), header)) << text.substr(0, 400);
    EXPECT_NE(text.find(" path /home/[username]/data key=KeyA\n"), std::string::npos);
    EXPECT_EQ(text.find("\r"), std::string::npos);

    // A second export in the same second replaces the file whole.
    auto again = state::export_logs();
    ASSERT_TRUE(again);
    EXPECT_TRUE(std::filesystem::exists(*again));
}

TEST(LogExport, ReportsAFolderItCannotCreate)
{
    test::TempDir runtime;
    ::chmod(runtime.path().c_str(), 0700);
    test::write_file(runtime / "clackwave/clackwave-logs", "a file in the way");
    ScopedEnv env { { "XDG_RUNTIME_DIR", runtime.path().c_str() } };
    auto result = state::export_logs();
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(
        result.error().message().rfind("Could not create " + (runtime / "clackwave/clackwave-logs").string() + ": ", 0),
        0u)
        << result.error().message();
}
