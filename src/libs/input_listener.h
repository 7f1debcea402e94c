#pragma once
// The event source of the fallback input path: the global hook layer's key
// and button events turned into the input event strings (the name for a
// press, "UP:" and the name for a release, "TOGGLE_SOUND" for Ctrl+Alt+M).
// While the application's window has focus, keys are left to the
// focused-window poller; buttons and the mute shortcut are always handled
// here. No device or on-screen-keyboard filter applies on this path.
//
// ListenerState is used only on the listener thread.

#include "libs/input_manager.h"
#include "platform/global_hook.h"

#include <chrono>
#include <functional>
#include <set>
#include <string>

namespace libs::input_listener {

using Clock = std::function<std::chrono::steady_clock::time_point()>;

class ListenerState {
public:
    ListenerState(input_worker_host::Channels channels, input_manager::FocusRef focus,
        Clock clock = std::chrono::steady_clock::now);

    void on_event(const platform::global_hook::InputEvent& event);

private:
    void key_press(const std::string& name, std::chrono::steady_clock::time_point when);
    void key_release(const std::string& name);
    void button_press(const std::string& name, std::chrono::steady_clock::time_point when);
    void button_release(const std::string& name);
    bool focused() const { return m_focus && m_focus->get(); }

    input_worker_host::Channels m_channels;
    input_manager::FocusRef m_focus;
    Clock m_clock;
    std::set<std::string> m_pressed_keys;
    std::set<std::string> m_pressed_buttons;
    std::chrono::steady_clock::time_point m_last_key;
    std::chrono::steady_clock::time_point m_last_button;
    bool m_control = false;
    bool m_alt = false;
};

// The name of a hooked button: "MouseLeft", "MouseRight", "MouseMiddle",
// "Mouse4" to "Mouse8" for extra buttons 4 to 8; nothing for others.
std::optional<std::string> button_name(const platform::global_hook::MouseButton& button);

std::string log_hotkey();

// Starts the listener thread (never joined) and returns at once.
void start_unified_listener(input_worker_host::StringSender keyboard, input_worker_host::StringSender mouse,
    input_worker_host::StringSender control, input_manager::FocusRef focus);

// The thread body.
void run_unified_listener(input_worker_host::Channels channels, input_manager::FocusRef focus);

} // namespace libs::input_listener
