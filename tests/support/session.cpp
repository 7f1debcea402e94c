#include "support/session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace test {

Display::Display(std::string screen)
{
    if (::access("/usr/bin/Xvfb", X_OK) != 0)
        return;
    // Xvfb writes the number it took to fd 9 once it listens.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 9);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = { "Xvfb", "-displayfd", "9", "-nolisten", "tcp", "-screen", "0", screen.c_str(), nullptr };
    int rc = ::posix_spawn(&m_pid, "/usr/bin/Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        m_pid = -1;
        ::close(fds[0]);
        return;
    }
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    if (!number.empty())
        m_name = ":" + number;
}

Display::~Display()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
}

SoundServer::SoundServer(fs::path runtime_dir) : m_runtime(std::move(runtime_dir))
{
}

SoundServer::~SoundServer()
{
    stop();
}

int SoundServer::pactl(const std::vector<std::string>& arguments) const
{
    std::vector<std::string> argv { "pactl" };
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run_command(argv);
}

bool SoundServer::start()
{
    if (m_process)
        return true;
    SpawnOptions options;
    options.capture = false;
    auto env = inherited_environment();
    env["XDG_RUNTIME_DIR"] = m_runtime.string();
    env.erase("PULSE_SERVER");
    // Off the session bus: a second server there refuses to start.
    env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:";
    options.environment = env;
    m_process = std::make_unique<Process>(std::vector<std::string> { "pulseaudio", "--daemonize=no",
                                              "--exit-idle-time=-1", "-n", "--load=module-native-protocol-unix",
                                              "--load=module-null-sink sink_name=test_out rate=48000",
                                              "--log-target=file:" + (m_runtime / "pulse.log").string() },
        options);
    // pactl answers once the server listens; nothing else tells us.
    bool up = eventually(
                  [&] {
                      return pactl({ "info" }) == 0 || m_process->wait_exit(std::chrono::milliseconds(0)).has_value();
                  },
                  10s)
        && !m_process->wait_exit(std::chrono::milliseconds(0)) && pactl({ "set-default-sink", "test_out" }) == 0;
    if (!up)
        stop();
    return up;
}

void SoundServer::stop()
{
    if (!m_process)
        return;
    m_process->signal(SIGTERM);
    m_process->wait_exit(10s);
    m_process.reset();
}

Session::Session(Parts parts)
{
    ::chmod(m_runtime.path().c_str(), 0700);
    m_env.set("XDG_RUNTIME_DIR", m_runtime.path().string());
    m_env.set("PULSE_SERVER", std::nullopt);
    m_env.set("WAYLAND_DISPLAY", std::nullopt);
    m_env.set("XDG_SESSION_TYPE", std::nullopt);
    m_ready = true;
    if (parts.display) {
        m_display.emplace(parts.screen);
        m_ready = m_display->ready();
        if (m_ready)
            m_env.set("DISPLAY", m_display->name());
    }
    if (parts.sound && m_ready) {
        m_sound.emplace(m_runtime.path());
        m_ready = m_sound->start();
    }
}

Session::~Session()
{
    m_sound.reset();
    m_display.reset();
}

} // namespace test
