#pragma once
// The two process-wide channels through which other threads act on the
// window: show/hide requests (false shows, true hides) and tray refresh
// requests, both read only by the window controller on the interface
// thread; and raise_main_window, the one routine that brings the window back.
//
// Senders: any thread. A delivered request wakes the interface thread
// through the change signal, so the controller never has to poll.

#include "platform/window_host.h"
#include "utils/channel.h"

#include <chrono>
#include <functional>

namespace libs::shell {

using WindowRequestSender = utils::Sender<bool>;

// Replaces the sender in WINDOW_REQUESTS (the replaced one is dropped).
void set_window_request_sender(WindowRequestSender sender);
// True when a sender was installed and its receiver still exists.
bool send_window_request(bool hide);
// Up to 100 attempts 50 ms apart, then one warning. `pause` waits between
// attempts (tests pass one that does not sleep).
void request_window_show(const std::function<void(std::chrono::milliseconds)>& pause = {});
void request_window_hide();
// One pending tray refresh request, if any.
bool take_tray_refresh_request();

// Visible, restored from minimised, then in front with the focus unless it
// already has it.
void raise_main_window(platform::Window& window);

} // namespace libs::shell
