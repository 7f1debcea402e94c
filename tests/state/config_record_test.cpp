#include "state/app_config.h"
#include "utils/rfc3339.h"

#include "support/parsed_json.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace state;
using utils::json::Value;

using test::parsed;

namespace {

// Decodes an object holding one entry.
utils::Result<AppConfig> decode_one(std::string_view key, std::string_view value_text)
{
    Value object = Value::object();
    object.set(std::string(key), parsed(value_text));
    return AppConfig::deserialize_value(object);
}

} // namespace

TEST(AppConfigRecord, DefaultWrittenWithAllKeysInOrder)
{
    AppConfig config = AppConfig::defaults();
    config.last_updated = utils::UtcTime { 1735787045, 123000000 };
    EXPECT_EQ(utils::json::to_pretty_string(config.serialize()),
        R"json({
  "version": "3.5.11",
  "last_updated": "2025-01-02T03:04:05.123Z",
  "commit": null,
  "keyboard_soundpack": "keyboard/eg-oreo",
  "mouse_soundpack": "mouse/ping",
  "volume": 1.0,
  "mouse_volume": 1.0,
  "enable_volume_boost": false,
  "enable_sound": true,
  "enable_keyboard_sound": true,
  "enable_mouse_sound": true,
  "soundpack_added_at": {},
  "soundpacks_seen": [],
  "pinned_soundpacks": [],
  "selected_audio_device": null,
  "enabled_keyboards": [],
  "enabled_mice": [],
  "theme": {
    "BuiltIn": "System"
  },
  "custom_css": "",
  "logo_customization": {
    "border_color": "var(--color-base-content)",
    "text_color": "var(--color-base-content)",
    "shadow_color": "var(--color-base-content)",
    "background_color": "var(--color-base-200)",
    "background_image": null,
    "use_background_image": false,
    "muted_background": "var(--color-base-300)",
    "muted_background_image": null,
    "use_muted_background_image": false,
    "dimmed_when_muted": false
  },
  "enable_logo_customization": false,
  "background_customization": {
    "background_color": "var(--color-base-100)",
    "background_image": null,
    "use_image": false
  },
  "enable_background_customization": false,
  "active_theme_id": null,
  "music_player": {
    "current_track_id": null,
    "volume": 50.0,
    "is_muted": false,
    "auto_play": false,
    "music_last_updated": 0
  },
  "ambiance_active_sounds": {},
  "ambiance_global_volume": 0.5,
  "ambiance_is_muted": false,
  "ambiance_custom_sounds": [],
  "auto_start": false,
  "start_minimized": false,
  "start_hidden": false,
  "mute_while_mic_in_use": false,
  "mute_mood_with_sounds": true,
  "landscape_mode": false,
  "floating_dock": false,
  "play_on_screen_keyboard": false,
  "auto_update": {
    "last_check": null,
    "available_version": null,
    "available_download_url": null,
    "staged_update": null
  },
  "enable_telemetry": true
})json");
}

TEST(AppConfigRecord, WrittenRecordReadsBackEqual)
{
    AppConfig config = AppConfig::defaults();
    config.volume = 0.3f;
    config.soundpack_added_at = { { "keyboard/a", 17 }, { "mouse/b", 0 } };
    config.ambiance_active_sounds = { { "rain", 0.25f } };
    config.ambiance_custom_sounds = { CustomMoodSound { "id1", "Mine", "a.mp3" } };
    config.theme = state::Theme::custom("Ocean");
    config.auto_update.last_check = 1700000000;
    config.auto_update.staged_update = state::StagedUpdate { "3.6.0", "/tmp/x", "ab" };
    config.commit = "abc";
    auto back = AppConfig::deserialize_value(parsed(utils::json::to_pretty_string(config.serialize())));
    ASSERT_TRUE(back.is_ok()) << back.error().message();
    EXPECT_TRUE(back->eq(config));
    EXPECT_EQ(back->last_updated, config.last_updated);
    EXPECT_EQ(back->commit, config.commit);
}

