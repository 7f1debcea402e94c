#pragma once
// AppConfig: every user setting, as stored in config.json (39 keys, in the
// order of the fields below), with its nested records, its JSON form and its
// strict per-key decoder. Plain values; any thread. The process-wide copy
// lives in state/config.h.

#include "state/theme_records.h"
#include "state/update_records.h"
#include "utils/json/json.h"
#include "utils/json/record_writer.h"
#include "utils/result.h"
#include "utils/rfc3339.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace state {

using utils::json::Value;

struct MusicPlayerConfig {
    std::optional<std::string> current_track_id;
    float volume = 50.0f;
    bool is_muted = false;
    bool auto_play = false;
    std::uint64_t music_last_updated = 0;

    Value serialize() const;
    static utils::Result<MusicPlayerConfig> from_value(const Value& value);
    static constexpr std::string_view PAGE_NAME = "MusicPlayerConfig";
    static const std::array<utils::json::OutField<MusicPlayerConfig>, 5> JSON_FIELDS;
    bool operator==(const MusicPlayerConfig&) const = default;
};

// A mood sound the user added; its file lies in the data folder's mood_sounds.
struct CustomMoodSound {
    std::string id;
    std::string name;
    std::string file_name;

    Value serialize() const;
    static utils::Result<CustomMoodSound> from_value(const Value& value);
    static constexpr std::string_view PAGE_NAME = "CustomMoodSound";
    static const std::array<utils::json::OutField<CustomMoodSound>, 3> JSON_FIELDS;
    bool operator==(const CustomMoodSound&) const = default;
};

// The look part of the settings, taken out and put back by the look undo.
struct LookSettings {
    Theme theme;
    LogoCustomization logo_customization;
    bool enable_logo_customization = false;
    BackgroundCustomization background_customization;
    bool enable_background_customization = false;
    std::optional<std::string> active_theme_id;
    bool operator==(const LookSettings&) const = default;
};

inline constexpr std::string_view DEFAULT_KEYBOARD_SOUNDPACK = "keyboard/eg-oreo";
inline constexpr std::string_view DEFAULT_MOUSE_SOUNDPACK = "mouse/ping";

struct AppConfig {
    std::string version;
    utils::UtcTime last_updated;
    std::optional<std::string> commit;
    std::string keyboard_soundpack { DEFAULT_KEYBOARD_SOUNDPACK };
    std::string mouse_soundpack { DEFAULT_MOUSE_SOUNDPACK };
    float volume = 1.0f;
    float mouse_volume = 1.0f;
    bool enable_volume_boost = false;
    bool enable_sound = true;
    bool enable_keyboard_sound = true;
    bool enable_mouse_sound = true;
    std::unordered_map<std::string, std::uint64_t> soundpack_added_at;
    std::vector<std::string> soundpacks_seen;
    std::vector<std::string> pinned_soundpacks;
    std::optional<std::string> selected_audio_device;
    std::vector<std::string> enabled_keyboards;
    std::vector<std::string> enabled_mice;
    Theme theme;
    std::string custom_css;
    LogoCustomization logo_customization;
    bool enable_logo_customization = false;
    BackgroundCustomization background_customization;
    bool enable_background_customization = false;
    std::optional<std::string> active_theme_id;
    MusicPlayerConfig music_player;
    std::unordered_map<std::string, float> ambiance_active_sounds;
    float ambiance_global_volume = 0.5f;
    bool ambiance_is_muted = false;
    std::vector<CustomMoodSound> ambiance_custom_sounds;
    bool auto_start = false;
    bool start_minimized = false;
    bool start_hidden = false;
    bool mute_while_mic_in_use = false;
    bool mute_mood_with_sounds = true;
    bool landscape_mode = false;
    bool floating_dock = false;
    bool play_on_screen_keyboard = false;
    AutoUpdateConfig auto_update;
    bool enable_telemetry = true;

    // The defaults, with this program's version and `last_updated` = now.
    static AppConfig defaults();

    // Same settings: every field but version, last_updated and commit;
    // floats numerically (a NaN never equals anything).
    bool eq(const AppConfig& other) const;
    AppConfig clone() const { return *this; }

    LookSettings look_settings() const;
    void apply_look_settings(const LookSettings& look);

    // All 39 keys in field order; absent optionals and non-finite floats null.
    Value serialize() const;
    static constexpr std::string_view PAGE_NAME = "AppConfig";
    // The keys in field order, each with its writing and its page type.
    static const std::array<utils::json::OutField<AppConfig>, 39> JSON_FIELDS;

    // Strict per key, lenient about absence: a missing key takes its default,
    // a key that names no field is skipped, a value that does not fit its key
    // fails the whole decoding. Keys are visited in ascending byte order.
    static utils::Result<AppConfig> deserialize_value(const Value& object);
};

// "output_" or "input_" then an optional "+" and a decimal number that fits
// 64 bits: the device ids of an older version.
bool is_index_device_id(std::string_view id);

} // namespace state
