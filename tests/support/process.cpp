#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace test {

Environment inherited_environment()
{
    Environment env;
    for (char** entry = environ; *entry; ++entry) {
        std::string_view text(*entry);
        auto equals = text.find('=');
        if (equals != std::string_view::npos)
            env[std::string(text.substr(0, equals))] = std::string(text.substr(equals + 1));
    }
    return env;
}

Process::Process(const std::vector<std::string>& argv, SpawnOptions options)
{
    if (argv.empty())
        throw std::invalid_argument("no program");
    int out[2] = { -1, -1 }, err[2] = { -1, -1 }, in[2] = { -1, -1 };
    if (options.capture && (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0))
        throw std::runtime_error("pipe2");
    if (options.pipe_stdin && ::pipe2(in, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe2");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.pipe_stdin)
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (options.capture) {
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    if (!options.cwd.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());

    std::vector<std::string> argv_text = argv;
    std::vector<char*> args;
    for (auto& a : argv_text)
        args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<std::string> env_text;
    std::vector<char*> envp;
    if (options.environment) {
        for (auto& [name, value] : *options.environment)
            env_text.push_back(name + "=" + value);
        for (auto& e : env_text)
            envp.push_back(e.data());
        envp.push_back(nullptr);
    }
    int rc = ::posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(),
        options.environment ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    for (int fd : { out[1], err[1], in[0] }) {
        if (fd >= 0)
            ::close(fd);
    }
    if (rc != 0) {
        for (int fd : { out[0], err[0], in[1] }) {
            if (fd >= 0)
                ::close(fd);
        }
        throw std::runtime_error("posix_spawn " + argv[0]);
    }
    m_stdin = in[1];
    m_pidfd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
    if (options.capture) {
        if (::pipe2(m_stop_readers, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe2");
        m_open_streams = 2;
        m_out_reader = std::thread([this, fd = out[0]] { read_stream(fd, m_out); });
        m_err_reader = std::thread([this, fd = err[0]] { read_stream(fd, m_err); });
    }
}

Process::~Process()
{
    close_stdin();
    if (!m_status) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    if (m_pidfd >= 0)
        ::close(m_pidfd);
    if (m_stop_readers[1] >= 0) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait_for(lock, std::chrono::seconds(2), [&] { return m_open_streams == 0; });
        }
        char stop = 1;
        (void)!::write(m_stop_readers[1], &stop, 1);
    }
    if (m_out_reader.joinable())
        m_out_reader.join();
    if (m_err_reader.joinable())
        m_err_reader.join();
    for (int fd : m_stop_readers) {
        if (fd >= 0)
            ::close(fd);
    }
}

void Process::read_stream(int fd, std::string& into)
{
    char buffer[4096];
    while (true) {
        pollfd fds[] = { { fd, POLLIN, 0 }, { m_stop_readers[0], POLLIN, 0 } };
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents != 0 && (fds[0].revents & POLLIN) == 0)
            break;
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        std::lock_guard lock(m_mutex);
        into.append(buffer, static_cast<std::size_t>(n));
        m_changed.notify_all();
    }
    ::close(fd);
    std::lock_guard lock(m_mutex);
    --m_open_streams;
    m_changed.notify_all();
}

std::string Process::out() const
{
    std::lock_guard lock(m_mutex);
    return m_out;
}

std::string Process::err() const
{
    std::lock_guard lock(m_mutex);
    return m_err;
}

std::size_t Process::count(std::string_view text) const
{
    std::lock_guard lock(m_mutex);
    std::size_t n = 0;
    for (const std::string* s : { &m_out, &m_err }) {
        for (auto at = s->find(text); at != std::string::npos; at = s->find(text, at + 1))
            ++n;
    }
    return n;
}

bool Process::wait_output(const std::function<bool(const std::string&, const std::string&)>& done,
    std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    bool met = false;
    m_changed.wait_for(lock, limit, [&] {
        met = done(m_out, m_err);
        return met || m_open_streams == 0;
    });
    return met;
}

void Process::read_output(const std::function<void(const std::string& out, const std::string& err)>& use) const
{
    std::lock_guard lock(m_mutex);
    use(m_out, m_err);
}

bool Process::wait_for_line(std::string_view text, std::chrono::milliseconds limit)
{
    return wait_output(
        [&](const std::string& out, const std::string& err) {
            return out.find(text) != std::string::npos || err.find(text) != std::string::npos;
        },
        limit);
}

bool Process::write_stdin(std::string_view text)
{
    while (!text.empty() && m_stdin >= 0) {
        ssize_t n = ::write(m_stdin, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return text.empty();
}

void Process::close_stdin()
{
    if (m_stdin >= 0)
        ::close(m_stdin);
    m_stdin = -1;
}

void Process::signal(int number)
{
    if (!m_status)
        ::kill(m_pid, number);
}

void Process::interrupt()
{
    signal(SIGINT);
}

std::optional<int> Process::wait_exit(std::chrono::milliseconds limit)
{
    if (m_status)
        return m_status;
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        int status = 0;
        pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            m_status = status;
            break;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        if (m_pidfd >= 0) {
            // Readable once the child has ended.
            pollfd fd { m_pidfd, POLLIN, 0 };
            ::poll(&fd, 1, static_cast<int>(left.count()) + 1);
        } else {
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(5)));
        }
    }
    // The streams close with the process (or with a child that inherited them).
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, 5s, [&] { return m_open_streams == 0; });
    return m_status;
}

std::optional<int> Process::wait_exit_code(std::chrono::milliseconds limit)
{
    auto status = wait_exit(limit);
    if (!status)
        return std::nullopt;
    return WIFEXITED(*status) ? WEXITSTATUS(*status) : -WTERMSIG(*status);
}

int run_command(const std::vector<std::string>& argv, std::chrono::milliseconds limit)
{
    SpawnOptions options;
    options.capture = false;
    Process process(argv, options);
    auto status = process.wait_exit(limit);
    if (!status || !WIFEXITED(*status))
        return -1;
    return WEXITSTATUS(*status);
}

bool alive(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    auto close = text.rfind(')');
    return close != std::string::npos && text.size() > close + 2 && text[close + 2] != 'Z';
}

std::vector<pid_t> children_of(pid_t pid)
{
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "children");
        for (pid_t child; in >> child;)
            found.push_back(child);
    }
    return found;
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return condition();
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

} // namespace test
