#include "libs/shell/windowed_app.h"

#include "libs/audio/device_manager.h"
#include "libs/audio/engine/engine.h"
#include "libs/audio/soundpack_reload.h"
#include "libs/input/input_manager.h"
#include "libs/online/update_checks.h"
#include "libs/shell/deep_link.h"
#include "libs/shell/file_tokens.h"
#include "libs/shell/icon.h"
#include "libs/shell/links.h"
#include "libs/shell/navigation.h"
#include "libs/shell/opener.h"
#include "libs/shell/window_requests.h"
#include "libs/themes/theme_operations.h"
#include "state/config.h"
#include "utils/change_signal.h"
#include "utils/log.h"

#include <thread>

namespace libs::shell {

namespace {

// The one app of the process, for the change signal's plain listener.
std::atomic<WindowedApp*> g_app { nullptr };

constexpr unsigned WIDTH = 470;
constexpr unsigned HEIGHT = 820;
constexpr unsigned MIN_WIDTH = 470;
constexpr unsigned MIN_HEIGHT = 600;

// Opening a link may wait on D-Bus: never on the interface thread.
void open_link_elsewhere(std::string_view uri, const char* done_line, const char* failed_line)
{
    std::thread([link = std::string(uri), done_line, failed_line] {
        auto opened = open_uri(link);
        if (opened.is_error())
            utils::warn(fmt::runtime(failed_line), opened.error().message());
        else if (done_line)
            utils::info(fmt::runtime(done_line));
    }).detach();
}

// One queue as the items of a push.
template<typename T, typename ToData>
PageInbox::Next from_queue(utils::Receiver<T> queue, ToData to_data)
{
    return [queue = std::move(queue), to_data = std::move(to_data)]() mutable -> std::optional<utils::json::Value> {
        auto item = queue.try_recv();
        if (!item)
            return std::nullopt;
        return to_data(std::move(*item));
    };
}

} // namespace

WindowedApp::WindowedApp(platform::LoadedHost host, const Options& options)
    : m_host(std::move(host))
    , m_options(options)
    , m_roots(program_roots())
    , m_theme_drop(
          [this](Phase phase) {
              auto data = utils::json::Value::object();
              data.set("phase", std::string(phase_name(phase)));
              push(PushEvent::ThemeDrag, data);
          },
          [](std::filesystem::path file) { queue_theme_file(std::move(file)); })
{
}

void WindowedApp::start(const BridgeFactory& bridge)
{
    auto& host = *m_host.host;

    platform::WindowSpec spec;
    spec.title = "Clackwave";
    spec.width = WIDTH;
    spec.height = HEIGHT;
    spec.min_width = MIN_WIDTH;
    spec.min_height = MIN_HEIGHT;
    spec.start_uri = std::string(ORIGIN) + "/";
    spec.scheme = "app";
    spec.automation = m_options.automation;
    m_hidden_at_start = !m_options.visible;

    // The page starts loading here; WebKit's web process comes up while the
    // rest is prepared, and asks for the page once the main loop runs.
    m_window = host.create_window(spec, *this);
    if (auto icon = prepare_window_icon(host))
        m_window->set_icon(*icon);

    // The page's root component writes "🌍 Initializing global config
    // context" at its first render.
    m_replies = std::make_unique<ReplyReader>(libs::audio::engine::audio_engine_replies());
    m_pump = std::make_unique<StatePump>(program_sources([this] { return m_replies->drain(); }),
        [this](std::string_view event, const utils::json::Value& data) { send_push(event, data); });
    m_pump->set_page_shown(m_shown);
    m_bridge = bridge(*this);
    // Output devices that come and go reach the page through the pump.
    libs::audio::DeviceCache::global().follow_host(&utils::notify);

    Actions actions;
    actions.close = [this] { close(); };
    actions.open_link = [](std::string_view uri) {
        if (uri == REPOSITORY)
            open_link_elsewhere(uri, "🐙 Opened GitHub repository in browser", "❌ Failed to open GitHub URL: {}");
        else if (uri == COMMUNITY)
            open_link_elsewhere(uri, "💬 Opened Discord community in browser", "❌ Failed to open Discord URL: {}");
        else
            open_link_elsewhere(uri, "🌐 Opened official website in browser", "❌ Failed to open website URL: {}");
    };
    fit_window_to_work_area(*m_window, WIDTH, HEIGHT, MIN_WIDTH, MIN_HEIGHT);
    m_controller = std::make_unique<WindowController>(*m_window, std::move(actions));
    if (m_options.visible)
        m_window->show();

    // The first render needs no tray: it is built while the main loop waits
    // for the web process.
    host.when_idle([this] { start_tray(); });

    take_page_queues();
    g_app.store(this);
    utils::set_listener(&WindowedApp::wake);
    // Whatever changed before the listener was there.
    wake();
}

void WindowedApp::start_tray()
{
    std::string error;
    auto tray = Tray::build(*m_host.host, error);
    if (!tray) {
        utils::warn("❌ Failed to initialize system tray: {}", error);
        hidden_start_fallback();
        return;
    }
    // Initialised once a tray host shows the icon (the tray says so then).
    tray->on_event = [] { wake(); };
    tray->on_shown_changed = [this](bool shown) {
        if (!shown)
            hidden_start_fallback();
    };
    m_controller->set_tray(std::move(tray));
}

void WindowedApp::hidden_start_fallback()
{
    // A window hidden at start, or to the tray, could not be found again
    // without a tray host: it waits minimised instead.
    if (!m_window || m_window->is_visible())
        return;
    if (m_hidden_at_start)
        utils::info("🔽 No tray host: starting minimised instead of hidden");
    m_hidden_at_start = false;
    m_window->show();
    m_window->minimize();
}

void WindowedApp::wake()
{
    auto* app = g_app.load();
    if (!app || app->m_wake_pending.exchange(true))
        return;
    app->m_host.host->post([app] { app->on_wake(); });
}

void WindowedApp::on_wake()
{
    m_wake_pending.store(false);
    m_pump->pass();
    m_inbox.deliver([this](std::string_view event, const utils::json::Value& data) { send_push(event, data); });
    schedule_key_push();
    schedule_look_save();
    schedule_settings_retry();
    tick();
}

void WindowedApp::schedule_settings_retry()
{
    if (m_settings_retry_scheduled || !state::has_unsaved_config())
        return;
    m_settings_retry_scheduled = true;
    m_host.host->after(unsigned(state::SAVE_RETRY_INTERVAL.count()), [this] {
        m_settings_retry_scheduled = false;
        (void)state::save_unsaved_config();
        // Still unsaved: try again later.
        schedule_settings_retry();
    });
}

void WindowedApp::schedule_key_push()
{
    auto due = m_pump->key_push_due();
    if (!due || m_key_push_scheduled)
        return;
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - std::chrono::steady_clock::now());
    m_key_push_scheduled = true;
    m_host.host->after(unsigned(std::max<std::int64_t>(wait.count(), 0)), [this] {
        m_key_push_scheduled = false;
        on_wake();
    });
}

