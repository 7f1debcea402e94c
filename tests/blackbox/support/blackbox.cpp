#include "blackbox/support/blackbox.h"

#include "support/stage.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace blackbox {

Layout::Layout()
{
    std::string pattern = (fs::temp_directory_path() / "cw-blackbox-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp");
    m_root = pattern;
    test::copy_stage(app_dir());
    for (auto& folder : { home(), xdg_data_home(), xdg_config_home(), runtime_dir() })
        fs::create_directories(folder);
    ::chmod(runtime_dir().c_str(), 0700);
}

Layout::~Layout()
{
    std::error_code error;
    fs::remove_all(m_root, error);
}

std::map<std::string, std::string> Layout::environment() const
{
    auto env = test::inherited_environment();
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
    // Release checks of a windowed start go to a closed local port, never out.
    env.emplace("CLACKWAVE_TEST_RELEASES_API_BASE", "http://127.0.0.1:9");
    env.emplace("CLACKWAVE_TEST_RELEASES_SITE_BASE", "http://127.0.0.1:9");
    return env;
}

namespace {

test::SpawnOptions options_for(const std::map<std::string, std::string>& environment, const fs::path& cwd)
{
    test::SpawnOptions options;
    options.environment = environment;
    options.cwd = cwd;
    return options;
}

std::vector<std::string> command(const fs::path& program, const std::vector<std::string>& args)
{
    std::vector<std::string> argv { program.string() };
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

} // namespace

Process::Process(const fs::path& program, const std::vector<std::string>& args,
    const std::map<std::string, std::string>& environment, const fs::path& cwd)
    : test::Process(command(program, args), options_for(environment, cwd))
{
}

bool Process::wait_for_file(const fs::path& path, std::chrono::milliseconds limit)
{
    std::error_code error;
    return test::eventually([&] { return fs::exists(fs::symlink_status(path, error)); }, limit);
}

StartupRun run_windowed_start(const Layout& layout, std::string_view ready_line)
{
    Process process(layout.executable(), {}, layout.environment(), layout.app_dir());
    EXPECT_TRUE(process.wait_for_line(std::string(ready_line))) << process.all_output();
    process.signal(SIGTERM);
    auto status = process.wait_exit();
    EXPECT_TRUE(status.has_value()) << process.all_output();
    return { process.out(), process.err() };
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

std::optional<pid_t> worker_of(pid_t app)
{
    for (pid_t child : test::children_of(app)) {
        std::string cmdline = read_file("/proc/" + std::to_string(child) + "/cmdline");
        if (cmdline.find("--input-worker") != std::string::npos && test::alive(child))
            return child;
    }
    return std::nullopt;
}

bool ended_cleanly(const std::optional<int>& status)
{
    if (!status)
        return false;
    if (WIFEXITED(*status))
        return WEXITSTATUS(*status) == 0;
    return WIFSIGNALED(*status) && WTERMSIG(*status) == SIGINT;
}

std::map<std::string, std::string> snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (it->is_regular_file())
            files[fs::relative(it->path(), folder).string()] = read_file(it->path());
    }
    return files;
}

} // namespace blackbox
