#pragma once
// A private X display and a private sound server for tests, so keys typed
// and sounds played by tests running beside each other never meet. Each is
// started in the background and stopped by PID.

#include "support/process.h"
#include "support/temp_dir.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace test {

// An Xvfb of our own; its name (":N") once it is up.
class Display {
public:
    explicit Display(std::string screen = "640x480x24");
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    bool ready() const { return !m_name.empty(); }
    const std::string& name() const { return m_name; }

private:
    pid_t m_pid = -1;
    std::string m_name;
};

// A PulseAudio server on a runtime folder (its socket lands in
// <runtime>/pulse/native) with the null sink "test_out" at 48 kHz as the
// default. It can be stopped and started again on the same folder. The
// tools it runs (pactl) reach it through XDG_RUNTIME_DIR, which the caller
// points at the folder.
class SoundServer {
public:
    explicit SoundServer(fs::path runtime_dir);
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;
    bool start(); // false when it does not come up
    void stop();
    bool running() const { return m_process != nullptr; }
    // Runs pactl with the arguments; its exit code.
    int pactl(const std::vector<std::string>& arguments) const;

private:
    fs::path m_runtime;
    std::unique_ptr<Process> m_process;
};

// A private runtime folder (XDG_RUNTIME_DIR, mode 0700) with a display
// and/or a sound server on it. Sets DISPLAY and XDG_RUNTIME_DIR for this
// process (and everything it starts), drops PULSE_SERVER, WAYLAND_DISPLAY
// and XDG_SESSION_TYPE, and puts them all back at the end.
class Session {
public:
    struct Parts {
        bool display = true;
        bool sound = true;
        std::string screen = "1280x1024x24";
    };
    Session() : Session(Parts {}) {}
    explicit Session(Parts parts);
    ~Session();
    bool ready() const { return m_ready; }
    const fs::path& runtime_dir() const { return m_runtime.path(); }
    SoundServer& sound() { return *m_sound; }

private:
    TempDir m_runtime;
    ScopedEnv m_env;
    std::optional<Display> m_display;
    std::optional<SoundServer> m_sound;
    bool m_ready = false;
};

} // namespace test