void WindowedApp::take_page_queues()
{
    using utils::json::Value;
    auto field = [](std::string_view key, std::string value) {
        auto data = Value::object();
        data.set(std::string(key), std::move(value));
        return data;
    };
    if (auto packs = take_pack_install_receiver())
        m_inbox.add(PushEvent::PackLink,
            from_queue(std::move(*packs), [field](std::string id) { return field("pack_id", std::move(id)); }));
    // A theme file's token is issued as it is pushed: the page's latest one is
    // the one that counts.
    if (auto files = take_theme_file_receiver())
        m_inbox.add(PushEvent::ThemeFile, from_queue(std::move(*files), [field](std::filesystem::path path) {
            return field("token", issue(Purpose::ThemeFile, std::move(path)));
        }));
    if (auto themes = take_theme_link_receiver())
        m_inbox.add(PushEvent::ThemeLink,
            from_queue(std::move(*themes), [field](std::string id) { return field("theme_id", std::move(id)); }));
}

void WindowedApp::schedule_look_save()
{
    if (m_look_save_scheduled)
        return;
    auto due = libs::themes::look_save_due();
    if (!due)
        return;
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - libs::themes::Clock::now());
    m_look_save_scheduled = true;
    m_host.host->after(unsigned(std::max<std::int64_t>(wait.count(), 0)), [this] {
        m_look_save_scheduled = false;
        // A later edit moved the due time: the next timer waits for it.
        (void)libs::themes::look_save_tick(libs::themes::process_theme_stores());
        schedule_look_save();
    });
}

