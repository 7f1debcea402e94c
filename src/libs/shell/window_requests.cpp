#include "libs/shell/window_requests.h"

#include "libs/input/input_manager.h"
#include "utils/change_signal.h"
#include "utils/log.h"

#include <mutex>
#include <thread>

namespace libs::shell {

namespace {

struct RequestCell {
    std::mutex lock;
    WindowRequestSender sender;
};

RequestCell& window_requests()
{
    static RequestCell cell;
    return cell;
}

} // namespace

void set_window_request_sender(WindowRequestSender sender)
{
    auto& cell = window_requests();
    std::lock_guard lock(cell.lock);
    cell.sender = std::move(sender);
}

bool send_window_request(bool hide)
{
    bool delivered;
    {
        auto& cell = window_requests();
        std::lock_guard lock(cell.lock);
        delivered = cell.sender && cell.sender.send(hide);
    }
    if (delivered)
        utils::notify();
    return delivered;
}

void request_window_show(const std::function<void(std::chrono::milliseconds)>& pause)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (send_window_request(false))
            return;
        if (pause)
            pause(std::chrono::milliseconds(50));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    utils::warn("⚠️ Could not deliver a show request: the window never became ready");
}

void request_window_hide()
{
    (void)send_window_request(true);
}

bool take_tray_refresh_request()
{
    return libs::input::tray_update_receiver().try_recv().has_value();
}

void raise_main_window(platform::Window& window)
{
    window.show();
    if (window.is_minimized())
        window.unminimize();
    if (window.is_visible() && !window.is_minimized() && !window.is_active())
        window.present();
}

} // namespace libs::shell
