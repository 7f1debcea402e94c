#include "libs/shell/startup.h"

#include "libs/audio/engine/engine.h"
#include "libs/input/input_manager.h"
#include "libs/input/input_worker.h"
#include "libs/input/input_worker_host.h"
#include "libs/mood/ambiance_environment.h"
#include "libs/online/telemetry.h"
#include "libs/online/update_installer.h"
#include "libs/online/update_state.h"
#include "libs/shell/console_attach.h"
#include "libs/shell/console_mode.h"
#include "libs/shell/deep_link.h"
#include "libs/shell/single_instance.h"
#include "libs/shell/test_hooks.h"
#include "libs/shell/window_requests.h"
#include "libs/themes/theme_operations.h"
#include "platform/ending.h"
#include "platform/file.h"
#include "state/ambiance.h"
#include "state/app.h"
#include "state/auto_start.h"
#include "state/config.h"
#include "state/manifest.h"
#include "state/paths.h"
#include "state/soundpack_library/soundpack_library.h"
#include "state/trace.h"
#include "utils/channel.h"
#include "utils/log.h"
#include "utils/log_buffer.h"
#include "utils/text.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace libs::shell {

namespace {

// The launch link: a "clackwave://" argument, or outside console mode a
// theme file's path.
std::optional<std::string> launch_link(Args args, const CliArgs& cli)
{
    if (auto link = find_link_argument(args))
        return link;
    if (cli.headless)
        return std::nullopt;
    // The current folder may hold bytes that are not text.
    if (auto file = find_file_argument(args))
        return utils::lossy_utf8(file->string());
    return std::nullopt;
}

// The engine, input and mood threads are never joined: the process ends
// without running exit-time destructors under them. Nothing is saved at
// exit; every store was written when it changed.
[[noreturn]] void end_process()
{
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace

libs::input::InputSettings input_settings_from_config()
{
    auto config = state::current_config();
    return { config.enabled_keyboards, config.enabled_mice, config.play_on_screen_keyboard };
}

bool visible_at_start(const VisibilityInputs& inputs)
{
    if (inputs.link_dispatched)
        return true;
    if (inputs.minimized_switch || inputs.start_hidden)
        return false;
    if (inputs.auto_start)
        return !inputs.start_minimized;
    return true;
}

int run_program(std::vector<std::string> args, const BridgeFactory& bridge)
{
    if (wants_input_worker(args))
        return libs::input::run_input_worker();
    // Test builds: WebDriver's switch, taken out before the real parsing.
    bool automation = take_automation_flag(args);

    auto cli = parse_cli_args(args);
    if (cli.headless)
        attach_parent_console();
    // Until the window's main loop watches them (and in console mode for
    // good), the ending signals end the process here.
    platform::exit_on_ending_signals();

    auto link = launch_link(args, cli);

    auto guard = acquire_single_instance();
    if (!guard.is_first) {
        if (cli.headless) {
            utils::warn("⚠️ Clackwave is already running - close it first, or use the running copy");
            return 0;
        }
        // The link travels with the wake-up; only when the running copy
        // cannot be reached does it wait in the hand-over file, for that
        // copy's next wake-up or the next start.
        bool delivered = link && hand_link_to_running_instance(*link);
        if (link && !delivered) {
            if (auto handed = hand_over_deep_link(*link); handed.is_error())
                utils::warn("⚠️ {}", handed.error().message());
        }
        if (!delivered)
            signal_running_instance();
        utils::warn("⚠️ Clackwave is already running - raising its window instead");
        return 0;
    }

    // Saves that a crash cut short leave their temporary files behind; a
    // live writer's stay (it holds them locked). Before the waiter starts,
    // which claims hand-over files under such names.
    (void)platform::remove_stale_temp_files(state::data_dir());
    create_show_window_event();
    bool dispatched = false;
    if (link) {
        dispatch_deep_link(*link);
        dispatched = true;
    } else if (auto pending = take_pending_deep_link()) {
        dispatch_deep_link(*pending);
        dispatched = true;
    }

    utils::log_startup_notices();
    state::init_from_env();
    utils::debug("🚀 Initializing Clackwave...");

    state::migrate_autostart_entry();

    // Held, unread, for the life of the process.
    auto manifest = state::AppManifest::load_or_create();
    (void)manifest;
    if (auto created = state::create_soundpack_dirs(); created.is_error())
        utils::debug_warn("⚠️ Failed to create soundpack directories: {}", created.error().message());

    if (cli.headless) {
        run_headless(cli);
        end_process();
    }

    // Mapped while the steps below run.
    WindowModule window_module;

    auto config = state::current_config();
    bool visible = visible_at_start(
        { dispatched, cli.minimized, config.start_hidden, config.auto_start, config.start_minimized });

    // The look on screen recorded among the saved themes, then the unused
    // image clean-up when the saved themes can be changed.
    libs::themes::record_look_at_startup(libs::themes::process_theme_stores());

    state::soundpack_library::import_legacy_soundpacks();
    state::soundpack_library::reconvert_custom_keyboard_packs();
    state::init_app_state();
    libs::online::init_update_state();
    (void)libs::online::clear_stale_update_record();
    libs::online::restore_staged_update();
    libs::online::send_launch_ping(state::current_config().enable_telemetry);

    libs::mood::start_mood_player();
    // start_mood_player announces the global player itself.
    utils::debug("🎵 Ambiance player initialized");

    auto [keyboard_tx, keyboard_rx] = utils::make_channel<std::string>();
    auto [mouse_tx, mouse_rx] = utils::make_channel<std::string>();
    auto [control_tx, control_rx] = utils::make_channel<std::string>();
    // The engine keeps its own command sender for the interface.
    (void)libs::audio::engine::start_audio_engine(std::move(keyboard_rx), std::move(mouse_rx), std::move(control_rx),
        libs::input::request_tray_update);
    utils::debug("🎧 Audio engine thread started");

    libs::input::init_focus_state(visible);
    utils::debug("🔍 Initial window focus state: {}", visible ? "FOCUSED" : "UNFOCUSED");
    libs::input::set_settings_source(input_settings_from_config);
    libs::input::start_raw_input_worker(std::move(keyboard_tx), std::move(mouse_tx), std::move(control_tx),
        libs::input::window_focused());

    // Show or hide requests before the window controller is there land
    // here and are never acted on.
    auto [placeholder_tx, placeholder_rx] = utils::make_channel<bool>();
    set_window_request_sender(std::move(placeholder_tx));

    int code = run_windowed_app({ visible, automation }, bridge, window_module);
    (void)placeholder_rx;
    // After an installed update the new copy starts once this one has let go
    // of the single-instance lock, or it would only wake this one.
    guard.lock.reset();
    libs::online::run_pending_restart();
    std::fflush(nullptr);
    if (code != 0)
        std::_Exit(code);
    platform::end_process();
}

} // namespace libs::shell