TEST(AppConfigRecord, EqualityLeavesOutVersionTimeAndCommit)
{
    AppConfig a = AppConfig::defaults();
    AppConfig b = a.clone();
    b.version = "1.0.0";
    b.last_updated = utils::UtcTime { 5, 0 };
    b.commit = "x";
    EXPECT_TRUE(a.eq(b));
    b.enable_telemetry = false;
    EXPECT_FALSE(a.eq(b));

    AppConfig zero = a.clone();
    zero.volume = -0.0f;
    AppConfig positive = a.clone();
    positive.volume = 0.0f;
    EXPECT_TRUE(zero.eq(positive));

    AppConfig nan = a.clone();
    nan.ambiance_global_volume = std::nanf("");
    EXPECT_FALSE(nan.eq(nan.clone()));
    EXPECT_TRUE(nan.serialize().find("ambiance_global_volume")->is_null());

    AppConfig map_a = a.clone();
    map_a.ambiance_active_sounds = { { "x", 1.0f }, { "y", 0.5f } };
    AppConfig map_b = a.clone();
    map_b.ambiance_active_sounds = { { "y", 0.5f }, { "x", 1.0f } };
    EXPECT_TRUE(map_a.eq(map_b));
    map_b.ambiance_active_sounds["x"] = std::nanf("");
    EXPECT_FALSE(map_a.eq(map_b));
}

TEST(AppConfigRecord, LookSettingsRoundTrip)
{
    AppConfig config = AppConfig::defaults();
    config.custom_css = "body{}";
    LookSettings look = config.look_settings();
    look.theme = state::Theme::built_in(state::BuiltInTheme::Dracula);
    look.enable_logo_customization = true;
    look.active_theme_id = "starter:a";
    look.background_customization.use_image = true;
    AppConfig other = AppConfig::defaults();
    other.custom_css = "keep";
    other.apply_look_settings(look);
    EXPECT_EQ(other.look_settings(), look);
    EXPECT_EQ(other.custom_css, "keep");
}

