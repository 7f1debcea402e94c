// The input worker and its host from outside: the staged program under a
// private Xvfb, typed at with xdotool. xdotool's input carries no device, so
// every line says "-"; xdotool also presses modifiers again on its own, so
// chords are checked by their structure.

#include "blackbox/support/blackbox.h"
#include "support/process.h"
#include "support/session.h"
#include "support/stage.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string REGISTERED = "[worker] Raw Input registered, listening (focus-independent)";

using test::run_command;

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::size_t occurrences(const std::string& text, std::string_view what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

using test::alive;

// A private X server for each test, so no other test's typing reaches it.
class InputWorker : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::access("/usr/bin/Xvfb", X_OK) != 0 || ::access("/usr/bin/xdotool", X_OK) != 0)
            GTEST_SKIP() << "needs Xvfb and xdotool";
        m_session.emplace(test::Session::Parts { .display = true, .sound = false, .screen = "640x480x24" });
        ASSERT_TRUE(m_session->ready());
    }

    void TearDown() override { m_session.reset(); }

    std::string app() const { return test::staged_program(); }

    // The worker with its standard input on a pipe of ours.
    std::unique_ptr<test::Process> start_worker()
    {
        test::SpawnOptions options;
        options.pipe_stdin = true;
        return std::make_unique<test::Process>(std::vector<std::string> { app(), "--input-worker" }, options);
    }

    std::optional<test::Session> m_session;
};

} // namespace

