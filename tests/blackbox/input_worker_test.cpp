// The input worker and its host from outside: the staged program under a
// private Xvfb, typed at with xdotool. xdotool's input carries no device, so
// every line says "-"; xdotool also presses modifiers again on its own, so
// chords are checked by their structure.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string REGISTERED = "[worker] Raw Input registered, listening (focus-independent)";

pid_t spawn(const std::vector<std::string>& argv, int in, int out, int err)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in >= 0)
        posix_spawn_file_actions_adddup2(&actions, in, 0);
    if (out >= 0)
        posix_spawn_file_actions_adddup2(&actions, out, 1);
    if (err >= 0)
        posix_spawn_file_actions_adddup2(&actions, err, 2);
    std::vector<char*> args;
    for (auto const& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

int run(const std::vector<std::string>& argv)
{
    pid_t pid = spawn(argv, -1, -1, -1);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads two pipes of a child into strings, as the data comes.
struct Streams {
    int out = -1, err = -1;
    std::string out_text, err_text;

    bool read_some(std::chrono::milliseconds timeout)
    {
        if (out < 0 && err < 0) {
            std::this_thread::sleep_for(timeout);
            return false;
        }
        pollfd fds[2] = { { out, POLLIN, 0 }, { err, POLLIN, 0 } };
        if (::poll(fds, 2, static_cast<int>(timeout.count())) <= 0)
            return false;
        bool got = false;
        char buffer[4096];
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? out_text : err_text).append(buffer, static_cast<std::size_t>(n));
                got = true;
            } else if (n == 0) {
                (i == 0 ? out : err) = -1; // at its end: poll no longer wakes for it
            }
        }
        return got;
    }

    template<typename Done>
    bool wait(Done done, std::chrono::milliseconds timeout = 10s)
    {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return done();
            read_some(std::min(left, 50ms));
        }
        return true;
    }

    std::size_t count(std::string_view text) const
    {
        std::size_t n = 0;
        for (const std::string* s : { &out_text, &err_text }) {
            for (auto at = s->find(text); at != std::string::npos; at = s->find(text, at + 1))
                ++n;
        }
        return n;
    }
};

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Waits for a child to end, reading its streams meanwhile; its wait status,
// or nothing when it did not end in time.
std::optional<int> wait_exit(pid_t pid, Streams* streams, std::chrono::milliseconds timeout = 10s)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            if (streams)
                while (streams->read_some(0ms)) {
                }
            return status;
        }
        if (std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        if (streams)
            streams->read_some(0ms);
        std::this_thread::sleep_for(10ms);
    }
}

bool alive(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    auto close = text.rfind(')');
    return close != std::string::npos && text.size() > close + 2 && text[close + 2] != 'Z';
}

// Children of a process, from every thread's children list.
std::vector<pid_t> children_of(pid_t pid)
{
    std::vector<pid_t> found;
    std::error_code error;
    for (auto const& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "children");
        for (pid_t child; in >> child;)
            found.push_back(child);
    }
    return found;
}

