#include "state/app_config.h"

#include "utils/json/record_reader.h"
#include "utils/version.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace state {

using namespace utils::json;

// --- Nested records ----------------------------------------------------------------

Value MusicPlayerConfig::serialize() const
{
    return record_value(*this);
}

const std::array<OutField<MusicPlayerConfig>, 5> MusicPlayerConfig::JSON_FIELDS {
    out_field<&MusicPlayerConfig::current_track_id>("current_track_id"),
    out_field<&MusicPlayerConfig::volume>("volume"),
    out_field<&MusicPlayerConfig::is_muted>("is_muted"),
    out_field<&MusicPlayerConfig::auto_play>("auto_play"),
    out_field<&MusicPlayerConfig::music_last_updated>("music_last_updated"),
};

namespace {

// A stored volume that is not finite (too large for a 32-bit float) is
// useless to the mixer: it keeps the default instead.
auto volume_reader(float fallback)
{
    return [fallback](const Value& v) -> utils::Result<float> {
        float f = TRY(read_f32(v));
        return std::isfinite(f) ? f : fallback;
    };
}

} // namespace

utils::Result<MusicPlayerConfig> MusicPlayerConfig::from_value(const Value& value)
{
    MusicPlayerConfig out;
    RecordReader reader("struct MusicPlayerConfig");
    reader.bind("current_track_id", Presence::Optional, out.current_track_id, read_optional_string)
        .bind("volume", Presence::Required, out.volume, volume_reader(MusicPlayerConfig {}.volume))
        .bind("is_muted", Presence::Required, out.is_muted, read_bool)
        .bind("auto_play", Presence::Required, out.auto_play, read_bool)
        .bind("music_last_updated", Presence::Required, out.music_last_updated, read_u64);
    TRY(reader.read(value));
    return out;
}

Value CustomMoodSound::serialize() const
{
    return record_value(*this);
}

const std::array<OutField<CustomMoodSound>, 3> CustomMoodSound::JSON_FIELDS {
    out_field<&CustomMoodSound::id>("id"),
    out_field<&CustomMoodSound::name>("name"),
    out_field<&CustomMoodSound::file_name>("file_name"),
};

utils::Result<CustomMoodSound> CustomMoodSound::from_value(const Value& value)
{
    CustomMoodSound out;
    RecordReader reader("struct CustomMoodSound");
    reader.bind("id", Presence::Required, out.id, read_string)
        .bind("name", Presence::Required, out.name, read_string)
        .bind("file_name", Presence::Required, out.file_name, read_string);
    TRY(reader.read(value));
    return out;
}

// --- AppConfig -------------------------------------------------------------------

AppConfig AppConfig::defaults()
{
    AppConfig config;
    config.version = std::string(utils::APP_VERSION);
    config.last_updated = utils::utc_now();
    return config;
}

bool AppConfig::eq(const AppConfig& o) const
{
    auto settings = [](const AppConfig& c) {
        return std::tie(c.keyboard_soundpack, c.mouse_soundpack, c.volume, c.mouse_volume, c.enable_volume_boost,
            c.enable_sound, c.enable_keyboard_sound, c.enable_mouse_sound, c.soundpack_added_at, c.soundpacks_seen,
            c.pinned_soundpacks, c.selected_audio_device, c.enabled_keyboards, c.enabled_mice, c.theme, c.custom_css,
            c.logo_customization, c.enable_logo_customization, c.background_customization,
            c.enable_background_customization, c.active_theme_id, c.music_player, c.ambiance_active_sounds,
            c.ambiance_global_volume, c.ambiance_is_muted, c.ambiance_custom_sounds, c.auto_start, c.start_minimized,
            c.start_hidden, c.mute_while_mic_in_use, c.mute_mood_with_sounds, c.landscape_mode, c.floating_dock,
            c.play_on_screen_keyboard, c.auto_update, c.enable_telemetry);
    };
    return settings(*this) == settings(o);
}

LookSettings AppConfig::look_settings() const
{
    return LookSettings { theme, logo_customization, enable_logo_customization, background_customization,
        enable_background_customization, active_theme_id };
}

void AppConfig::apply_look_settings(const LookSettings& look)
{
    theme = look.theme;
    logo_customization = look.logo_customization;
    enable_logo_customization = look.enable_logo_customization;
    background_customization = look.background_customization;
    enable_background_customization = look.enable_background_customization;
    active_theme_id = look.active_theme_id;
}

namespace {

constexpr std::string_view NOT_FINITE = "null when the stored value is not a finite number.";

} // namespace

