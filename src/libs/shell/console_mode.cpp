#include "libs/shell/console_mode.h"

#include "libs/audio/engine/engine.h"
#include "libs/input/input_manager.h"
#include "libs/input/input_worker_host.h"
#include "libs/shell/startup.h"
#include "state/config.h"
#include "state/soundpack_library/identifiers.h"
#include "utils/channel.h"
#include "utils/log.h"

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>

namespace libs::shell {

namespace engine = libs::audio::engine;

namespace {

// The pack for this run when the command line names one other than the
// configured pack.
std::optional<std::string> pack_override(const std::optional<std::string>& argument, std::string_view kind_prefix,
    const std::string& configured)
{
    if (!argument)
        return std::nullopt;
    std::string id = state::soundpack_library::normalize_pack_id(*argument, kind_prefix);
    if (id == configured)
        return std::nullopt;
    return id;
}

} // namespace

void run_headless(const CliArgs& args)
{
    auto config = state::current_config();

    auto [keyboard_tx, keyboard_rx] = utils::make_channel<std::string>();
    auto [mouse_tx, mouse_rx] = utils::make_channel<std::string>();
    // Nothing sends on the engine's control channel here (the shortcut comes
    // to this loop); holding its sender keeps it open for the engine.
    auto [engine_control_tx, engine_control_rx] = utils::make_channel<std::string>();
    auto [console_tx, console_rx] = utils::make_channel<std::string>();

    utils::info("🔊 Clackwave headless mode");

    engine::CommandSender commands = engine::start_audio_engine(std::move(keyboard_rx), std::move(mouse_rx),
        std::move(engine_control_rx), libs::input::request_tray_update);
    // Without a window nobody else reads the engine's replies: drain them so
    // they do not pile up for every key, and write failed pack loads, which
    // would otherwise go unseen.
    std::thread([replies = engine::audio_engine_replies()] {
        while (auto reply = replies.recv()) {
            auto const* loaded = std::get_if<engine::SoundpackLoaded>(&*reply);
            if (loaded && loaded->result.is_error())
                utils::warn("❌ Failed to load {} pack: {}", loaded->is_keyboard ? "keyboard" : "mouse",
                    loaded->result.error().message());
        }
    }).detach();

    auto keyboard_pack = pack_override(args.soundpack, "keyboard/", config.keyboard_soundpack);
    auto mouse_pack = pack_override(args.mouse_soundpack, "mouse/", config.mouse_soundpack);
    if (keyboard_pack) {
        utils::info("🎹 Keyboard soundpack (this run only): {}", *keyboard_pack);
        (void)commands.send(engine::LoadKeyboardSoundpack { *keyboard_pack, false });
    } else {
        utils::info("🎹 Keyboard soundpack: {}", config.keyboard_soundpack);
    }
    if (mouse_pack) {
        utils::info("🖱️ Mouse soundpack (this run only): {}", *mouse_pack);
        (void)commands.send(engine::LoadMouseSoundpack { *mouse_pack, false });
    } else {
        utils::info("🖱️ Mouse soundpack: {}", config.mouse_soundpack);
    }
    utils::info("🔈 Volume: {:.0f}% keyboard, {:.0f}% mouse", config.volume * 100.0f, config.mouse_volume * 100.0f);

    libs::input::set_settings_source(input_settings_from_config);
    // There is no window, so the fallback path never sees one focused.
    libs::input::start_raw_input_worker(keyboard_tx, mouse_tx, console_tx,
        std::make_shared<libs::input::FocusFlag>(false));

    bool sound_enabled = config.enable_sound;
    if (!sound_enabled)
        utils::info("🔇 Sound is muted in settings - press Ctrl+Alt+M to unmute");
    utils::info("✅ Listening. Ctrl+Alt+M mutes, Ctrl+C exits.");

    // The input host holds its own copies of the senders.
    keyboard_tx.reset();
    mouse_tx.reset();
    console_tx.reset();
    while (auto message = console_rx.recv()) {
        if (*message != "TOGGLE_SOUND")
            continue;
        sound_enabled = !sound_enabled;
        (void)commands.send(engine::SetSoundEnabled { sound_enabled });
        utils::info("{} Sound {} (this session only)", sound_enabled ? "🔊" : "🔇", sound_enabled ? "on" : "off");
    }
}

} // namespace libs::shell
