#include "blackbox/support/blackbox.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace blackbox {

Layout::Layout()
{
    std::string pattern = (fs::temp_directory_path() / "cw-blackbox-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp");
    m_root = pattern;
    fs::copy(CW_STAGE_DIR, app_dir(), fs::copy_options::recursive);
    for (auto& folder : { home(), xdg_data_home(), xdg_config_home(), runtime_dir() })
        fs::create_directories(folder);
    ::chmod(runtime_dir().c_str(), 0700);
}

Layout::~Layout()
{
    std::error_code error;
    fs::remove_all(m_root, error);
}

std::map<std::string, std::string> Layout::inherited_environment()
{
    std::map<std::string, std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        std::string_view text(*entry);
        auto equals = text.find('=');
        if (equals != std::string_view::npos)
            env[std::string(text.substr(0, equals))] = std::string(text.substr(equals + 1));
    }
    return env;
}

std::map<std::string, std::string> Layout::environment() const
{
    auto env = inherited_environment();
    env["HOME"] = home().string();
    env["XDG_DATA_HOME"] = xdg_data_home().string();
    env["XDG_CONFIG_HOME"] = xdg_config_home().string();
    env["XDG_CACHE_HOME"] = (m_root / "xdg-cache").string();
    // The sound server of the test run lives in the caller's runtime folder.
    if (auto it = env.find("XDG_RUNTIME_DIR"); it != env.end() && !env.count("PULSE_SERVER")) {
        auto socket = fs::path(it->second) / "pulse" / "native";
        if (fs::exists(socket))
            env["PULSE_SERVER"] = "unix:" + socket.string();
    }
    env["XDG_RUNTIME_DIR"] = runtime_dir().string();
    env.erase("CLACKWAVE_TRACE");
    return env;
}

Process::Process(const fs::path& program, const std::vector<std::string>& args,
    const std::map<std::string, std::string>& environment, const fs::path& cwd)
{
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe2");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

    std::vector<std::string> argv_text { program.string() };
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text;
    for (auto& [name, value] : environment)
        env_text.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& e : env_text)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // A bare name (a tool of the test) is looked up in PATH.
    int rc = ::posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (rc != 0) {
        ::close(out[0]);
        ::close(err[0]);
        throw std::runtime_error("posix_spawn " + program.string());
    }
    m_out_reader = std::thread([this, fd = out[0]] { read_stream(fd, m_out); });
    m_err_reader = std::thread([this, fd = err[0]] { read_stream(fd, m_err); });
}

Process::~Process()
{
    if (!m_status) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    if (m_out_reader.joinable())
        m_out_reader.join();
    if (m_err_reader.joinable())
        m_err_reader.join();
}

void Process::read_stream(int fd, std::string& into)
{
    char buffer[4096];
    while (true) {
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

std::string Process::all_output() const
{
    std::lock_guard lock(m_mutex);
    return m_out + m_err;
}

bool Process::wait_for_line(std::string_view text, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] {
        return m_out.find(text) != std::string::npos || m_err.find(text) != std::string::npos || m_open_streams == 0;
    }) && (m_out.find(text) != std::string::npos || m_err.find(text) != std::string::npos);
}

bool Process::wait_for_file(const fs::path& path, std::chrono::milliseconds limit)
{
    // Files give no signal we can wait on here; look every few milliseconds.
    auto deadline = std::chrono::steady_clock::now() + limit;
    std::error_code error;
    while (!fs::exists(fs::symlink_status(path, error))) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

void Process::interrupt()
{
    if (!m_status)
        ::kill(m_pid, SIGINT);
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
        if (std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for(5ms);
    }
    // The streams close with the process (or with a child that inherited them).
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, 5s, [&] { return m_open_streams == 0; });
    return m_status;
}

HeadlessRun run_headless(const Layout& layout, std::map<std::string, std::string> environment,
    std::vector<std::string> extra_args, std::string_view ready_line)
{
    auto env = layout.environment();
    for (auto& [name, value] : environment)
        env[name] = value;
    std::vector<std::string> args { "--headless" };
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    HeadlessRun run;
    {
        Process process(layout.executable(), args, env, layout.root());
        run.ready = process.wait_for_line(ready_line);
        process.interrupt();
        run.status = process.wait_exit();
        run.out = process.out();
        run.err = process.err();
    }
    return run;
}

int run_command(const std::vector<std::string>& argv)
{
    Process process(argv[0], std::vector<std::string>(argv.begin() + 1, argv.end()), Layout::inherited_environment(),
        fs::current_path());
    auto status = process.wait_exit();
    if (!status || !WIFEXITED(*status))
        return -1;
    return WEXITSTATUS(*status);
}

bool ended_cleanly(const std::optional<int>& status)
{
    if (!status)
        return false;
    if (WIFEXITED(*status))
        return WEXITSTATUS(*status) == 0;
    return WIFSIGNALED(*status) && WTERMSIG(*status) == SIGINT;
}

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, std::string_view content)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::map<std::string, std::string> snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file())
            files[fs::relative(it->path(), folder).string()] = read_file(it->path());
    }
    return files;
}

} // namespace blackbox
