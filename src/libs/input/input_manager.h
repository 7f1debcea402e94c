#pragma once
// Shared pieces of input capture: the window-focus state that the fallback
// path reads, the tray-update request, and the start of input capture with
// its fallback. Any thread may call these.

#include "libs/input/input_worker_host.h"
#include "utils/channel.h"

#include <functional>
#include <memory>
#include <mutex>
#include <variant>

namespace libs::input {

// One focus flag behind its own lock.
class FocusFlag {
public:
    explicit FocusFlag(bool initial) : m_focused(initial) {}
    bool get() const
    {
        std::lock_guard lock(m_mutex);
        return m_focused;
    }
    void set(bool focused)
    {
        std::lock_guard lock(m_mutex);
        m_focused = focused;
    }

private:
    mutable std::mutex m_mutex;
    bool m_focused;
};

using FocusRef = std::shared_ptr<FocusFlag>;

// Creates the process-wide window-focus flag once; a second call keeps the
// first flag and its value.
void init_focus_state(bool initial);

// The process-wide flag, or null before init_focus_state.
FocusRef window_focused();

// Stores the window's focus; nothing before init_focus_state.
void set_window_focused(bool focused);

// Asks the window controller to redraw the tray's mute marks and icon.
void request_tray_update();

// The window controller's end of the tray-update requests.
utils::Receiver<std::monostate> tray_update_receiver();

// The fallback action: starts the hook listener and the focused-window
// poller on copies of the senders. Run at most once.
std::function<void()> make_fallback(StringSender keyboard, StringSender mouse, StringSender control, FocusRef focus);

// Starts the input worker host with a fallback that, run once when the
// worker is given up, starts the hook listener and the focused-window poller
// on the same channels. Console mode passes a private flag that stays false.
void start_raw_input_worker(StringSender keyboard, StringSender mouse, StringSender control, FocusRef focus);

} // namespace libs::input
