#pragma once
// The windowed application once start-up has prepared everything: opens the
// window module, prepares the icon, builds the window over the page at
// "app://main/", serves the page's resources, guards its navigation, hands
// bridge requests to the command table, runs the state pump and the window
// controller with the tray, and blocks in the main loop until the window
// closes or SIGINT, SIGTERM or SIGHUP ends it.
//
// Interface thread (the main thread), except where a method says otherwise.

#include "libs/shell/page_inbox.h"
#include "libs/shell/resources.h"
#include "libs/shell/state_pump.h"
#include "libs/shell/theme_drop.h"
#include "libs/shell/window_controller.h"
#include "platform/window_host.h"
#include "utils/channel.h"
#include "utils/job_pool.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace libs::shell {

class WindowedApp;

using Reply = std::function<void(std::string json)>;
using BridgeHandler = std::function<void(std::string_view view_uri, std::string json, Reply reply)>;
// Made once the app exists; the bridge's commands act on it.
using BridgeFactory = std::function<BridgeHandler(WindowedApp&)>;

struct Options {
    bool visible = true;
    bool automation = false;
};

// The window module (GTK, WebKitGTK), opened on a thread of its own from
// construction on: mapping it overlaps the start-up steps that come before
// the window.
class WindowModule {
public:
    WindowModule();
    // Waits for it; once.
    utils::Result<platform::LoadedHost> take();

private:
    std::future<utils::Result<platform::LoadedHost>> m_opening;
};

// The exit code: 0 after a normal end, 1 when no window could be opened.
int run_windowed_app(const Options& options, const BridgeFactory& bridge, WindowModule& module);

class WindowedApp final : public platform::WindowEvents {
public:
    WindowedApp(platform::LoadedHost host, const Options& options);

    StatePump& pump() { return *m_pump; }
    platform::Window& window() { return *m_window; }
    WindowController& controller() { return *m_controller; }

    // Ends the main loop (the window closes and the program ends).
    void close();
    // Runs `job` on one of the job threads: work that blocks (archives,
    // images, requests with a time limit) never runs on the interface
    // thread. Any thread.
    void run_job(std::function<void()> job);
    // Runs a long transfer (a download, which has no overall time limit)
    // on a thread of the transfers', so no job waits behind one that
    // trickles in. Any thread.
    void run_transfer(std::function<void()> transfer);
    // Runs `task` on the interface thread, soon. Any thread.
    void post(std::function<void()> task);
    // A page is loading (its ui.snapshot): links wait for its ui.mounted.
    void page_loading();
    // The page's render is on screen: what waited for it is pushed; the
    // first time, the configured packs are loaded.
    void mounted();

    // WindowEvents
    platform::Response serve(std::string_view uri) override;
    platform::NavigationVerdict decide_navigation(std::string_view uri, bool user_gesture, bool new_window) override;
    void bridge_message(std::string_view view_uri, std::string json, Reply reply) override;
    void focus_changed(bool focused) override;
    void shown_changed(bool shown) override;
    bool files_offered(std::string_view uri_list) override;
    void file_drag_left() override;
    bool files_dropped(std::string_view uri_list) override;
    void close_requested() override;

private:
    friend int run_windowed_app(const Options&, const BridgeFactory&, WindowModule&);
    void start(const BridgeFactory& bridge);
    // Any thread: schedules one pump pass and controller tick.
    static void wake();
    void on_wake();
    void tick();
    void push(PushEvent event, const utils::json::Value& data);
    // A push by its wire name, as the pump and the page inbox hand it over.
    void send_push(std::string_view event, const utils::json::Value& data);
    // One timer for a key state the pump withheld until the next frame.
    void schedule_key_push();
    void hidden_start_fallback();
    void start_tray();
    // Pack links, theme files (as tokens) and theme links from the launch,
    // a second launch or a drop, once a page is mounted.
    void take_page_queues();
    // One timer for the look's automatic save, set for when it falls due.
    void schedule_look_save();
    // While settings are unsaved, one timer that tries to save them again.
    void schedule_settings_retry();

    platform::LoadedHost m_host;
    Options m_options;
    Roots m_roots;
    std::unique_ptr<platform::Window> m_window;
    std::unique_ptr<ReplyReader> m_replies;
    std::unique_ptr<StatePump> m_pump;
    std::unique_ptr<WindowController> m_controller;
    BridgeHandler m_bridge;
    ThemeDrop m_theme_drop;
    std::atomic<bool> m_wake_pending { false };
    bool m_tick_scheduled = false;
    bool m_mounted = false;
    bool m_hidden_at_start = false;
    PageInbox m_inbox;
    bool m_look_save_scheduled = false;
    bool m_settings_retry_scheduled = false;
    bool m_key_push_scheduled = false;
    bool m_shown = false;
    // Last members: their ends wait for running jobs while the rest still exists.
    std::unique_ptr<utils::JobPool> m_transfers = std::make_unique<utils::JobPool>(4);
    std::unique_ptr<utils::JobPool> m_jobs = std::make_unique<utils::JobPool>(4);
};

} // namespace libs::shell
