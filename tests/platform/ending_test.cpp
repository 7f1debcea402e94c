// Ending signals, each test in a child process of its own: what the child
// wrote to a pipe before it ended, and how it ended.

#include "platform/ending.h"
#include "platform/file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Ended {
    int status = 0;
    std::string written; // what the child wrote before it ended
};

void say(int fd, std::string_view text)
{
    (void)!::write(fd, text.data(), text.size());
}

// Runs `body` in a child that takes the ending signals first; a child that
// comes back from `body` ends with code 3.
Ended in_child(const std::function<void(int)>& body)
{
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        platform::exit_on_ending_signals();
        body(fds[1]);
        ::_exit(3);
    }
    ::close(fds[1]);
    Ended ended;
    char buffer[256];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        ended.written.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    EXPECT_EQ(::waitpid(pid, &ended.status, 0), pid);
    return ended;
}

bool exited_with_zero(int status)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEST(Ending, EachEndingSignalEndsAtOnceWithCodeZero)
{
    for (int signal : platform::ENDING_SIGNALS) {
        SCOPED_TRACE(signal);
        auto ended = in_child([signal](int out) {
            say(out, "before ");
            ::raise(signal);
            say(out, "after");
        });
        EXPECT_TRUE(exited_with_zero(ended.status)) << ended.status;
        EXPECT_EQ(ended.written, "before ");
    }
}

TEST(Ending, ASignalWaitsForTheLastHolder)
{
    auto ended = in_child([](int out) {
        {
            platform::EndingHeld outer;
            {
                platform::EndingHeld inner;
                ::raise(SIGTERM);
                say(out, "inner done ");
            }
            // A holder taken after the signal still finishes its work.
            {
                platform::EndingHeld late;
                say(out, "late done ");
            }
            say(out, "outer done ");
        }
        say(out, "after");
    });
    EXPECT_TRUE(exited_with_zero(ended.status)) << ended.status;
    EXPECT_EQ(ended.written, "inner done late done outer done ");
}

TEST(Ending, ASignalToTheProcessWaitsForAHolderOnAnotherThread)
{
    auto ended = in_child([](int out) {
        int go[2];
        if (::pipe(go) != 0)
            return;
        int held[2];
        if (::pipe(held) != 0)
            return;
        std::thread writer([&] {
            platform::EndingHeld busy;
            say(held[1], "x");
            char c;
            (void)!::read(go[0], &c, 1);
            say(out, "written ");
        });
        char c;
        (void)!::read(held[0], &c, 1);
        ::kill(::getpid(), SIGHUP);
        say(go[1], "x");
        writer.join();
        say(out, "after");
    });
    EXPECT_TRUE(exited_with_zero(ended.status)) << ended.status;
    EXPECT_EQ(ended.written, "written ");
}

// A file replacement that has begun is finished before the process ends.
TEST(Ending, AReplacementUnderWayIsFinishedFirst)
{
    test::TempDir dir;
    auto target = dir / "settings.json";
    test::write_file(target, "{\"old\": true}");
    auto ended = in_child([&](int out) {
        auto writer = platform::ReplacingWriter::create(target);
        if (!writer)
            return;
        ::raise(SIGTERM);
        (void)writer->write("{\"new\": ");
        (void)writer->write("true}");
        say(out, writer->commit() ? "committed " : "failed ");
    });
    EXPECT_TRUE(exited_with_zero(ended.status)) << ended.status;
    EXPECT_EQ(ended.written, "committed ");
    EXPECT_EQ(test::read_file(target), "{\"new\": true}");
    std::vector<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string> { "settings.json" });
}