TEST(AppConfigRecord, TimestampsText)
{
    struct Case {
        utils::UtcTime time;
        const char* text;
    } cases[] = {
        { { 1735787045, 0 }, "2025-01-02T03:04:05Z" },
        { { 1735787045, 500000000 }, "2025-01-02T03:04:05.500Z" },
        { { 1735787045, 500000100 }, "2025-01-02T03:04:05.500000100Z" },
        { { 1735787045, 123456000 }, "2025-01-02T03:04:05.123456Z" },
        { { 0, 0 }, "1970-01-01T00:00:00Z" },
        { { 951782400, 0 }, "2000-02-29T00:00:00Z" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(utils::format_rfc3339(c.time), c.text);
        auto back = utils::parse_rfc3339(c.text);
        ASSERT_TRUE(back.is_ok());
        EXPECT_EQ(back.value(), c.time);
    }
}

TEST(AppConfigDecode, LastUpdatedForms)
{
    struct Case {
        const char* text;
        bool ok;
        std::int64_t seconds;
    } cases[] = {
        { "\"2025-01-02T03:04:05Z\"", true, 1735787045 },
        { "\"2025-01-02 03:04:05Z\"", true, 1735787045 },
        { "\"2025-01-02t03:04:05z\"", true, 1735787045 },
        { "\"2025-01-02T03:04:05UTC\"", true, 1735787045 },
        { "\"2025-01-02T03:04:05utc\"", true, 1735787045 },
        { "\"2025-01-02T10:00:00+02:00\"", true, 1735804800 },
        { "\"2025-01-02T03:04:05\"", false, 0 },
        { "\"2025-01-02\"", false, 0 },
        { "1735787045", false, 0 },
        { "\"2025-02-30T00:00:00Z\"", false, 0 },
        { "\"2025-01-02T03:04:05+24:00\"", false, 0 },
        { "null", false, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = decode_one("last_updated", c.text);
        ASSERT_EQ(r.is_ok(), c.ok) << (r.is_ok() ? "" : r.error().message());
        if (c.ok) {
            EXPECT_EQ(r->last_updated.seconds, c.seconds);
        }
    }
    auto fraction = decode_one("last_updated", "\"2025-01-02T03:04:05.000000001Z\"");
    EXPECT_EQ(fraction->last_updated.nanoseconds, 1u);
}

TEST(AppConfigDecode, EntriesByType)
{
    struct Case {
        const char* key;
        const char* value;
        bool ok;
    } cases[] = {
        { "volume", "1", true },
        { "volume", "1.0", true },
        { "volume", "1e0", true },
        { "volume", "2.5", true },
        { "volume", "-1", true },
        { "volume", "\"0.5\"", false },
        { "volume", "null", false },
        { "enable_sound", "true", true },
        { "enable_sound", "1", false },
        { "enable_sound", "\"true\"", false },
        { "enable_sound", "null", false },
        { "commit", "null", true },
        { "commit", "5", false },
        { "commit", "\"\"", true },
        { "keyboard_soundpack", "null", false },
        { "keyboard_soundpack", "\"\"", true },
        { "soundpacks_seen", "null", false },
        { "soundpacks_seen", "[\"a\", null]", false },
        { "soundpacks_seen", "[]", true },
        { "enabled_mice", "[\"a\", \"b\"]", true },
        { "soundpack_added_at", "{}", true },
        { "soundpack_added_at", "{\"a\": 0}", true },
        { "soundpack_added_at", "{\"a\": -1}", false },
        { "soundpack_added_at", "{\"a\": 1.5}", false },
        { "soundpack_added_at", "{\"a\": 1e3}", false },
        { "soundpack_added_at", "{\"a\": 18446744073709551616}", false },
        { "soundpack_added_at", "[]", false },
        { "ambiance_active_sounds", "{\"a\": 0, \"b\": 0.25, \"c\": -3}", true },
        { "ambiance_active_sounds", "{\"a\": \"1\"}", false },
        { "selected_audio_device", "null", true },
        { "selected_audio_device", "3", false },
        { "theme", "{\"Custom\": \"Ocean\"}", true },
        { "theme", "{\"BuiltIn\": \"System\"}", true },
        { "theme", "{\"BuiltIn\": {\"Caramellatte\": null}}", true },
        { "theme", "\"Custom\"", false },
        { "theme", "{}", false },
        { "theme", "{\"Custom\": null}", false },
        { "theme", "{\"BuiltIn\": \"System\", \"Custom\": \"x\"}", false },
        { "theme", "{\"BuiltIn\": \"system\"}", false },
        { "theme", "{\"Other\": \"x\"}", false },
        { "theme", "null", false },
        { "theme", "[\"BuiltIn\"]", false },
        { "logo_customization", "null", false },
        { "music_player", "[null, 50, false, false, 0]", true },
        { "music_player", "[null, 50, false, false]", false },
        { "music_player", "[null, 50, false, false, 0, 1]", false },
        { "music_player", "\"x\"", false },
        { "music_player", "{\"volume\": 40, \"is_muted\": false, \"auto_play\": false, \"music_last_updated\": 0}",
            true },
        { "music_player", "{\"Volume\": 40, \"is_muted\": false, \"auto_play\": false, \"music_last_updated\": 0}",
            false },
        { "music_player", "{\"volume\": \"40\", \"is_muted\": false, \"auto_play\": false, \"music_last_updated\": 0}",
            false },
        { "music_player", "{\"volume\": 40, \"is_muted\": false, \"auto_play\": false, \"music_last_updated\": 1.5}",
            false },
        { "music_player", "{\"volume\": 40, \"is_muted\": false, \"auto_play\": false}", false },
        { "ambiance_custom_sounds", "[]", true },
        { "ambiance_custom_sounds", "[{\"id\": \"a\", \"name\": \"b\", \"file_name\": \"c\"}, [\"d\", \"e\", \"f\"]]",
            true },
        { "ambiance_custom_sounds",
            "[{\"id\": \"a\", \"name\": \"b\", \"file_name\": \"c\"}, {\"id\": \"a\", \"name\": \"b\"}]", false },
        { "auto_update", "{}", true },
        { "auto_update", "{\"staged_update\": null}", true },
        { "auto_update", "{\"staged_update\": {\"version\": \"1\", \"installer_path\": \"p\"}}", false },
        { "auto_update", "[1, null, null]", true },
        { "auto_update", "[1, null, null, null]", true },
        { "auto_update", "[1, null, null, null, null]", false },
        { "auto_update", "[1, null]", false },
        { "auto_update", "{\"last_check\": -5}", false },
        { "background_customization", "{\"background_color\": \"red\", \"use_image\": true}", true },
        { "background_customization", "[\"red\", null, true]", true },
        { "background_customization", "{\"background_color\": \"red\"}", false },
        { "Volume", "\"anything\"", true },
        { "volume ", "[]", true },
        { "a_future_key", "{}", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        auto r = decode_one(c.key, c.value);
        EXPECT_EQ(r.is_ok(), c.ok) << (r.is_ok() ? "" : r.error().message());
    }
}

TEST(AppConfigDecode, Values)
{
    EXPECT_EQ(decode_one("volume", "2.5")->volume, 2.5f);
    EXPECT_EQ(decode_one("music_player", "[null, 40, true, false, 7]")->music_player,
        (MusicPlayerConfig { std::nullopt, 40.0f, true, false, 7 }));
    auto theme = decode_one("theme", "{\"Custom\": \"Ocean\"}");
    EXPECT_EQ(theme->theme, state::Theme::custom("Ocean"));
    EXPECT_EQ(decode_one("theme", "{\"BuiltIn\": \"Dark\"}")->theme, state::Theme::built_in(state::BuiltInTheme::Dark));
    EXPECT_EQ(decode_one("commit", "\"\"")->commit, std::optional<std::string>(""));
    auto update = decode_one("auto_update", "[1, \"2.0\", null]");
    EXPECT_EQ(update->auto_update.last_check, std::optional<std::uint64_t>(1));
    EXPECT_EQ(update->auto_update.available_version, std::optional<std::string>("2.0"));
    EXPECT_FALSE(update->auto_update.staged_update);
}

TEST(AppConfigDecode, NonFiniteVolumesTakeDefaults)
{
    auto r = AppConfig::deserialize_value(parsed(R"({"volume": 1e39, "mouse_volume": -1e39,
        "ambiance_global_volume": 1e300, "ambiance_active_sounds": {"rain": 1e39},
        "music_player": {"volume": 1e39, "is_muted": false, "auto_play": false, "music_last_updated": 0}})"));
    ASSERT_TRUE(r.is_ok()) << r.error().message();
    EXPECT_EQ(r->volume, 1.0f);
    EXPECT_EQ(r->mouse_volume, 1.0f);
    EXPECT_EQ(r->ambiance_global_volume, 0.5f);
    EXPECT_EQ(r->ambiance_active_sounds.at("rain"), 1.0f);
    EXPECT_EQ(r->music_player.volume, 50.0f);
}

TEST(AppConfigDecode, EmptyAndForeignObjectsGiveDefaults)
{
    auto before = utils::utc_now();
    auto r = AppConfig::deserialize_value(parsed(R"({"Enable_sound": false, "enable_sound ": false, "newer": 1})"));
    ASSERT_TRUE(r.is_ok());
    EXPECT_TRUE(r->eq(AppConfig::defaults()));
    EXPECT_EQ(r->version, "3.5.11");
    EXPECT_GE(r->last_updated.seconds, before.seconds);
}

TEST(AppConfigDecode, FirstFailureInKeyOrderIsReported)
{
    auto r = AppConfig::deserialize_value(parsed(R"({"volume": "x", "enable_sound": 1})"));
    ASSERT_TRUE(r.is_error());
    EXPECT_NE(r.error().message().find("boolean"), std::string::npos) << r.error().message();
}

TEST(AppConfigDecode, IndexDeviceIds)
{
    struct Case {
        const char* id;
        bool index;
    } cases[] = {
        { "output_3", true },
        { "input_+12", true },
        { "output_18446744073709551615", true },
        { "output_", false },
        { "output_-1", false },
        { "output_name:00ff", false },
        { "output_99999999999999999999", false },
        { "output_18446744073709551616", false },
        { "input_+", false },
        { "output_3 ", false },
        { "speaker_3", false },
        { "Output_3", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(is_index_device_id(c.id), c.index);
    }
}

TEST(LookRecords, ToValueSortsKeys)
{
    Value v = state::LogoCustomization {}.to_value();
    EXPECT_EQ(v.members().front().key, "background_color");
    EXPECT_EQ(v.members().back().key, "use_muted_background_image");
    auto back = state::LogoCustomization::from_value(v);
    ASSERT_TRUE(back.is_ok());
    EXPECT_EQ(back.value(), state::LogoCustomization {});
}

TEST(LookRecords, BuiltInThemeNames)
{
    using state::BuiltInTheme;
    EXPECT_EQ(state::BUILT_IN_THEME_NAMES.size(), 36u);
    EXPECT_EQ(state::built_in_theme_name(BuiltInTheme::System), "System");
    EXPECT_EQ(state::built_in_theme_name(BuiltInTheme::Caramellatte), "Caramellatte");
    EXPECT_EQ(state::built_in_theme_from_name("Cmyk"), BuiltInTheme::Cmyk);
    EXPECT_FALSE(state::built_in_theme_from_name("CMYK"));
}
