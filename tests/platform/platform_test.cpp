#include "platform/desktop.h"
#include "platform/folders.h"
#include "platform/os_info.h"
#include "platform/process.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string read_all(int fd)
{
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

} // namespace

TEST(Platform, ExecutablePathIsOurs)
{
    auto path = platform::executable_path();
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->is_absolute());
    EXPECT_EQ(path->filename(), CW_TEST_PROGRAM);
}

TEST(Platform, SpawnPassesArgumentsWithoutAShell)
{
    for (bool die_with_parent : { false, true }) {
        SCOPED_TRACE(die_with_parent);
        platform::SpawnOptions options;
        options.program = "/bin/echo";
        options.arguments = { "a b", "$HOME", ";", "*" };
        options.stdout_mode = platform::StdStream::Pipe;
        options.die_with_parent = die_with_parent;
        auto child = platform::spawn(options);
        ASSERT_TRUE(child) << child.error().message();
        EXPECT_EQ(read_all(child->stdout_pipe.get()), "a b $HOME ; *\n");
        auto status = platform::wait_child(child->pid);
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        // Our end of the pipe does not leak into other children.
        EXPECT_TRUE(::fcntl(child->stdout_pipe.get(), F_GETFD) & FD_CLOEXEC);
    }
}

TEST(Platform, SpawnFeedsStdinAndReportsAMissingProgram)
{
    platform::SpawnOptions options;
    options.program = "/bin/cat";
    options.stdin_mode = platform::StdStream::Pipe;
    options.stdout_mode = platform::StdStream::Pipe;
    options.die_with_parent = true;
    auto child = platform::spawn(options);
    ASSERT_TRUE(child);
    ASSERT_EQ(::write(child->stdin_pipe.get(), "line\n", 5), 5);
    child->stdin_pipe.reset();
    EXPECT_EQ(read_all(child->stdout_pipe.get()), "line\n");
    ASSERT_TRUE(platform::wait_child(child->pid));

    for (bool die_with_parent : { false, true }) {
        options.program = "/nonexistent/program";
        options.die_with_parent = die_with_parent;
        auto missing = platform::spawn(options);
        ASSERT_TRUE(missing.is_error());
        EXPECT_NE(missing.error().message().find("No such file"), std::string::npos) << missing.error().message();
    }
}

TEST(Platform, PrivateFolders)
{
    test::TempDir dir;
    auto folder = dir / "private";
    ASSERT_TRUE(platform::ensure_private_dir(folder));
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Too wide permissions are narrowed; a link or a file is refused.
    ::chmod(folder.c_str(), 0755);
    ASSERT_TRUE(platform::ensure_private_dir(folder));
    ::stat(folder.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    std::filesystem::create_directory_symlink(folder, dir / "link");
    EXPECT_TRUE(platform::ensure_private_dir(dir / "link").is_error());
    test::write_file(dir / "file", "");
    EXPECT_TRUE(platform::ensure_private_dir(dir / "file").is_error());
}

TEST(Platform, PrivateTempDirUnderRuntimeDirOrCache)
{
    test::TempDir dir;
    auto restore = [](const char* name, const char* old) {
        if (old)
            ::setenv(name, old, 1);
        else
            ::unsetenv(name);
    };
    std::string runtime_old = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    bool had_runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string cache_old = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
    bool had_cache = std::getenv("XDG_CACHE_HOME");

    ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    EXPECT_EQ(*platform::private_temp_dir(), dir / "clackwave");
    ::setenv("XDG_RUNTIME_DIR", "relative", 1);
    ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    EXPECT_EQ(*platform::private_temp_dir(), dir / "cache/Clackwave/tmp");

    restore("XDG_RUNTIME_DIR", had_runtime ? runtime_old.c_str() : nullptr);
    restore("XDG_CACHE_HOME", had_cache ? cache_old.c_str() : nullptr);
}

TEST(Platform, OsRelease)
{
    auto info = platform::parse_os_release(
        "# comment\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
        "VERSION_ID=\"12\"\nID=debian\n");
    EXPECT_EQ(info.name, "Debian GNU/Linux");
    EXPECT_EQ(info.version, "12");
    auto bare = platform::parse_os_release("PRETTY_NAME='Some OS'\nVERSION_ID=1.2\n");
    EXPECT_EQ(bare.name, "Some OS");
    EXPECT_EQ(bare.version, "1.2");
    EXPECT_TRUE(platform::parse_os_release("").name.empty());
    EXPECT_FALSE(platform::os_info().name.empty());
}

TEST(Platform, FileUrisArePercentEncoded)
{
    EXPECT_EQ(platform::file_uri("/tmp/a b#?%.txt"), "file:///tmp/a%20b%23%3F%25.txt");
    EXPECT_EQ(platform::file_uri("/tmp/é"), "file:///tmp/%C3%A9");
}