TEST_F(InputWorker, WritesOneLinePerEventAndEndsWithItsInput)
{
    auto worker = start_worker();
    ASSERT_TRUE(worker->wait_for_line(REGISTERED, 10s)) << worker->err();

    ASSERT_EQ(run_command({ "xdotool", "key", "a" }), 0);
    ASSERT_EQ(run_command({ "xdotool", "key", "shift+1" }), 0);
    ASSERT_EQ(run_command({ "xdotool", "key", "Return" }), 0);
    ASSERT_EQ(run_command({ "xdotool", "click", "1" }), 0);
    ASSERT_EQ(run_command({ "xdotool", "click", "3" }), 0);
    ASSERT_EQ(run_command({ "xdotool", "click", "2" }), 0);
    ASSERT_EQ(run_command({ "xdotool", "click", "4" }), 0);
    ASSERT_EQ(run_command({ "xdotool", "click", "5" }), 0);
    // The wheel step down is the last event: every line before it is in.
    ASSERT_TRUE(worker->wait_for_line("MouseWheelDown", 10s)) << worker->out();
    const std::string out = worker->out();

    auto lines = lines_of(out);
    EXPECT_EQ(out.find('\r'), std::string::npos);
    auto index = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
    auto times = [&](const std::string& line) { return std::count(lines.begin(), lines.end(), line); };
    for (const char* line : { "K\t-\tKeyA\tdown", "K\t-\tKeyA\tup", "K\t-\tDigit1\tdown", "K\t-\tDigit1\tup",
             "K\t-\tEnter\tdown", "K\t-\tEnter\tup", "M\t-\tMouseLeft\tdown", "M\t-\tMouseLeft\tup",
             "M\t-\tMouseRight\tdown", "M\t-\tMouseRight\tup", "M\t-\tMouseMiddle\tdown", "M\t-\tMouseMiddle\tup",
             "M\t-\tMouseWheelUp\tdown", "M\t-\tMouseWheelDown\tdown" }) {
        SCOPED_TRACE(line);
        EXPECT_EQ(times(line), 1);
    }
    EXPECT_LT(index("K\t-\tKeyA\tdown"), index("K\t-\tKeyA\tup"));
    // The chord: Digit1 goes down and up while a Shift is held.
    auto digit_down = index("K\t-\tDigit1\tdown"), digit_up = index("K\t-\tDigit1\tup");
    EXPECT_LT(digit_down, digit_up);
    bool shift_held = false;
    for (long i = 0; i < digit_down; ++i) {
        if (lines[i] == "K\t-\tShiftLeft\tdown" || lines[i] == "K\t-\tShiftRight\tdown")
            shift_held = true;
        if (lines[i] == "K\t-\tShiftLeft\tup" || lines[i] == "K\t-\tShiftRight\tup")
            shift_held = false;
    }
    EXPECT_TRUE(shift_held) << out;
    EXPECT_EQ(times("M\t-\tMouseWheelUp\tup"), 0);
    for (auto const& line : lines) {
        SCOPED_TRACE(line);
        auto tabs = std::count(line.begin(), line.end(), '\t');
        EXPECT_EQ(tabs, 3);
        EXPECT_TRUE(line.rfind("K\t-\t", 0) == 0 || line.rfind("M\t-\t", 0) == 0);
        EXPECT_TRUE(line.ends_with("\tdown") || line.ends_with("\tup"));
    }

    worker->close_stdin(); // the host is gone
    auto status = worker->wait_exit(10s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST_F(InputWorker, NoProcessLeftWhenItsParentDies)
{
    // Orphans come back to us, so the dead worker is reaped here.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    // A stand-in host: starts the worker with its stdin on a pipe whose
    // other end only the stand-in holds, reports the pid, then waits. The
    // worker's standard error comes to us. Only exec-safe calls after fork.
    int report[2], errors[2];
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(errors, O_CLOEXEC), 0);
    const std::string program = app();
    pid_t host = ::fork();
    ASSERT_GE(host, 0);
    if (host == 0) {
        int in[2];
        if (::pipe2(in, O_CLOEXEC) != 0)
            ::_exit(1);
        pid_t worker = ::fork();
        if (worker == 0) {
            int null = ::open("/dev/null", O_WRONLY);
            ::dup2(in[0], 0);
            ::dup2(null, 1);
            ::dup2(errors[1], 2);
            ::execl(program.c_str(), program.c_str(), "--input-worker", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        (void)!::write(report[1], &worker, sizeof worker);
        for (;;)
            ::pause();
    }
    ::close(report[1]);
    ::close(errors[1]);
    pid_t worker = -1;
    ASSERT_EQ(::read(report[0], &worker, sizeof worker), static_cast<ssize_t>(sizeof worker));
    ::close(report[0]);
    ASSERT_GT(worker, 0);
    // Running once it says it listens (its first line).
    std::string said;
    for (char c; said.find('\n') == std::string::npos && ::read(errors[0], &c, 1) == 1;)
        said += c;
    ::close(errors[0]);
    EXPECT_NE(said.find(REGISTERED), std::string::npos) << said;
    ASSERT_TRUE(alive(worker));

    ::kill(host, SIGKILL);
    ::waitpid(host, nullptr, 0);
    EXPECT_TRUE(test::eventually(
        [&] {
            while (::waitpid(-1, nullptr, WNOHANG) > 0) {}
            return !alive(worker);
        },
        10s));
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

using blackbox::worker_of;

// Console mode runs the host: a killed worker is logged and started again
// after a pause of one second.
TEST_F(InputWorker, HostRestartsAKilledWorker)
{
    test::TempDir root;
    fs::create_directories(root / "home");
    test::copy_stage(root / "app");
    test::SpawnOptions options;
    options.environment = test::inherited_environment();
    (*options.environment)["XDG_DATA_HOME"] = (root / "home" / "share").string();
    (*options.environment)["XDG_CONFIG_HOME"] = (root / "home" / "config").string();
    (*options.environment)["HOME"] = (root / "home").string();
    test::Process app({ (root / "app" / "clackwave").string(), "--headless" }, options);
    const std::string registered = "[InputWorker] " + REGISTERED;
    ASSERT_TRUE(app.wait_for_line(registered, 15s)) << app.all_output();

    auto first = worker_of(app.pid());
    ASSERT_TRUE(first);
    ::kill(*first, SIGKILL);
    auto killed = std::chrono::steady_clock::now();
    ASSERT_TRUE(app.wait_for_line("⚠️ [InputWorker] Worker exited; restarting", 10s)) << app.err();
    ASSERT_TRUE(app.wait_output(
        [&](const std::string& out, const std::string& err) {
            return occurrences(out, registered) + occurrences(err, registered) == 2;
        },
        10s))
        << app.err();
    EXPECT_GE(std::chrono::steady_clock::now() - killed, 900ms);
    auto second = worker_of(app.pid());
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *first);
    EXPECT_EQ(app.count("Giving up"), 0u);

    // Ending the program leaves no worker behind.
    app.interrupt();
    EXPECT_TRUE(app.wait_exit(10s));
    EXPECT_TRUE(test::eventually([&] { return !alive(*second); }, 3s));
}

// Without an X display and without readable input nodes the listener cannot
// start: the failure line, then exit code 1.
TEST_F(InputWorker, ListenerFailureEndsWithCodeOne)
{
    std::error_code error;
    if (fs::exists("/dev/input", error))
        GTEST_SKIP() << "this machine has input nodes";
    test::ScopedEnv env;
    env.set("DISPLAY", std::nullopt);
    auto worker = start_worker();
    auto status = worker->wait_exit(10s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    const std::string err = worker->err();
    EXPECT_EQ(err.rfind("[worker] Raw Input listener failed: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_TRUE(worker->out().empty());
}