// A private X server for each test, so no other test's typing reaches it.
class InputWorker : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::access("/usr/bin/Xvfb", X_OK) != 0 || ::access("/usr/bin/xdotool", X_OK) != 0)
            GTEST_SKIP() << "needs Xvfb and xdotool";
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 9);
        posix_spawn_file_actions_adddup2(&actions, null, 1);
        posix_spawn_file_actions_adddup2(&actions, null, 2);
        const char* argv[] = { "Xvfb", "-displayfd", "9", "-nolisten", "tcp", "-screen", "0", "640x480x24", nullptr };
        ASSERT_EQ(posix_spawn(&m_xvfb, "/usr/bin/Xvfb", &actions, nullptr, const_cast<char**>(argv), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        ::close(null);
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        ASSERT_FALSE(number.empty());
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("XDG_SESSION_TYPE");
    }

    void TearDown() override
    {
        for (pid_t pid : m_children) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (m_xvfb > 0) {
            ::kill(m_xvfb, SIGTERM);
            ::waitpid(m_xvfb, nullptr, 0);
        }
    }

    std::string app() const { return fs::path(CW_STAGE_DIR) / "clackwave"; }

    // Starts the worker with all three streams piped; returns our stdin end.
    int start_worker(Streams& streams, pid_t& pid)
    {
        int in[2], out[2], err[2];
        if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC))
            return -1;
        pid = spawn({ app(), "--input-worker" }, in[0], out[1], err[1]);
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        streams.out = out[0];
        streams.err = err[0];
        if (pid > 0)
            m_children.push_back(pid);
        return in[1];
    }

    void forget(pid_t pid) { m_children.erase(std::remove(m_children.begin(), m_children.end(), pid), m_children.end()); }

    pid_t m_xvfb = -1;
    std::vector<pid_t> m_children;
};

} // namespace

