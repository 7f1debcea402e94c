#pragma once
// The event source of the fallback input path: the global hook layer's key
// and button events turned into the input event strings (the name for a
// press, "UP:" and the name for a release, "TOGGLE_SOUND" for Ctrl+Alt+M).
// While the application's window has focus, keys are left to the
// focused-window poller; buttons and the mute shortcut are always handled
// here. No device or on-screen-keyboard filter applies on this path.
//
// ListenerState is used only on the listener thread.

#include "libs/input/input_manager.h"
#include "platform/global_hook.h"

#include <chrono>
#include <functional>
#include <set>
#include <string>

namespace libs::input {

using Clock = std::function<std::chrono::steady_clock::time_point()>;

class HookListenerState {
public:
    HookListenerState(Channels channels, FocusRef focus, Clock clock = std::chrono::steady_clock::now);

    void on_event(const platform::InputEvent& event);

private:
    void key_press(const std::string& name, std::chrono::steady_clock::time_point when);
    void key_release(const std::string& name);
    void button_press(const std::string& name, std::chrono::steady_clock::time_point when);
    void button_release(const std::string& name);
    bool focused() const { return m_focus && m_focus->get(); }

    Channels m_channels;
    FocusRef m_focus;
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
std::optional<std::string> hook_button_name(const platform::MouseButton& button);

std::string log_hotkey();

// Starts the listener thread (never joined) and returns at once.
void start_unified_listener(StringSender keyboard, StringSender mouse, StringSender control, FocusRef focus);

// The thread body.
void run_unified_listener(Channels channels, FocusRef focus);

} // namespace libs::input
