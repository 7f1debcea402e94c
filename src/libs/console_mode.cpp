#include "libs/console_mode.h"

#include "state/config.h"
#include "utils/channel.h"
#include "utils/log.h"

#include <csignal>
#include <string>
#include <unistd.h>

namespace libs::console_mode {

namespace {

void exit_on_signal(int)
{
    // Every log line was flushed when it was written.
    _exit(0);
}

} // namespace

void end_on_interrupt()
{
    struct sigaction action {};
    action.sa_handler = exit_on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

void run_headless(const libs::cli::CliArgs& args)
{
    auto config = state::config::current_config();

    auto [keyboard_tx, keyboard_rx] = utils::make_channel<std::string>();
    auto [mouse_tx, mouse_rx] = utils::make_channel<std::string>();
    auto [engine_control_tx, engine_control_rx] = utils::make_channel<std::string>();
    auto [console_tx, console_rx] = utils::make_channel<std::string>();

    utils::log::info("🔊 Clackwave headless mode");

    bool sound_enabled = config.enable_sound;
    while (auto message = console_rx.recv()) {
        if (*message != "TOGGLE_SOUND")
            continue;
        sound_enabled = !sound_enabled;
        utils::log::info("{} Sound {} (this session only)", sound_enabled ? "🔊" : "🔇", sound_enabled ? "on" : "off");
    }
}

} // namespace libs::console_mode
