// Built from the same source as the program's installer command, but
// without CLACKWAVE_TEST_HOOKS: what a release build runs.
#undef CLACKWAVE_TEST_HOOKS
#include "libs/online/installed_copy.cpp"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(ReleaseBuild, RunsTheSystemInstallerWhateverTheEnvironmentSays)
{
    ::setenv("CLACKWAVE_TEST_INSTALLER", "/tmp/recorder", 1);
    EXPECT_EQ(libs::online::package_install_command("/tmp/p.deb"),
        (std::vector<std::string> { "/usr/bin/pkexec", "/usr/bin/apt-get", "install", "-y", "/tmp/p.deb" }));
    ::unsetenv("CLACKWAVE_TEST_INSTALLER");
}
