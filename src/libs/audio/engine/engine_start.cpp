// The engine as the program runs it: its environment bound to the settings,
// the pack folders and cache, the tray and the sound host; the threads; the
// process-wide cells.

#include "libs/audio/engine/engine_state.h"
#include "libs/audio/engine/mic_activity.h"
#include "libs/audio/engine/pack_cache.h"
#include "state/config.h"
#include "state/paths.h"
#include "utils/log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace libs::audio::engine {

namespace {

// Never destroyed: the engine thread runs until the process ends and may
// still use them while static objects are torn down at exit.
struct Cells {
    std::mutex mutex;
    std::optional<CommandSender> sender;
    std::optional<ReplyReceiver> replies;
    std::mutex listener_mutex;
    std::function<void()> mute_listener;
};
Cells& cells()
{
    static Cells* instance = new Cells;
    return *instance;
}

EngineSettings current_settings()
{
    auto const config = state::current_config();
    EngineSettings settings;
    settings.selected_audio_device = config.selected_audio_device;
    settings.volume = config.volume;
    settings.mouse_volume = config.mouse_volume;
    settings.enable_sound = config.enable_sound;
    settings.enable_keyboard_sound = config.enable_keyboard_sound;
    settings.enable_mouse_sound = config.enable_mouse_sound;
    settings.keyboard_soundpack = config.keyboard_soundpack;
    settings.mouse_soundpack = config.mouse_soundpack;
    return settings;
}

EngineEnvironment program_environment(std::function<void()> request_tray_update)
{
    EngineEnvironment env;
    env.host = &platform::system_audio_host();
    env.settings = current_settings;
    env.toggle_sound_setting = [] { return state::flip_sound(); };
    env.request_tray_update = std::move(request_tray_update);
    env.sync_mood = [] {
        std::function<void()> listener;
        {
            std::lock_guard lock(cells().listener_mutex);
            listener = cells().mute_listener;
        }
        if (listener)
            listener();
    };
    env.pack_dir = [](std::string_view id) { return state::soundpack_dir(id); };
    env.pack_config_path = [](std::string_view id) { return state::soundpack_config_path(id); };
    env.pack_loaded = [](std::string const& folder, state::soundpack_library::SoundPack const& pack,
                          std::string const& id) {
        build_pack_metadata(folder, pack, id, state::soundpack_library::PackRoots::current());
    };
    env.pack_load_failed = [](std::string const& id, std::string const& error) {
        record_pack_load_error(id, error, state::soundpack_library::PackRoots::current());
    };
    return env;
}

[[noreturn]] void engine_not_started()
{
    std::fputs("Audio engine not started\n", stderr);
    std::abort();
}

} // namespace

void set_sound_mute_listener(std::function<void()> listener)
{
    std::lock_guard lock(cells().listener_mutex);
    cells().mute_listener = std::move(listener);
}

CommandSender start_audio_engine(utils::Receiver<std::string> keyboard_events,
    utils::Receiver<std::string> mouse_events, utils::Receiver<std::string> control,
    std::function<void()> request_tray_update)
{
    auto [command_tx, command_rx] = utils::make_channel<AudioCommand>();
    auto [reply_tx, reply_rx] = utils::make_channel<EngineReply>();

    std::thread(audio_engine_loop, command_rx, reply_tx, std::move(keyboard_events), std::move(mouse_events),
        std::move(control), program_environment(std::move(request_tray_update)))
        .detach();

    std::thread([sender = command_tx] {
        auto probe = platform::create_mic_activity_probe();
        MicWatcherEnvironment env;
        env.setting = [] { return state::current_config().mute_while_mic_in_use; };
        env.sleep = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); };
        mic_activity_watcher(sender, *probe, std::move(env));
    }).detach();

    {
        std::lock_guard lock(cells().mutex);
        if (!cells().sender)
            cells().sender = command_tx;
        if (!cells().replies)
            cells().replies = reply_rx;
    }
    return command_tx;
}

std::optional<CommandSender> try_audio_engine_sender()
{
    std::lock_guard lock(cells().mutex);
    return cells().sender;
}

CommandSender audio_engine_sender()
{
    auto sender = try_audio_engine_sender();
    if (!sender)
        engine_not_started();
    return *sender;
}

ReplyReceiver audio_engine_replies()
{
    std::lock_guard lock(cells().mutex);
    if (!cells().replies)
        engine_not_started();
    return *cells().replies;
}

namespace {

template<typename Load>
utils::Result<void> request_load(CommandSender const& sender, std::string const& id, bool record_error,
    std::string_view sign, std::string_view kind)
{
    if (id.empty())
        utils::info("{} No {} soundpack selected", sign, kind);
    else {
        utils::info("{} Requesting {} soundpack load: {}", sign, kind, id);
        (void)sender.send(Load { id, record_error });
    }
    return utils::ok();
}

} // namespace

utils::Result<void> request_keyboard_soundpack_load(CommandSender const& sender, std::string const& id,
    bool record_error)
{
    return request_load<LoadKeyboardSoundpack>(sender, id, record_error, "🎹", "keyboard");
}

utils::Result<void> request_mouse_soundpack_load(CommandSender const& sender, std::string const& id, bool record_error)
{
    return request_load<LoadMouseSoundpack>(sender, id, record_error, "🖱️", "mouse");
}

} // namespace libs::audio::engine
