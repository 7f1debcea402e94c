#include "state/ambiance.h"

#include "state/paths.h"
#include "utils/change_signal.h"
#include "utils/log.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <system_error>

namespace state {

namespace fs = std::filesystem;

const std::array<utils::json::OutField<MoodSound>, 5> MoodSound::JSON_FIELDS {
    utils::json::out_field<&MoodSound::id>("id"),
    utils::json::out_field<&MoodSound::name>("name"),
    utils::json::out_field<&MoodSound::description>("description"),
    utils::json::out_field<&MoodSound::icon>("icon").doc(
        "\"cloud-rain\", \"tree-pine\", \"waves\", \"zap\", \"flame\", \"wind\", \"moon\", \"coffee\", \"music\"…"),
    utils::json::out_field<&MoodSound::is_custom>("is_custom"),
};

// The volumes are numbers on the page: every one that gets here is finite
// (read from the settings, checked by the command that set it, or 0.5).
const std::array<utils::json::OutField<AmbianceState>, 6> AmbianceState::JSON_FIELDS {
    utils::json::out_field<&AmbianceState::sounds>("sounds"),
    utils::json::out_field<&AmbianceState::active>("active")
        .page_type("Record<string, number>")
        .doc("Sound id to that sound's own volume, 0.0 to 1.0; a sound is on exactly when listed."),
    utils::json::out_field<&AmbianceState::global_volume>("global_volume").page_type("number"),
    utils::json::out_field<&AmbianceState::is_muted>("is_muted"),
    utils::json::out_field<&AmbianceState::is_playing>("is_playing"),
    utils::json::out_field<&AmbianceState::muted_by_sound>("muted_by_sound"),
};

namespace {

struct BuiltinSound {
    const char* id;
    const char* name;
    const char* description;
    const char* icon;
};

constexpr std::array<BuiltinSound, 10> BUILTIN_SOUNDS = { {
    { "rain", "Rain", "Gentle rainfall", "cloud-rain" },
    { "forest", "Forest", "Birds chirping in the forest", "tree-pine" },
    { "ocean", "Ocean Waves", "Calming ocean waves", "waves" },
    { "thunderstorm", "Thunderstorm", "Thunder and heavy rain", "zap" },
    { "fire", "Campfire", "Crackling campfire", "flame" },
    { "wind", "Wind", "Gentle wind through trees", "wind" },
    { "stream", "Stream", "Babbling brook", "waves" },
    { "river", "River", "Flowing river water", "waves" },
    { "cricket", "Night Crickets", "Crickets and night sounds", "moon" },
    { "chatter", "Coffee Shop", "Ambient coffee shop chatter", "coffee" },
} };

float clamp_unit(float value)
{
    // NaN falls to 0 as well: a sound with an unusable volume stays silent.
    if (!(value > 0.0f))
        return 0.0f;
    return std::min(value, 1.0f);
}

const MoodSound* find_sound(const std::vector<MoodSound>& sounds, const std::string& id)
{
    auto it = std::find_if(sounds.begin(), sounds.end(), [&](const MoodSound& sound) { return sound.id == id; });
    return it == sounds.end() ? nullptr : &*it;
}

// The file a sound may be played from. A user's sound is played only from a
// name the import writes, lying inside the mood_sounds folder after every
// link is followed: the name comes from config.json, which anyone may edit.
std::optional<fs::path> playable_path(const MoodSound& sound, MoodEnvironment& environment)
{
    fs::path const mood_dir = environment.mood_sounds_dir();
    fs::path path = sound.file_path_in(environment.assets_dir(), mood_dir);
    if (!sound.is_custom)
        return path;
    if (!is_stored_sound_name(sound.file)) {
        utils::warn("⚠️ [Ambiance] Not playing {}: its file name \"{}\" is not one Clackwave stores", sound.id,
            sound.file);
        return std::nullopt;
    }
    std::error_code error;
    fs::path const folder = fs::weakly_canonical(mood_dir, error);
    fs::path const resolved = error ? fs::path() : fs::weakly_canonical(path, error);
    if (error || resolved.parent_path() != folder) {
        utils::warn("⚠️ [Ambiance] Not playing {}: its file lies outside the mood sounds folder", sound.id);
        return std::nullopt;
    }
    return path;
}

} // namespace

fs::path MoodSound::file_path() const
{
    return file_path_in(assets_dir(), mood_sounds_dir());
}

MoodSound MoodSound::from_custom(const CustomMoodSound& sound)
{
    return MoodSound { sound.id, sound.name, "Your sound", sound.file_name, "music", true };
}

fs::path MoodSound::file_path_in(const fs::path& assets_dir, const fs::path& mood_sounds_dir) const
{
    if (is_custom)
        return mood_sounds_dir / file;
    return resolve_asset_path_in(file, assets_dir);
}

std::vector<MoodSound> builtin_mood_sounds()
{
    std::vector<MoodSound> sounds;
    sounds.reserve(BUILTIN_SOUNDS.size());
    for (const auto& entry : BUILTIN_SOUNDS)
        sounds.push_back(MoodSound { entry.id, entry.name, entry.description,
            std::string("assets/sounds/") + entry.id + ".mp3", entry.icon, false });
    return sounds;
}

bool is_stored_sound_name(std::string_view name)
{
    constexpr std::string_view prefix = "sound-";
    if (name.size() < prefix.size() + 34 || name.substr(0, prefix.size()) != prefix)
        return false;
    std::string_view const digits = name.substr(prefix.size(), 32);
    if (!std::all_of(digits.begin(), digits.end(),
            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        return false;
    if (name[prefix.size() + 32] != '.')
        return false;
    std::string_view const extension = name.substr(prefix.size() + 33);
    for (std::string_view allowed : { "mp3", "wav", "ogg", "m4a", "flac" })
        if (extension == allowed)
            return true;
    return false;
}

float AmbianceState::effective_volume(float volume) const
{
    return clamp_unit(volume * global_volume);
}

std::vector<Play> AmbianceState::playable_active(MoodEnvironment& environment) const
{
    std::vector<Play> plays;
    for (const auto& [id, volume] : active) {
        const MoodSound* sound = find_sound(sounds, id);
        if (!sound)
            continue;
        if (auto path = playable_path(*sound, environment))
            plays.push_back(Play { id, std::move(*path), effective_volume(volume) });
    }
    return plays;
}

std::vector<AmbianceCommand> AmbianceState::playback_commands(bool was_audible, MoodEnvironment& environment) const
{
    std::vector<AmbianceCommand> commands;
    bool const now = audible();
    if (now && !was_audible) {
        for (Play& play : playable_active(environment))
            commands.emplace_back(std::move(play));
    } else if (was_audible && !now) {
        commands.emplace_back(StopAll {});
    }
    return commands;
}

std::vector<AmbianceCommand> AmbianceState::toggle_sound(const std::string& id, MoodEnvironment& environment)
{
    std::vector<AmbianceCommand> commands;
    if (active.erase(id) > 0) {
        commands.emplace_back(Stop { id });
        return commands;
    }
    active[id] = 0.5f;
    if (!audible())
        return commands;
    if (const MoodSound* sound = find_sound(sounds, id)) {
        if (auto path = playable_path(*sound, environment))
            commands.emplace_back(Play { id, std::move(*path), effective_volume(0.5f) });
    }
    return commands;
}

MoodSettings AmbianceState::settings() const
{
    MoodSettings settings;
    for (const MoodSound& sound : sounds) {
        if (sound.is_custom)
            settings.custom_sounds.push_back(CustomMoodSound { sound.id, sound.name, sound.file });
    }
    settings.active_sounds = active;
    settings.global_volume = global_volume;
    settings.is_muted = is_muted;
    return settings;
}

void Ambiance::set_sender(AmbianceSender sender)
{
    std::lock_guard lock(m_sender_mutex);
    m_sender = std::move(sender);
}

void Ambiance::send_ambiance_command(AmbianceCommand command)
{
    std::lock_guard lock(m_sender_mutex);
    if (m_sender)
        (void)m_sender.send(std::move(command)); // a closed channel drops it
}

void Ambiance::send_all(std::vector<AmbianceCommand> commands)
{
    for (auto& command : commands)
        send_ambiance_command(std::move(command));
}

template<typename Change>
void Ambiance::with_state(Change&& change)
{
    std::lock_guard lock(m_state_mutex);
    if (m_state)
        change(*m_state);
}

void Ambiance::init_state()
{
    std::lock_guard lock(m_state_mutex);
    if (m_state)
        return;
    MoodSettings const settings = m_environment.load_settings();
    AmbianceState state;
    state.sounds = builtin_mood_sounds();
    for (const CustomMoodSound& sound : settings.custom_sounds)
        state.sounds.push_back(MoodSound::from_custom(sound));
    state.active = settings.active_sounds;
    state.global_volume = settings.global_volume;
    state.is_muted = settings.is_muted;
    state.is_playing = false;
    state.muted_by_sound = m_environment.sound_muted() && m_mute_with_sounds.load();
    m_state = std::move(state);
}

void Ambiance::toggle_mood_mute()
{
    with_state([&](AmbianceState& state) {
        bool const was = state.audible();
        state.is_muted = !state.is_muted;
        send_all(state.playback_commands(was, m_environment));
        m_environment.save_settings(state.settings());
    });
}

void Ambiance::toggle_playing()
{
    with_state([&](AmbianceState& state) {
        bool const was = state.audible();
        state.is_playing = !state.is_playing;
        send_all(state.playback_commands(was, m_environment));
    });
}

bool Ambiance::toggle_sound(const std::string& id)
{
    bool known = false;
    with_state([&](AmbianceState& state) {
        // Only a sound of the list is switched on; any active one (also one
        // whose sound is gone) can be switched off.
        known = state.active.contains(id) || find_sound(state.sounds, id);
        if (!known)
            return;
        send_all(state.toggle_sound(id, m_environment));
        m_environment.save_settings(state.settings());
    });
    return known;
}

void Ambiance::set_sound_volume(const std::string& id, float volume)
{
    with_state([&](AmbianceState& state) {
        auto it = state.active.find(id);
        if (it == state.active.end())
            return;
        it->second = clamp_unit(volume);
        if (state.audible())
            send_ambiance_command(SetVolume { id, state.effective_volume(it->second) });
    });
}

void Ambiance::set_global_volume(float percent)
{
    with_state([&](AmbianceState& state) {
        state.global_volume = clamp_unit(percent / 100.0f);
        SetVolumes command;
        for (const auto& [id, volume] : state.active)
            command.volumes.emplace_back(id, state.effective_volume(volume));
        send_ambiance_command(std::move(command));
    });
}

void Ambiance::save_to_config()
{
    with_state([&](AmbianceState& state) { m_environment.save_settings(state.settings()); });
}

void Ambiance::sync_mood_with_sound_mute()
{
    bool const muted = m_environment.sound_muted() && m_mute_with_sounds.load();
    bool moved = false;
    with_state([&](AmbianceState& state) {
        bool const was = state.audible();
        moved = state.muted_by_sound != muted;
        state.muted_by_sound = muted;
        send_all(state.playback_commands(was, m_environment));
    });
    // The Mood page follows the mute without asking.
    if (moved)
        utils::notify();
}

bool Ambiance::add_custom_sound(const CustomMoodSound& sound)
{
    bool added = false;
    with_state([&](AmbianceState& state) {
        if (find_sound(state.sounds, sound.id))
            return;
        state.sounds.push_back(MoodSound::from_custom(sound));
        send_all(state.toggle_sound(sound.id, m_environment));
        m_environment.save_settings(state.settings());
        added = true;
    });
    return added;
}

void Ambiance::remove_custom_sound(const std::string& id)
{
    with_state([&](AmbianceState& state) {
        auto it = std::find_if(state.sounds.begin(), state.sounds.end(),
            [&](const MoodSound& sound) { return sound.is_custom && sound.id == id; });
        if (it == state.sounds.end())
            return;
        std::string const file = it->file;
        state.sounds.erase(it);
        if (state.active.erase(id) > 0)
            send_ambiance_command(Stop { id });
        m_environment.save_settings(state.settings());

        if (!is_stored_sound_name(file))
            return;
        fs::path const path = m_environment.mood_sounds_dir() / file;
        std::error_code error;
        auto const status = fs::symlink_status(path, error);
        if (error || !fs::is_regular_file(status))
            return;
        if (!fs::remove(path, error) && error)
            utils::warn("⚠️ Could not remove the Mood sound {}: {}", display(path), error.message());
    });
}

void Ambiance::switch_device(const std::optional<std::string>& device)
{
    // Like every control, nothing before the record exists.
    auto copy = snapshot();
    if (!copy)
        return;
    std::vector<Play> resume;
    if (copy->audible())
        resume = copy->playable_active(m_environment);
    send_ambiance_command(SwitchDevice { device, std::move(resume) });
}

std::optional<Ambiance::MuteState> Ambiance::mood_mute_state()
{
    std::lock_guard lock(m_state_mutex);
    if (!m_state)
        return std::nullopt;
    return MuteState { m_state->is_muted, m_state->muted_by_sound };
}

std::optional<AmbianceState> Ambiance::snapshot()
{
    std::lock_guard lock(m_state_mutex);
    return m_state;
}

} // namespace state