TEST_F(InputWorker, WritesOneLinePerEventAndEndsWithItsInput)
{
    Streams streams;
    pid_t pid;
    int in = start_worker(streams, pid);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(streams.wait([&] { return streams.count(REGISTERED) == 1; })) << streams.err_text;

    ASSERT_EQ(run({ "xdotool", "key", "a" }), 0);
    ASSERT_EQ(run({ "xdotool", "key", "shift+1" }), 0);
    ASSERT_EQ(run({ "xdotool", "key", "Return" }), 0);
    ASSERT_EQ(run({ "xdotool", "click", "1" }), 0);
    ASSERT_EQ(run({ "xdotool", "click", "3" }), 0);
    ASSERT_EQ(run({ "xdotool", "click", "2" }), 0);
    ASSERT_EQ(run({ "xdotool", "click", "4" }), 0);
    ASSERT_EQ(run({ "xdotool", "click", "5" }), 0);
    ASSERT_TRUE(streams.wait([&] { return streams.count("MouseWheelDown") == 1; })) << streams.out_text;
    std::this_thread::sleep_for(200ms);
    streams.read_some(0ms);

    auto lines = lines_of(streams.out_text);
    EXPECT_EQ(streams.out_text.find('\r'), std::string::npos);
    auto index = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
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
    EXPECT_TRUE(shift_held) << streams.out_text;
    EXPECT_EQ(times("M\t-\tMouseWheelUp\tup"), 0);
    for (auto const& line : lines) {
        SCOPED_TRACE(line);
        auto tabs = std::count(line.begin(), line.end(), '\t');
        EXPECT_EQ(tabs, 3);
        EXPECT_TRUE(line.rfind("K\t-\t", 0) == 0 || line.rfind("M\t-\t", 0) == 0);
        EXPECT_TRUE(line.ends_with("\tdown") || line.ends_with("\tup"));
    }

    ::close(in); // the host is gone
    auto status = wait_exit(pid, nullptr);
    ASSERT_TRUE(status);
    forget(pid);
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST_F(InputWorker, NoProcessLeftWhenItsParentDies)
{
    // Orphans come back to us, so the dead worker is reaped here.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    // A stand-in host: starts the worker with its stdin on a pipe whose
    // other end only the stand-in holds, reports the pid, then waits.
    int report[2];
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
    pid_t host = ::fork();
    ASSERT_GE(host, 0);
    if (host == 0) {
        int in[2];
        if (::pipe2(in, O_CLOEXEC) != 0)
            ::_exit(1);
        int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        pid_t worker = spawn({ app(), "--input-worker" }, in[0], null, null);
        (void)!::write(report[1], &worker, sizeof worker);
        for (;;)
            ::pause();
    }
    m_children.push_back(host);
    ::close(report[1]);
    pid_t worker = -1;
    ASSERT_EQ(::read(report[0], &worker, sizeof worker), static_cast<ssize_t>(sizeof worker));
    ::close(report[0]);
    ASSERT_GT(worker, 0);
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(alive(worker));

    ::kill(host, SIGKILL);
    ::waitpid(host, nullptr, 0);
    forget(host);
    bool gone = false;
    for (int i = 0; i < 300 && !gone; ++i) {
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        gone = !alive(worker);
        if (!gone)
            std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(gone);
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

namespace {

std::string cmdline_of(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::replace(text.begin(), text.end(), '\0', ' ');
    return text;
}

std::optional<pid_t> worker_of(pid_t app)
{
    for (pid_t child : children_of(app)) {
        if (cmdline_of(child).find("--input-worker") != std::string::npos && alive(child))
            return child;
    }
    return std::nullopt;
}

} // namespace

// Console mode runs the host: a killed worker is logged and started again
// after a pause of one second.
TEST_F(InputWorker, HostRestartsAKilledWorker)
{
    std::random_device random;
    fs::path root = fs::temp_directory_path() / ("cw-input-" + std::to_string(random()));
    fs::create_directories(root / "home");
    fs::copy(CW_STAGE_DIR, root / "app", fs::copy_options::recursive);
    ::setenv("XDG_DATA_HOME", (root / "home" / "share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "home" / "config").c_str(), 1);
    ::setenv("HOME", (root / "home").c_str(), 1);

    int out[2], err[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
    int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    pid_t app = spawn({ (root / "app" / "clackwave").string(), "--headless" }, null, out[1], err[1]);
    ::close(null);
    ::close(out[1]);
    ::close(err[1]);
    ASSERT_GT(app, 0);
    m_children.push_back(app);
    Streams streams { out[0], err[0], {}, {} };
    const std::string registered = "[InputWorker] " + REGISTERED;
    ASSERT_TRUE(streams.wait([&] { return streams.count(registered) == 1; }, 15s)) << streams.out_text << streams.err_text;

    auto first = worker_of(app);
    ASSERT_TRUE(first);
    ::kill(*first, SIGKILL);
    auto killed = std::chrono::steady_clock::now();
    ASSERT_TRUE(streams.wait([&] { return streams.count("⚠️ [InputWorker] Worker exited; restarting") == 1; })) << streams.err_text;
    ASSERT_TRUE(streams.wait([&] { return streams.count(registered) == 2; })) << streams.err_text;
    EXPECT_GE(std::chrono::steady_clock::now() - killed, 900ms);
    auto second = worker_of(app);
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *first);
    EXPECT_EQ(streams.count("Giving up"), 0u);

    // Ending the program leaves no worker behind.
    ::kill(app, SIGINT);
    auto status = wait_exit(app, &streams);
    EXPECT_TRUE(status);
    if (status)
        forget(app);
    bool gone = false;
    for (int i = 0; i < 300 && !gone; ++i) {
        gone = !alive(*second);
        if (!gone)
            std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(gone);
    ::close(out[0]);
    ::close(err[0]);
    fs::remove_all(root);
}

// Without an X display and without readable input nodes the listener cannot
// start: the failure line, then exit code 1.
TEST_F(InputWorker, ListenerFailureEndsWithCodeOne)
{
    std::error_code error;
    if (fs::exists("/dev/input", error))
        GTEST_SKIP() << "this machine has input nodes";
    ::unsetenv("DISPLAY");
    Streams streams;
    pid_t pid;
    int in = start_worker(streams, pid);
    ASSERT_GT(pid, 0);
    auto status = wait_exit(pid, &streams);
    ::close(in);
    ASSERT_TRUE(status);
    forget(pid);
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_EQ(streams.err_text.rfind("[worker] Raw Input listener failed: ", 0), 0u) << streams.err_text;
    EXPECT_EQ(std::count(streams.err_text.begin(), streams.err_text.end(), '\n'), 1);
    EXPECT_TRUE(streams.out_text.empty());
}
