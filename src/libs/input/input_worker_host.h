#pragma once
// Runs the input worker process inside the application, reads its event
// lines, filters them by the enabled devices and the on-screen-keyboard
// setting, turns Ctrl+Alt+M into "TOGGLE_SOUND", and forwards every other
// press and release to the sound engine: the name for a press, "UP:" and the
// name for a release. A worker that ends is restarted after 1, 1, 2, 4, 8
// seconds; after five quick failures the host gives up and runs the fallback.
// On Wayland the fallback cannot hear the whole desktop, so the user is told
// what gives the worker its input (the log and a notice).
//
// start() and refresh_settings() may be called from any thread; the
// supervisor runs on its own thread.

#include "libs/input/rawinput_listener.h"
#include "platform/process.h"
#include "utils/channel.h"
#include "utils/result.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace libs::input {

using StringSender = utils::Sender<std::string>;

struct Channels {
    StringSender keyboard;
    StringSender mouse;
    StringSender control;
};

struct InputSettings {
    std::vector<std::string> enabled_keyboards; // empty: every keyboard
    std::vector<std::string> enabled_mice;      // empty: every mouse
    bool play_on_screen_keyboard = false;       // keep device-less key presses

    bool operator==(const InputSettings&) const = default;
};

// Replaces where input_settings_from_config() reads the settings (tests, or
// a mode with settings of its own); by default it reads the settings store.
void set_settings_source(std::function<InputSettings()> source);

// The filter settings of the current configuration.
InputSettings input_settings_from_config();

// Takes the current settings into the slot; the next accepted line uses them.
void refresh_settings();

// Starts the supervisor thread and returns at once.
void start_worker_host(StringSender keyboard, StringSender mouse, StringSender control, std::function<void()> fallback);

// ---- Pieces the supervisor is made of (exposed for tests) ----

enum class RunResult : std::uint8_t { OutputEnded = 0, ReadFailed = 1, ChannelClosed = 2 };

// The filter of one worker run. Feed it lines without their line end.
class LineFilter {
public:
    explicit LineFilter(Channels& channels);

    // False when a key or mouse channel is closed (stop for good).
    bool handle_line(std::string_view line);

    // Sends "UP:" for every press still held (the worker died).
    void release_held();

private:
    void refresh_if_changed();

    Channels& m_channels;
    InputSettings m_settings;
    std::uint64_t m_generation = 0;
    bool m_ctrl = false;
    bool m_alt = false;
    std::vector<std::pair<char, std::string>> m_pressed;
};

// The worker's process: /proc/self/exe --input-worker, all three standard
// streams piped, ended with the spawning thread.
utils::Result<platform::Child> spawn_worker();

// One worker's life: logs its standard error, filters and forwards its lines,
// releases held keys when it ends, then stops it.
RunResult read_worker_output(platform::Child& child, Channels& channels);

// Closes the pipes, kills and reaps one worker.
void stop_worker(platform::Child& child);

struct SupervisorDeps {
    std::function<utils::Result<platform::Child>()> spawn = spawn_worker;
    std::function<RunResult(platform::Child&, Channels&)> run = read_worker_output;
    std::function<void(std::chrono::seconds)> sleep = [](std::chrono::seconds s) { std::this_thread::sleep_for(s); };
    std::function<std::chrono::steady_clock::time_point()> now = std::chrono::steady_clock::now;
    // Where the fallback hears only X11 windows (or nothing) once the worker is given up.
    std::function<bool()> wayland_session = on_wayland_session;
};

// What the user is told, once, when the worker is given up on Wayland.
inline constexpr std::string_view WAYLAND_NEEDS_INPUT_ACCESS = "Keyboard and mouse sounds need read access to "
                                                               "/dev/input on Wayland: add your user to the 'input' "
                                                               "group and sign in again.";

// The supervisor loop (the thread body of start()).
void supervise(Channels channels, std::function<void()> fallback, const SupervisorDeps& deps = {});

// The pause before the next spawn after `failures` failures in a row.
std::chrono::seconds restart_pause(std::uint32_t failures);

} // namespace libs::input