const std::array<OutField<AppConfig>, 39> AppConfig::JSON_FIELDS {
    out_field<&AppConfig::version>("version"),
    out_field<&AppConfig::last_updated>("last_updated"),
    out_field<&AppConfig::commit>("commit"),
    out_field<&AppConfig::keyboard_soundpack>("keyboard_soundpack"),
    out_field<&AppConfig::mouse_soundpack>("mouse_soundpack"),
    out_field<&AppConfig::volume>("volume").doc(NOT_FINITE),
    out_field<&AppConfig::mouse_volume>("mouse_volume").doc(NOT_FINITE),
    out_field<&AppConfig::enable_volume_boost>("enable_volume_boost"),
    out_field<&AppConfig::enable_sound>("enable_sound"),
    out_field<&AppConfig::enable_keyboard_sound>("enable_keyboard_sound"),
    out_field<&AppConfig::enable_mouse_sound>("enable_mouse_sound"),
    out_field<&AppConfig::soundpack_added_at>("soundpack_added_at"),
    out_field<&AppConfig::soundpacks_seen>("soundpacks_seen"),
    out_field<&AppConfig::pinned_soundpacks>("pinned_soundpacks"),
    out_field<&AppConfig::selected_audio_device>("selected_audio_device"),
    out_field<&AppConfig::enabled_keyboards>("enabled_keyboards"),
    out_field<&AppConfig::enabled_mice>("enabled_mice"),
    out_field<&AppConfig::theme>("theme"),
    out_field<&AppConfig::custom_css>("custom_css"),
    out_field<&AppConfig::logo_customization>("logo_customization"),
    out_field<&AppConfig::enable_logo_customization>("enable_logo_customization"),
    out_field<&AppConfig::background_customization>("background_customization"),
    out_field<&AppConfig::enable_background_customization>("enable_background_customization"),
    out_field<&AppConfig::active_theme_id>("active_theme_id"),
    out_field<&AppConfig::music_player>("music_player"),
    out_field<&AppConfig::ambiance_active_sounds>("ambiance_active_sounds"),
    out_field<&AppConfig::ambiance_global_volume>("ambiance_global_volume"),
    out_field<&AppConfig::ambiance_is_muted>("ambiance_is_muted"),
    out_field<&AppConfig::ambiance_custom_sounds>("ambiance_custom_sounds"),
    out_field<&AppConfig::auto_start>("auto_start"),
    out_field<&AppConfig::start_minimized>("start_minimized"),
    out_field<&AppConfig::start_hidden>("start_hidden"),
    out_field<&AppConfig::mute_while_mic_in_use>("mute_while_mic_in_use"),
    out_field<&AppConfig::mute_mood_with_sounds>("mute_mood_with_sounds"),
    out_field<&AppConfig::landscape_mode>("landscape_mode"),
    out_field<&AppConfig::floating_dock>("floating_dock"),
    out_field<&AppConfig::play_on_screen_keyboard>("play_on_screen_keyboard"),
    out_field<&AppConfig::auto_update>("auto_update"),
    out_field<&AppConfig::enable_telemetry>("enable_telemetry"),
};

Value AppConfig::serialize() const
{
    return record_value(*this);
}

