#include "libs/shell/cli.h"
#include "utils/log_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using libs::shell::CliArgs;

namespace {

std::vector<std::string> argv_of(std::initializer_list<std::string> rest)
{
    std::vector<std::string> args { "/opt/clackwave/clackwave" };
    args.insert(args.end(), rest);
    return args;
}

const std::string NOT_TEXT = "bad\xff\xfe";

} // namespace

TEST(CliArgs, SwitchesAndOptionValues)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::optional<std::string> soundpack;
        std::optional<std::string> mouse_soundpack;
        bool headless;
        bool minimized;
    };
    const std::vector<Case> cases = {
        { "nothing", argv_of({}), {}, {}, false, false },
        { "headless", argv_of({ "--headless" }), {}, {}, true, false },
        { "minimized", argv_of({ "--minimized" }), {}, {}, false, true },
        { "both packs", argv_of({ "--soundpack", "cherry", "--mouse-soundpack", "mouse/click" }), "cherry",
            "mouse/click", false, false },
        { "soundpack last", argv_of({ "--headless", "--soundpack" }), {}, {}, true, false },
        { "soundpack then switch", argv_of({ "--soundpack", "--minimized" }), {}, {}, false, true },
        { "soundpack then headless", argv_of({ "--soundpack", "--headless" }), {}, {}, true, false },
        { "single hyphen is a value", argv_of({ "--soundpack", "-" }), "-", {}, false, false },
        { "empty value", argv_of({ "--soundpack", "" }), "", {}, false, false },
        { "later occurrence wins", argv_of({ "--soundpack", "a", "--soundpack", "b" }), "b", {}, false, false },
        { "later empty occurrence unsets", argv_of({ "--soundpack", "a", "--soundpack" }), {}, {}, false, false },
        { "case-sensitive switches", argv_of({ "--Headless", "--MINIMIZED" }), {}, {}, false, false },
        { "worker switch skipped", argv_of({ "--input-worker", "--headless" }), {}, {}, true, false },
        { "value not text is not taken", argv_of({ "--soundpack", NOT_TEXT, "--headless" }), {}, {}, true, false },
        { "non-text argument skipped", argv_of({ NOT_TEXT, "--minimized" }), {}, {}, false, true },
        { "theme file as pack value", argv_of({ "--soundpack", "/tmp/x.kxtheme" }), "/tmp/x.kxtheme", {}, false,
            false },
        { "program path not read", { "--headless" }, {}, {}, false, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        CliArgs parsed = libs::shell::parse_cli_args(c.args);
        EXPECT_EQ(parsed.soundpack, c.soundpack);
        EXPECT_EQ(parsed.mouse_soundpack, c.mouse_soundpack);
        EXPECT_EQ(parsed.headless, c.headless);
        EXPECT_EQ(parsed.minimized, c.minimized);
    }
}

TEST(CliArgs, InputWorkerAnywhere)
{
    EXPECT_TRUE(libs::shell::wants_input_worker(argv_of({ "--soundpack", "--input-worker" })));
    EXPECT_TRUE(libs::shell::wants_input_worker(std::vector<std::string> { "--input-worker" }));
    EXPECT_FALSE(libs::shell::wants_input_worker(argv_of({ "--input-worker=1", "--input-workers" })));
    EXPECT_FALSE(libs::shell::wants_input_worker(argv_of({ "--headless" })));
}

TEST(CliArgs, LinkArgument)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::optional<std::string> link;
    };
    const std::string link = "clackwave://install/kx-0123456789abcdef0123456789abcdef";
    const std::vector<Case> cases = {
        { "plain", argv_of({ "--headless", link }), link },
        { "capital scheme", argv_of({ "CLACKWAVE://theme/x" }), "CLACKWAVE://theme/x" },
        { "single colon is not a link", argv_of({ "clackwave:install/x" }), {} },
        { "scheme alone", argv_of({ "clackwave://" }), "clackwave://" },
        { "value of soundpack still found", argv_of({ "--soundpack", link }), link },
        { "first of two", argv_of({ "clackwave://a", "clackwave://b" }), "clackwave://a" },
        { "program path not a link", { link }, {} },
        { "not text skipped", argv_of({ "clackwave://\xff" }), {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(libs::shell::find_link_argument(c.args), c.link);
    }
}

TEST(CliArgs, FileArgument)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::optional<std::filesystem::path> file;
    };
    const std::vector<Case> cases = {
        { "absolute", argv_of({ "/home/u/Look.KXTHEME" }), "/home/u/Look.KXTHEME" },
        { "relative made absolute", argv_of({ "look.kxtheme" }), std::filesystem::current_path() / "look.kxtheme" },
        { "value of soundpack skipped", argv_of({ "--soundpack", "/tmp/a.kxtheme" }), {} },
        { "value of soundpack skipped, next taken",
            argv_of({ "--mouse-soundpack", "/tmp/a.kxtheme", "/tmp/b.kxtheme" }), "/tmp/b.kxtheme" },
        { "switch before value not consumed", argv_of({ "--soundpack", "--x", "/tmp/c.kxtheme" }), "/tmp/c.kxtheme" },
        { "switches skipped", argv_of({ "--look.kxtheme" }), {} },
        { "other extension", argv_of({ "/tmp/a.zip" }), {} },
        { "file url", argv_of({ "file:///tmp/my%20look.kxtheme" }), "/tmp/my look.kxtheme" },
        { "links skipped", argv_of({ "clackwave://theme/x.kxtheme" }), {} },
        { "not text skipped", argv_of({ NOT_TEXT, "/tmp/d.kxtheme" }), "/tmp/d.kxtheme" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(libs::shell::find_file_argument(c.args), c.file);
    }
}

TEST(CliArgs, OnlyTheFileScannerWarnsAboutArgumentsThatAreNotText)
{
    const std::string warning = "⚠️  Ignoring a launch argument that is not valid text";
    auto warnings = [&] {
        std::size_t n = 0;
        for (auto const& line : utils::lines_from(utils::LOG_CAPACITY))
            n += line.find(warning) != std::string::npos ? 1 : 0;
        return n;
    };
    auto args = argv_of({ NOT_TEXT, "--soundpack", NOT_TEXT, "--headless" });
    std::size_t before = warnings();
    (void)libs::shell::parse_cli_args(args);
    (void)libs::shell::find_link_argument(args);
    EXPECT_EQ(warnings(), before);
    (void)libs::shell::find_file_argument(args);
    // Both arguments that are not text: the value after --soundpack is not taken as one.
    EXPECT_EQ(warnings(), before + 2);
}
