#include "platform/process.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstring>

extern char** environ;

namespace platform {

utils::Result<std::filesystem::path> executable_path()
{
    std::array<char, PATH_MAX> buffer {};
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0)
        return utils::Error::from_errno("readlink /proc/self/exe");
    if (static_cast<std::size_t>(length) >= buffer.size())
        return utils::Error("readlink /proc/self/exe: path too long");
    return std::filesystem::path(std::string(buffer.data(), static_cast<std::size_t>(length)));
}

utils::Result<std::filesystem::path> working_dir()
{
    std::error_code error;
    auto path = std::filesystem::current_path(error);
    if (error)
        return utils::Error("getcwd: " + error.message());
    return path;
}

namespace {

struct PipePair {
    Fd read;
    Fd write;
};

utils::Result<PipePair> make_pipe()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return utils::Error::from_errno("pipe2");
    return PipePair { Fd(fds[0]), Fd(fds[1]) };
}

// The child's end of one standard stream: -1 to inherit.
struct StreamPlan {
    Fd child_end;
    Fd our_end;
};

utils::Result<StreamPlan> plan_stream(StdStream mode, bool child_reads)
{
    StreamPlan plan;
    switch (mode) {
    case StdStream::Inherit:
        break;
    case StdStream::Null:
        plan.child_end = TRY(open_file("/dev/null", child_reads ? O_RDONLY : O_WRONLY));
        break;
    case StdStream::Pipe: {
        auto pipe = TRY(make_pipe());
        plan.child_end = child_reads ? std::move(pipe.read) : std::move(pipe.write);
        plan.our_end = child_reads ? std::move(pipe.write) : std::move(pipe.read);
        break;
    }
    }
    return plan;
}

// Runs in the forked child: only async-signal-safe calls until exec.
[[noreturn]] void exec_child(const std::array<int, 3>& streams, char* const* argv, pid_t parent, int error_pipe)
{
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have gone before the line above took effect.
    if (::getppid() != parent)
        ::_exit(127);
    for (int target = 0; target < 3; ++target) {
        if (streams[target] < 0)
            continue;
        if (::dup2(streams[target], target) < 0) {
            int code = errno;
            (void)!::write(error_pipe, &code, sizeof code);
            ::_exit(127);
        }
    }
    ::execve(argv[0], argv, environ);
    int code = errno;
    (void)!::write(error_pipe, &code, sizeof code);
    ::_exit(127);
}

} // namespace

utils::Result<Child> spawn(const SpawnOptions& options)
{
    auto in = TRY(plan_stream(options.stdin_mode, true));
    auto out = TRY(plan_stream(options.stdout_mode, false));
    auto err = TRY(plan_stream(options.stderr_mode, false));

    std::string program = options.program.string();
    std::vector<std::string> strings;
    strings.reserve(options.arguments.size() + 1);
    strings.push_back(program);
    strings.insert(strings.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    for (auto& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    std::array<int, 3> streams { in.child_end.get(), out.child_end.get(), err.child_end.get() };
    pid_t pid = -1;

    if (options.die_with_parent) {
        // posix_spawn runs no code in the child, so the parent-death signal
        // needs a fork; the child only makes async-signal-safe calls.
        auto status_pipe = TRY(make_pipe());
        pid_t parent = ::getpid();
        pid = ::fork();
        if (pid < 0)
            return utils::Error::from_errno("fork");
        if (pid == 0)
            exec_child(streams, argv.data(), parent, status_pipe.write.get());
        status_pipe.write.reset();
        int code = 0;
        ssize_t got;
        do
            got = ::read(status_pipe.read.get(), &code, sizeof code);
        while (got < 0 && errno == EINTR);
        if (got == sizeof code) {
            ::waitpid(pid, nullptr, 0);
            return utils::Error::from_errno("execve " + program, code);
        }
    } else {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        for (int target = 0; target < 3; ++target) {
            if (streams[target] >= 0)
                posix_spawn_file_actions_adddup2(&actions, streams[target], target);
        }
        int code = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (code != 0)
            return utils::Error::from_errno("posix_spawn " + program, code);
    }

    Child child;
    child.pid = pid;
    child.stdin_pipe = std::move(in.our_end);
    child.stdout_pipe = std::move(out.our_end);
    child.stderr_pipe = std::move(err.our_end);
    return child;
}

utils::Result<int> wait_child(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return utils::Error::from_errno("waitpid");
    }
    return status;
}

int exit_code_of(int status)
{
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

void kill_child(pid_t pid)
{
    (void)::kill(pid, SIGKILL);
}

pid_t process_id()
{
    return ::getpid();
}

void exit_now(int code)
{
    ::_exit(code);
}

void ignore_broken_pipes()
{
    ::signal(SIGPIPE, SIG_IGN);
}

void name_this_thread(const char* name)
{
    ::pthread_setname_np(::pthread_self(), name);
}

utils::Result<std::size_t> random_some(void* buffer, std::size_t size)
{
    ssize_t got = ::getrandom(buffer, size, 0);
    if (got < 0)
        return utils::Error::from_errno("getrandom");
    return std::size_t(got);
}

} // namespace platform