namespace {

using KeyDecoder = std::function<utils::Result<void>(const Value&, AppConfig&)>;

#define CW_FIELD(field, reader)                                                                                        \
    [](const Value& v, AppConfig& c) -> utils::Result<void> {                                                          \
        c.field = TRY(reader(v));                                                                                      \
        return {};                                                                                                     \
    }

utils::Result<utils::UtcTime> read_timestamp(const Value& v)
{
    std::string text = TRY(read_string(v));
    auto time = utils::parse_rfc3339(text);
    if (time.is_error())
        return custom_error(time.error().message(), v);
    return time.release_value();
}

utils::Result<std::unordered_map<std::string, std::uint64_t>> read_added_at(const Value& v)
{
    return read_map<std::unordered_map<std::string, std::uint64_t>>(v, read_u64);
}

utils::Result<std::unordered_map<std::string, float>> read_active_sounds(const Value& v)
{
    // A per-sound volume that is not finite plays at full volume.
    return read_map<std::unordered_map<std::string, float>>(v, volume_reader(1.0f));
}

utils::Result<std::vector<CustomMoodSound>> read_custom_sounds(const Value& v)
{
    return read_list<CustomMoodSound>(v, CustomMoodSound::from_value);
}

const std::vector<std::pair<std::string_view, KeyDecoder>>& key_decoders()
{
    static const AppConfig fallback;
    static const std::vector<std::pair<std::string_view, KeyDecoder>> decoders = {
        { "version", CW_FIELD(version, read_string) },
        { "last_updated", CW_FIELD(last_updated, read_timestamp) },
        { "commit", CW_FIELD(commit, read_optional_string) },
        { "keyboard_soundpack", CW_FIELD(keyboard_soundpack, read_string) },
        { "mouse_soundpack", CW_FIELD(mouse_soundpack, read_string) },
        { "volume", CW_FIELD(volume, volume_reader(fallback.volume)) },
        { "mouse_volume", CW_FIELD(mouse_volume, volume_reader(fallback.mouse_volume)) },
        { "enable_volume_boost", CW_FIELD(enable_volume_boost, read_bool) },
        { "enable_sound", CW_FIELD(enable_sound, read_bool) },
        { "enable_keyboard_sound", CW_FIELD(enable_keyboard_sound, read_bool) },
        { "enable_mouse_sound", CW_FIELD(enable_mouse_sound, read_bool) },
        { "soundpack_added_at", CW_FIELD(soundpack_added_at, read_added_at) },
        { "soundpacks_seen", CW_FIELD(soundpacks_seen, read_string_list) },
        { "pinned_soundpacks", CW_FIELD(pinned_soundpacks, read_string_list) },
        { "selected_audio_device", CW_FIELD(selected_audio_device, read_optional_string) },
        { "enabled_keyboards", CW_FIELD(enabled_keyboards, read_string_list) },
        { "enabled_mice", CW_FIELD(enabled_mice, read_string_list) },
        { "theme", CW_FIELD(theme, deserialize_theme) },
        { "custom_css", CW_FIELD(custom_css, read_string) },
        { "logo_customization", CW_FIELD(logo_customization, LogoCustomization::from_value) },
        { "enable_logo_customization", CW_FIELD(enable_logo_customization, read_bool) },
        { "background_customization", CW_FIELD(background_customization, BackgroundCustomization::from_value) },
        { "enable_background_customization", CW_FIELD(enable_background_customization, read_bool) },
        { "active_theme_id", CW_FIELD(active_theme_id, read_optional_string) },
        { "music_player", CW_FIELD(music_player, MusicPlayerConfig::from_value) },
        { "ambiance_active_sounds", CW_FIELD(ambiance_active_sounds, read_active_sounds) },
        { "ambiance_global_volume", CW_FIELD(ambiance_global_volume, volume_reader(fallback.ambiance_global_volume)) },
        { "ambiance_is_muted", CW_FIELD(ambiance_is_muted, read_bool) },
        { "ambiance_custom_sounds", CW_FIELD(ambiance_custom_sounds, read_custom_sounds) },
        { "auto_start", CW_FIELD(auto_start, read_bool) },
        { "start_minimized", CW_FIELD(start_minimized, read_bool) },
        { "start_hidden", CW_FIELD(start_hidden, read_bool) },
        { "mute_while_mic_in_use", CW_FIELD(mute_while_mic_in_use, read_bool) },
        { "mute_mood_with_sounds", CW_FIELD(mute_mood_with_sounds, read_bool) },
        { "landscape_mode", CW_FIELD(landscape_mode, read_bool) },
        { "floating_dock", CW_FIELD(floating_dock, read_bool) },
        { "play_on_screen_keyboard", CW_FIELD(play_on_screen_keyboard, read_bool) },
        { "auto_update", CW_FIELD(auto_update, AutoUpdateConfig::from_value) },
        { "enable_telemetry", CW_FIELD(enable_telemetry, read_bool) },
    };
    return decoders;
}

#undef CW_FIELD

} // namespace

utils::Result<AppConfig> AppConfig::deserialize_value(const Value& object)
{
    if (!object.is_object())
        return invalid_type(object, "struct AppConfig");
    // Each key once (its last value), in ascending byte order, at every level.
    Value sorted = object.canonical();
    const auto& decoders = key_decoders();
    std::vector<bool> seen(decoders.size(), false);
    AppConfig decoded;
    for (const auto& member : sorted.members()) {
        for (std::size_t i = 0; i < decoders.size(); ++i) {
            if (decoders[i].first == member.key) {
                TRY(decoders[i].second(member.value, decoded));
                seen[i] = true;
                break;
            }
        }
    }
    // A missing key keeps its default: the member defaults are those of
    // defaults(), except the two that defaults() takes from the program and
    // the clock, filled in now that the entries are read.
    AppConfig fresh = defaults();
    if (!seen[0])
        decoded.version = std::move(fresh.version);
    if (!seen[1])
        decoded.last_updated = fresh.last_updated;
    return decoded;
}

bool is_index_device_id(std::string_view id)
{
    std::string_view digits;
    if (id.substr(0, 7) == "output_")
        digits = id.substr(7);
    else if (id.substr(0, 6) == "input_")
        digits = id.substr(6);
    else
        return false;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    if (digits.empty())
        return false;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - d) / 10)
            return false;
        value = value * 10 + d;
    }
    return true;
}

} // namespace state
