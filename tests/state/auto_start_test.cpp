#include "state/auto_start.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace state;

TEST(AutoStart, ExecProgramOfADesktopEntry)
{
    struct Case {
        const char* entry;
        std::optional<std::string> program;
    } cases[] = {
        { "[Desktop Entry]\nType=Application\nExec=\"/opt/my apps/clackwave\" --minimized\n",
            "/opt/my apps/clackwave" },
        { "[Desktop Entry]\nExec=/usr/bin/clackwave\n", "/usr/bin/clackwave" },
        { "[Desktop Entry]\r\nExec = /usr/bin/clackwave --minimized\r\n", "/usr/bin/clackwave" },
        { "[Desktop Entry]\nExec=\"/home/u/a \\\\\"q\\\\\" \\\\$x\"\n", "/home/u/a \"q\" $x" },
        { "[Desktop Entry]\nExec=/home/u/with\\sspace\n", "/home/u/with" },
        { "[Desktop Entry]\nExec=\"/home/u/with\\sspace\"\n", "/home/u/with space" },
        { "[Desktop Action x]\nExec=/other\n", std::nullopt },
        { "[Desktop Entry]\nExecutable=/other\nTryExec=/x\n", std::nullopt },
        { "", std::nullopt },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(exec_program(c.entry), c.program);
    }
}

TEST(AutoStart, NamesTheRunningExecutableOnly)
{
    test::TempDir dir;
    auto file = dir / "autostart/clackwave.desktop";
    EXPECT_FALSE(names_executable(file, "/opt/cw/clackwave"));
    test::write_file(file, "[Desktop Entry]\nExec=\"/opt/cw/clackwave\" --minimized\n");
    EXPECT_TRUE(names_executable(file, "/opt/cw/clackwave"));
    EXPECT_FALSE(names_executable(file, "/opt/CW/clackwave"));
    EXPECT_FALSE(names_executable(file, "/opt/cw/other"));
    std::filesystem::remove(file);
    std::filesystem::create_directories(file);
    EXPECT_FALSE(names_executable(file, "/opt/cw/clackwave"));
}
