// The program's mood record and player, tied to the settings, the engine's
// sound-muted flag and the program's folders.

#include "libs/mood/ambiance_environment.h"

#include "libs/audio/audio_context.h"
#include "libs/audio/engine/engine.h"
#include "libs/mood/ambiance_player.h"
#include "state/ambiance.h"
#include "state/config.h"
#include "state/paths.h"
#include "utils/log.h"

#include <thread>

namespace libs::mood {

namespace {

class ProgramEnvironment final : public state::MoodEnvironment {
public:
    state::MoodSettings load_settings() override
    {
        auto const config = state::current_config();
        state::MoodSettings settings;
        settings.custom_sounds = config.ambiance_custom_sounds;
        settings.active_sounds.insert(config.ambiance_active_sounds.begin(), config.ambiance_active_sounds.end());
        settings.global_volume = config.ambiance_global_volume;
        settings.is_muted = config.ambiance_is_muted;
        return settings;
    }

    void save_settings(const state::MoodSettings& settings) override
    {
        std::unordered_map<std::string, float> active(settings.active_sounds.begin(), settings.active_sounds.end());
        state::store_mood_state(std::move(active), settings.global_volume, settings.is_muted, settings.custom_sounds);
    }

    bool sound_muted() override { return libs::audio::engine::SOUND_MUTED.load(); }

    std::filesystem::path assets_dir() override { return state::assets_dir(); }
    std::filesystem::path mood_sounds_dir() override { return state::mood_sounds_dir(); }
};

ProgramEnvironment& environment()
{
    static ProgramEnvironment instance;
    return instance;
}

} // namespace

state::Ambiance& global_ambiance()
{
    static state::Ambiance instance(environment());
    return instance;
}

void ambiance_thread(state::AmbianceReceiver receiver)
{
    ambiance_thread_on(platform::system_audio_host(), state::current_config().selected_audio_device,
        std::move(receiver));
}

void start_mood_player()
{
    auto [sender, receiver] = utils::make_channel<state::AmbianceCommand>();
    set_ambiance_sender(std::move(sender));
    set_mute_mood_with_sounds(state::current_config().mute_mood_with_sounds);
    init_state();
    // The engine calls this after every change of its sound-muted flag.
    libs::audio::engine::set_sound_mute_listener(sync_mood_with_sound_mute);
    // The player follows the engine to the output device the user chooses.
    libs::audio::set_device_follower(switch_device);
    std::thread(ambiance_thread, std::move(receiver)).detach();
    utils::info("🎵 Global ambiance player initialized");
}

void set_ambiance_sender(state::AmbianceSender sender)
{
    global_ambiance().set_sender(std::move(sender));
}
void set_mute_mood_with_sounds(bool on)
{
    global_ambiance().set_mute_mood_with_sounds(on);
}
void init_state()
{
    global_ambiance().init_state();
}
void toggle_mood_mute()
{
    global_ambiance().toggle_mood_mute();
}
void toggle_playing()
{
    global_ambiance().toggle_playing();
}
bool toggle_sound(const std::string& id)
{
    return global_ambiance().toggle_sound(id);
}
void set_sound_volume(const std::string& id, float volume)
{
    global_ambiance().set_sound_volume(id, volume);
}
void set_global_volume(float percent)
{
    global_ambiance().set_global_volume(percent);
}
void save_to_config()
{
    global_ambiance().save_to_config();
}
void sync_mood_with_sound_mute()
{
    global_ambiance().sync_mood_with_sound_mute();
}
bool add_custom_sound(const state::CustomMoodSound& sound)
{
    return global_ambiance().add_custom_sound(sound);
}
void remove_custom_sound(const std::string& id)
{
    global_ambiance().remove_custom_sound(id);
}
void switch_device(const std::optional<std::string>& device)
{
    global_ambiance().switch_device(device);
}
std::optional<state::Ambiance::MuteState> mood_mute_state()
{
    return global_ambiance().mood_mute_state();
}
std::optional<state::AmbianceState> snapshot()
{
    return global_ambiance().snapshot();
}
void send_ambiance_command(state::AmbianceCommand command)
{
    global_ambiance().send_ambiance_command(std::move(command));
}

} // namespace libs::mood
