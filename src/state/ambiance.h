#pragma once
// The mood sounds: the catalogue of built-in and the user's own sounds, the
// process-wide mood record with its controls, and the commands those controls
// send to the mood player thread (libs/mood/ambiance_player.h).
//
// A control changes the record under its lock, works out which commands take
// the player from what was audible to what is audible now, sends them on the
// mood command channel and, for most controls, saves the mood keys of the
// settings. Lock order: the record's lock, then the sender's lock, then the
// settings lock; never the other way round. Any thread may call the controls;
// none of them is real-time safe.

#include "state/app_config.h"
#include "utils/channel.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace state {

// The user's sound as the settings list it.
using CustomMoodSound = CustomMoodSound;

// One entry of the catalogue.
struct MoodSound {
    std::string id;
    std::string name;
    std::string description;
    // Built-in: "assets/sounds/<id>.mp3"; the user's sound: the bare file
    // name inside the mood_sounds folder.
    std::string file;
    std::string icon;
    bool is_custom = false;

    static MoodSound from_custom(const CustomMoodSound& sound);
    // The page's fields: all but the file, which stays with the back end.
    static constexpr std::string_view PAGE_NAME = "MoodSound";
    static const std::array<utils::json::OutField<MoodSound>, 5> JSON_FIELDS;
    // The full path of the audio file; does not look at the disk.
    std::filesystem::path file_path() const;
    std::filesystem::path file_path_in(const std::filesystem::path& assets_dir,
        const std::filesystem::path& mood_sounds_dir) const;

    bool operator==(const MoodSound&) const = default;
};

// The ten built-in sounds, in catalogue order; a fresh list on every call.
std::vector<MoodSound> builtin_mood_sounds();

// "sound-" + 32 of 0-9a-f + "." + mp3|wav|ogg|m4a|flac: the only names the
// import writes, and so the only names of the user's sounds that are played
// or deleted.
bool is_stored_sound_name(std::string_view file_name);

// Commands to the mood player thread.
struct Play {
    std::string id;
    std::filesystem::path path;
    float volume = 0.0f;
    bool operator==(const Play&) const = default;
};
struct Stop {
    std::string id;
    bool operator==(const Stop&) const = default;
};
struct SetVolume {
    std::string id;
    float volume = 0.0f;
    bool operator==(const SetVolume&) const = default;
};
struct SetVolumes {
    std::vector<std::pair<std::string, float>> volumes;
    bool operator==(const SetVolumes&) const = default;
};
struct StopAll {
    bool operator==(const StopAll&) const = default;
};
struct SwitchDevice {
    std::optional<std::string> device; // none: the system's default device
    std::vector<Play> resume;
    bool operator==(const SwitchDevice&) const = default;
};
using AmbianceCommand = std::variant<Play, Stop, SetVolume, SetVolumes, StopAll, SwitchDevice>;
using AmbianceSender = utils::Sender<AmbianceCommand>;
using AmbianceReceiver = utils::Receiver<AmbianceCommand>;

// The mood keys of the settings, read when the record is created and
// written together by every save.
struct MoodSettings {
    std::vector<CustomMoodSound> custom_sounds;
    std::map<std::string, float> active_sounds;
    float global_volume = 0.5f;
    bool is_muted = false;
};

// Where a mood record finds what lies outside it: the settings, the engine's
// sound-muted flag, and the folders of the sound files.
class MoodEnvironment {
public:
    virtual ~MoodEnvironment() = default;
    virtual MoodSettings load_settings() = 0;
    virtual void save_settings(const MoodSettings& settings) = 0;
    virtual bool sound_muted() = 0;
    virtual std::filesystem::path assets_dir() = 0;
    virtual std::filesystem::path mood_sounds_dir() = 0;
};

struct AmbianceState {
    std::vector<MoodSound> sounds;
    std::map<std::string, float> active;
    float global_volume = 0.5f;
    bool is_muted = false;
    bool is_playing = false;
    bool muted_by_sound = false;

    static constexpr std::string_view PAGE_NAME = "AmbianceState";
    static const std::array<utils::json::OutField<AmbianceState>, 6> JSON_FIELDS;

    bool audible() const { return is_playing && !is_muted && !muted_by_sound; }
    // A sound's own volume times the master volume, in 0..1.
    float effective_volume(float volume) const;
    // The commands that lead from `was_audible` to the present audibility.
    std::vector<AmbianceCommand> playback_commands(bool was_audible, MoodEnvironment& environment) const;
    // Switches one sound on (at 0.5) or off.
    std::vector<AmbianceCommand> toggle_sound(const std::string& id, MoodEnvironment& environment);
    // The (id, path, effective volume) of every active sound that can play.
    std::vector<Play> playable_active(MoodEnvironment& environment) const;
    MoodSettings settings() const;
};

// A mood record with its lock, its command sender and its environment. The
// program has one (the free functions below); tests make their own.
class Ambiance {
public:
    explicit Ambiance(MoodEnvironment& environment) : m_environment(environment) {}

    void set_sender(AmbianceSender sender);
    void set_mute_mood_with_sounds(bool on) { m_mute_with_sounds = on; }
    bool mute_mood_with_sounds() const { return m_mute_with_sounds; }

    void init_state();
    void toggle_mood_mute();
    void toggle_playing();
    // False, changing nothing, for an id that is neither active nor a sound
    // of the list (or before init_state).
    bool toggle_sound(const std::string& id);
    void set_sound_volume(const std::string& id, float volume);
    void set_global_volume(float percent);
    void save_to_config();
    void sync_mood_with_sound_mute();
    bool add_custom_sound(const CustomMoodSound& sound);
    void remove_custom_sound(const std::string& id);
    void switch_device(const std::optional<std::string>& device);

    struct MuteState {
        bool is_muted;
        bool muted_by_sound;
    };
    std::optional<MuteState> mood_mute_state();
    std::optional<AmbianceState> snapshot();

    void send_ambiance_command(AmbianceCommand command);

private:
    void send_all(std::vector<AmbianceCommand> commands);
    // Runs `change` on the record under its lock; nothing before init_state.
    template<typename Change>
    void with_state(Change&& change);

    MoodEnvironment& m_environment;
    std::mutex m_state_mutex;
    std::optional<AmbianceState> m_state;
    std::mutex m_sender_mutex;
    AmbianceSender m_sender;
    std::atomic<bool> m_mute_with_sounds { true };
};

} // namespace state
