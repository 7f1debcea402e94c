// The engine as the program runs it: its environment bound to the settings,
// the pack folders and cache, the tray and the sound host; the threads; the
// process-wide cells.

#include "libs/audio/audio_context.h"
#include "libs/audio/engine/engine_state.h"
#include "libs/audio/engine/mic_activity.h"
#include "libs/audio/engine/pack_cache.h"
#include "libs/input_manager.h"
#include "state/config.h"
#include "state/paths.h"
#include "utils/log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace libs::audio::engine {

namespace {

std::mutex g_cells_mutex;
std::optional<CommandSender> g_sender;
std::optional<ReplyReceiver> g_replies;

std::mutex g_listener_mutex;
std::function<void()> g_mute_listener;

EngineSettings current_settings()
{
    auto const config = state::config::current_config();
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

EngineEnvironment program_environment()
{
    EngineEnvironment env;
    env.host = &platform::system_audio_host();
    env.settings = current_settings;
    env.toggle_sound_setting = [] { return state::config::flip_sound(); };
    env.request_tray_update = [] { libs::input_manager::request_tray_update(); };
    env.cache_sound_enabled = audio_context::AudioContext::cache_sound_enabled;
    env.sync_mood = [] {
        std::function<void()> listener;
        {
            std::lock_guard lock(g_listener_mutex);
            listener = g_mute_listener;
        }
        if (listener)
            listener();
    };
    env.pack_dir = [](std::string_view id) { return state::paths::soundpack_dir(id); };
    env.pack_config_path = [](std::string_view id) { return state::paths::soundpack_config_path(id); };
    env.pack_loaded = [](std::string const& folder, state::soundpack_library::SoundPack const& pack, std::string const& id) {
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
    std::lock_guard lock(g_listener_mutex);
    g_mute_listener = std::move(listener);
}

CommandSender start_audio_engine(utils::Receiver<std::string> keyboard_events,
    utils::Receiver<std::string> mouse_events, utils::Receiver<std::string> control)
{
    auto [command_tx, command_rx] = utils::make_channel<AudioCommand>();
    auto [reply_tx, reply_rx] = utils::make_channel<EngineReply>();

    std::thread(audio_engine_loop, command_rx, reply_tx, std::move(keyboard_events), std::move(mouse_events),
        std::move(control), program_environment())
        .detach();

    std::thread([sender = command_tx] {
        auto probe = platform::create_mic_activity_probe();
        MicWatcherEnvironment env;
        env.setting = [] { return state::config::current_config().mute_while_mic_in_use; };
        env.sleep = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); };
        mic_activity_watcher(sender, *probe, std::move(env));
    }).detach();

    {
        std::lock_guard lock(g_cells_mutex);
        if (!g_sender)
            g_sender = command_tx;
        if (!g_replies)
            g_replies = reply_rx;
    }
    return command_tx;
}

std::optional<CommandSender> try_audio_engine_sender()
{
    std::lock_guard lock(g_cells_mutex);
    return g_sender;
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
    std::lock_guard lock(g_cells_mutex);
    if (!g_replies)
        engine_not_started();
    return *g_replies;
}

} // namespace libs::audio::engine
