// Built from the same source as the program's hooks, but without
// CLACKWAVE_TEST_HOOKS: what a release build does with them.
#undef CLACKWAVE_TEST_HOOKS
#include "libs/shell/test_hooks.cpp"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(ReleaseBuild, HasNoTestHooks)
{
    EXPECT_FALSE(libs::shell::available());
    std::vector<std::string> args { "/opt/cw/clackwave", "--automation", "--minimized" };
    EXPECT_FALSE(libs::shell::take_automation_flag(args));
    EXPECT_EQ(args.size(), 3u);
    ::setenv("CLACKWAVE_TEST_OPENED", "/tmp/opened", 1);
    EXPECT_FALSE(libs::shell::opened_file());
    ::setenv("CLACKWAVE_TEST_DIALOG_ANSWERS", "/tmp/answers", 1);
    EXPECT_FALSE(libs::shell::dialog_answers_file());
}
