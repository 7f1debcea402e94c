#pragma once
// The focused-window key poller of the fallback input path. The hook
// listener leaves keys alone while the application's window has focus; this
// poller takes them over by reading the held keys every 10 ms while the
// window has focus (every 100 ms it only checks the focus otherwise), and
// sends the name of each key that went down and "UP:" and the name of each
// key that came up on the keyboard channel.
//
// Poller is used only on the poller thread.

#include "libs/input/input_manager.h"
#include "utils/result.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string_view>

namespace libs::input {

// The poller's name of a key (evdev code), or nothing.
std::optional<std::string_view> key_name(std::uint16_t evdev_code);

class Poller {
public:
    using KeyReader = std::function<utils::Result<std::set<std::uint16_t>>()>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    Poller(StringSender keyboard, FocusRef focus, KeyReader reader, Clock clock);

    // One round of the loop; returns how long to sleep before the next.
    std::chrono::milliseconds step();

private:
    StringSender m_keyboard;
    FocusRef m_focus;
    KeyReader m_reader;
    Clock m_clock;
    std::set<std::uint16_t> m_previous;
    std::chrono::steady_clock::time_point m_last_diagnostic;
};

// The thread body: runs for the life of the process.
void run_focused_listener(StringSender keyboard, FocusRef focus);

// Starts run() on its own thread (never joined).
void start_focused_listener(StringSender keyboard, FocusRef focus);

} // namespace libs::input
