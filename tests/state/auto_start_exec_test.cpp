#include "state/auto_start.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using namespace state;

TEST(AutoStartExec, OddPathsRoundTrip)
{
    const char* paths[] = {
        "/opt/clackwave/clackwave",
        "/home/u/My Apps/clackwave",
        "/home/u/\"quoted\"/clackwave",
        "/home/u/100% sure/clackwave",
        "/home/u/back\\slash/clackwave",
        "/home/u/$HOME `x`/clackwave",
        "/home/u/it's;&|<>~*?#()/clackwave",
        "/home/u/tab\tand\nline/clackwave",
    };
    for (auto* path : paths) {
        SCOPED_TRACE(path);
        for (bool minimized : { false, true }) {
            auto entry = desktop_entry(path, minimized);
            EXPECT_EQ(exec_program(entry), std::string(path));
            auto line = exec_line(entry);
            ASSERT_TRUE(line);
            EXPECT_EQ(line->ends_with(" --minimized"), minimized);
        }
    }
    EXPECT_EQ(exec_value("/a b/c%d", true), "\"/a b/c%%d\" --minimized");
    EXPECT_EQ(exec_value("/a\\b", false), "\"/a\\\\\\\\b\"");
}

TEST(AutoStartExec, WritesAndRemovesTheFile)
{
    test::TempDir dir;
    auto file = dir / "autostart/clackwave.desktop";
    auto exe = dir / "opt/my app/clackwave";
    ASSERT_TRUE(set_auto_start_in(true, file, exe, true).is_ok());
    EXPECT_TRUE(names_executable(file, exe));
    EXPECT_NE(test::read_file(file).find(" --minimized\n"), std::string::npos);
    ASSERT_TRUE(set_auto_start_in(true, file, exe, false).is_ok());
    EXPECT_EQ(test::read_file(file).find("--minimized"), std::string::npos);
    EXPECT_TRUE(set_auto_start_in(false, file, exe, false).is_ok());
    EXPECT_FALSE(std::filesystem::exists(file));
    // Already gone: still a success.
    EXPECT_TRUE(set_auto_start_in(false, file, exe, false).is_ok());
    // A folder where the file should be: the error, and the folder stays.
    std::filesystem::create_directories(file / "inside");
    auto failed = set_auto_start_in(true, file, exe, false);
    ASSERT_TRUE(failed.is_error());
    EXPECT_EQ(failed.error().message().rfind("Failed to write the autostart file: ", 0), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(file / "inside"));
}

TEST(AutoStartExec, MovesOnlyALegacyEntryOfOurFolder)
{
    struct Case {
        const char* name;
        std::string legacy_exec;
        bool moved;
        bool minimized;
        std::string other_lines = "";
    } cases[] = {
        { "same folder, other file name", "\"/opt/cw/tapmoor\" --minimized", true, true },
        { "same folder, unquoted", "/opt/cw/Tapmoor.bin", true, false },
        { "another folder", "\"/opt/other/tapmoor\"", false, false },
        { "no folder at all", "tapmoor --minimized", false, false },
        // The switch counts wherever the entry holds it.
        { "the switch on another line", "\"/opt/cw/tapmoor\"", true, true, "X-Tapmoor-Args=--minimized\n" },
        { "the switch in another group", "/opt/cw/tapmoor", true, true,
            "[Desktop Action hidden]\nExec=/opt/cw/tapmoor --minimized\n" },
        { "another switch", "/opt/cw/tapmoor --minimised", true, false, "Comment=starts --maximized\n" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        auto legacy = dir / "autostart/tapmoor.desktop";
        auto file = dir / "autostart/clackwave.desktop";
        test::write_file(legacy, "[Desktop Entry]\nType=Application\nExec=" + c.legacy_exec + "\n" + c.other_lines);
        test::write_file(file, "[Desktop Entry]\nExec=/somewhere/else\n");
        migrate_autostart_entry_in(legacy, file, "/opt/cw/clackwave");
        EXPECT_EQ(!std::filesystem::exists(legacy), c.moved);
        EXPECT_EQ(names_executable(file, "/opt/cw/clackwave"), c.moved);
        if (c.moved) {
            EXPECT_EQ(exec_line(test::read_file(file))->ends_with("--minimized"), c.minimized);
        }
    }
}

} // namespace