void WindowedApp::tick()
{
    if (!m_controller)
        return;
    if (m_controller->tick() && !m_tick_scheduled) {
        m_tick_scheduled = true;
        m_host.host->after(50, [this] {
            m_tick_scheduled = false;
            tick();
        });
    }
}

void WindowedApp::push(PushEvent event, const utils::json::Value& data)
{
    send_push(push_name(event), data);
}

void WindowedApp::send_push(std::string_view event, const utils::json::Value& data)
{
    if (m_window)
        m_window->push(event, utils::json::to_pretty_string(data));
}

void WindowedApp::close()
{
    m_host.host->quit();
}

void WindowedApp::run_job(std::function<void()> job)
{
    m_jobs->run(std::move(job));
}

void WindowedApp::run_transfer(std::function<void()> transfer)
{
    m_transfers->run(std::move(transfer));
}

void WindowedApp::post(std::function<void()> task)
{
    m_host.host->post(std::move(task));
}

void WindowedApp::page_loading()
{
    m_inbox.page_loading();
}

void WindowedApp::mounted()
{
    m_inbox.page_mounted();
    // What waited for the page.
    wake();
    if (m_mounted)
        return;
    m_mounted = true;
    utils::debug("🎵 Loading current soundpacks on startup...");
    libs::audio::reload_current_soundpacks(libs::audio::engine::audio_engine_sender());
    // The release checks run on threads of their own, never on this one.
    libs::online::spawn_startup_update_check();
    libs::online::spawn_periodic_update_task();
}

platform::Response WindowedApp::serve(std::string_view uri)
{
    return libs::shell::serve(uri, m_roots);
}

platform::NavigationVerdict WindowedApp::decide_navigation(std::string_view uri, bool user_gesture, bool new_window)
{
    auto verdict = decide(uri, user_gesture, new_window,
        [](std::string_view link) { open_link_elsewhere(link, nullptr, "❌ Failed to open link: {}"); });
    if (verdict == platform::NavigationVerdict::Block)
        utils::debug("🚫 Navigation refused: {}", uri);
    return verdict;
}

void WindowedApp::bridge_message(std::string_view view_uri, std::string json, Reply reply)
{
    m_bridge(view_uri, std::move(json), std::move(reply));
}

void WindowedApp::focus_changed(bool focused)
{
    libs::input::set_window_focused(focused);
}

void WindowedApp::shown_changed(bool shown)
{
    // The window may appear before the pump exists; it starts from this.
    m_shown = shown;
    if (!m_pump)
        return;
    m_pump->set_page_shown(shown);
    if (shown)
        wake();
}

bool WindowedApp::files_offered(std::string_view uri_list)
{
    return m_theme_drop.offered(uri_list);
}

void WindowedApp::file_drag_left()
{
    m_theme_drop.left();
}

bool WindowedApp::files_dropped(std::string_view uri_list)
{
    return m_theme_drop.dropped(uri_list);
}

void WindowedApp::close_requested()
{
    close();
}

WindowModule::WindowModule() : m_opening(std::async(std::launch::async, platform::open_window_host))
{
}

utils::Result<platform::LoadedHost> WindowModule::take()
{
    return m_opening.get();
}

int run_windowed_app(const Options& options, const BridgeFactory& bridge, WindowModule& module)
{
    auto loaded = module.take();
    if (loaded.is_error()) {
        utils::warn("❌ Could not load the window module: {}", loaded.error().message());
        return 1;
    }
    if (auto failed = loaded->host->init()) {
        utils::warn("❌ Could not open the window: {}", *failed);
        return 1;
    }
    // Lives until the process ends: threads may still wake it while the
    // program winds down.
    auto* app = new WindowedApp(loaded.release_value(), options);
    // From here the main loop watches the ending signals.
    app->m_host.host->on_quit_signals([app] { app->close(); });
    app->start(bridge);
    app->m_host.host->run();

    utils::set_listener(nullptr);
    // Settings that no save could write yet get a last try.
    (void)state::save_unsaved_config(true);
    if (app->m_controller)
        app->m_controller->set_tray(nullptr);
    if (app->m_window)
        app->m_window->destroy();
    return 0;
}

} // namespace libs::shell
