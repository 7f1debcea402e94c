#include "libs/startup.h"

#include "libs/console_attach.h"
#include "libs/console_mode.h"
#include "libs/deep_link.h"
#include "libs/rawinput_listener.h"
#include "libs/single_instance.h"
#include "libs/trace.h"
#include "state/config.h"
#include "state/paths.h"
#include "utils/log.h"
#include "utils/log_buffer.h"
#include "utils/manifest.h"

#include <optional>
#include <string>

namespace libs::startup {

namespace {

// The launch link: a "clackwave://" argument, or outside console mode a
// theme file's path.
std::optional<std::string> launch_link(libs::cli::Args args, const libs::cli::CliArgs& cli)
{
    if (auto link = libs::cli::find_link_argument(args))
        return link;
    if (cli.headless)
        return std::nullopt;
    if (auto file = libs::cli::find_file_argument(args))
        return file->string();
    return std::nullopt;
}

} // namespace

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

int run(libs::cli::Args args)
{
    if (libs::cli::wants_input_worker(args))
        return libs::rawinput_listener::run_worker();

    auto cli = libs::cli::parse_cli_args(args);
    if (cli.headless) {
        libs::console_attach::attach_parent_console();
        libs::console_mode::end_on_interrupt();
    }

    auto link = launch_link(args, cli);

    auto guard = libs::single_instance::acquire_single_instance();
    if (!guard.is_first) {
        if (cli.headless) {
            utils::log::warn("⚠️ Clackwave is already running - close it first, or use the running copy");
            return 0;
        }
        if (link) {
            if (auto handed = libs::deep_link::hand_over_deep_link(*link); handed.is_error())
                utils::log::warn("⚠️ {}", handed.error().message());
        }
        libs::single_instance::signal_running_instance();
        utils::log::warn("⚠️ Clackwave is already running - raising its window instead");
        return 0;
    }

    libs::single_instance::create_show_window_event();
    bool dispatched = false;
    if (link) {
        libs::deep_link::dispatch_deep_link(*link);
        dispatched = true;
    } else if (auto pending = libs::deep_link::take_pending_deep_link()) {
        libs::deep_link::dispatch_deep_link(*pending);
        dispatched = true;
    }

    utils::log_buffer::log_startup_notices();
    libs::trace::init_from_env();
    utils::log::debug("🚀 Initializing Clackwave...");

    // Held, unread, for the life of the process.
    auto manifest = utils::manifest::AppManifest::load_or_create();
    (void)manifest;
    if (auto created = state::paths::create_soundpack_dirs(); created.is_error())
        utils::log::debug_warn("⚠️ Failed to create soundpack directories: {}", created.error().message());

    if (cli.headless) {
        libs::console_mode::run_headless(cli);
        return 0;
    }

    auto config = state::config::current_config();
    bool visible = visible_at_start({ dispatched, cli.minimized, config.start_hidden, config.auto_start,
        config.start_minimized });

    // The window and the threads that serve only it come later; start-up
    // stops where they would start.
    utils::log::info("🪟 This build has no window yet; start-up ends here (the window would start {})",
        visible ? "visible" : "hidden");
    return 0;
}

} // namespace libs::startup
