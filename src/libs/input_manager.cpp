#include "libs/input_manager.h"

#include "libs/focused_input_listener.h"
#include "libs/input_listener.h"
#include "utils/log.h"
#include "utils/change_signal.h"

namespace libs::input_manager {

namespace {

std::mutex g_focus_mutex;
FocusRef g_focus;

struct TrayChannel {
    utils::Sender<std::monostate> sender;
    utils::Receiver<std::monostate> receiver;
};

TrayChannel& tray_channel()
{
    static TrayChannel channel = [] {
        auto [sender, receiver] = utils::make_channel<std::monostate>();
        return TrayChannel { std::move(sender), std::move(receiver) };
    }();
    return channel;
}

} // namespace

void init_focus_state(bool initial)
{
    std::lock_guard lock(g_focus_mutex);
    if (!g_focus)
        g_focus = std::make_shared<FocusFlag>(initial);
}

FocusRef window_focused()
{
    std::lock_guard lock(g_focus_mutex);
    return g_focus;
}

void set_window_focused(bool focused)
{
    if (auto flag = window_focused())
        flag->set(focused);
}

void request_tray_update()
{
    if (!tray_channel().sender.send(std::monostate {}))
        utils::log::warn("❌ Failed to send tray update request: {}", "sending on a closed channel");
    utils::change_signal::notify();
    utils::log::info("🔄 Tray menu update requested");
}

utils::Receiver<std::monostate> tray_update_receiver()
{
    return tray_channel().receiver;
}

std::function<void()> make_fallback(input_worker_host::StringSender keyboard, input_worker_host::StringSender mouse,
    input_worker_host::StringSender control, FocusRef focus)
{
    return [keyboard, mouse, control, focus] {
        input_listener::start_unified_listener(keyboard, mouse, control, focus);
        focused_input_listener::start(keyboard, focus);
    };
}

void start_raw_input_worker(input_worker_host::StringSender keyboard, input_worker_host::StringSender mouse,
    input_worker_host::StringSender control, FocusRef focus)
{
    utils::log::debug("🎮 Starting Raw Input worker process...");
    auto fallback = make_fallback(keyboard, mouse, control, focus);
    input_worker_host::start(std::move(keyboard), std::move(mouse), std::move(control), std::move(fallback));
}

} // namespace libs::input_manager
