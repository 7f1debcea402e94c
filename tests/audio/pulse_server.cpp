#include "audio/pulse_server.h"

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace audio_test {

PulseServer::PulseServer()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "cw-pulse-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_runtime = pattern;
    std::filesystem::create_directories(m_runtime / "home");
    setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
    setenv("HOME", (m_runtime / "home").c_str(), 1);
    unsetenv("PULSE_SERVER");
}

PulseServer::~PulseServer()
{
    stop();
    std::error_code ignored;
    std::filesystem::remove_all(m_runtime, ignored);
}

pid_t PulseServer::spawn(std::vector<std::string> const& argv)
{
    std::vector<char*> args;
    for (auto const& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int const failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

void PulseServer::end(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

int PulseServer::pactl(std::vector<std::string> const& arguments) const
{
    std::vector<std::string> argv = { "pactl" };
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    pid_t const pid = spawn(argv);
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool PulseServer::start()
{
    // Off the session bus: a second server there refuses to start.
    m_pid = spawn({ "env", "DBUS_SESSION_BUS_ADDRESS=disabled:", "pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n",
        "--load=module-native-protocol-unix", "--load=module-null-sink sink_name=test_out rate=48000",
        "--log-target=file:" + (m_runtime / "pulse.log").string() });
    for (int i = 0; i < 500; ++i) {
        if (pactl({ "info" }) == 0) {
            pactl({ "set-default-sink", "test_out" });
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop();
    return false;
}

void PulseServer::stop()
{
    end(m_pid);
    m_pid = -1;
}

} // namespace audio_test
