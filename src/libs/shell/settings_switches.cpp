#include "libs/shell/settings_switches.h"

#include "libs/audio/engine/engine.h"
#include "libs/input/input_manager.h"
#include "libs/input/input_worker_host.h"
#include "libs/mood/ambiance_environment.h"
#include "libs/themes/theme_operations.h"
#include "state/auto_start.h"
#include "state/config.h"
#include "utils/log.h"

#include <algorithm>

namespace libs::shell {

namespace {

using state::AppConfig;

// What each switch sets, in the order of SwitchKey.
constexpr std::array<bool AppConfig::*, 9> SWITCH_FIELDS {
    &AppConfig::enable_volume_boost,
    &AppConfig::mute_while_mic_in_use,
    &AppConfig::mute_mood_with_sounds,
    &AppConfig::auto_start,
    &AppConfig::start_minimized,
    &AppConfig::start_hidden,
    &AppConfig::floating_dock,
    &AppConfig::play_on_screen_keyboard,
    &AppConfig::enable_telemetry,
};
static_assert(SWITCH_FIELDS.size() == SWITCH_NAMES.size());

void apply_auto_start(bool on)
{
    auto done = state::set_auto_start(on);
    if (done.is_error())
        utils::warn("❌ Failed to set auto startup: {}", done.error().message());
    else
        utils::info("✅ Auto startup {}", on ? "enabled" : "disabled");
}

void apply_start_minimized(bool on)
{
    if (!state::current_config().auto_start)
        return;
    auto done = state::set_auto_start(true);
    if (done.is_error())
        utils::warn("❌ Failed to update auto startup: {}", done.error().message());
    else
        utils::info("✅ Auto startup updated {}", on ? "with minimized flag" : "without minimized flag");
}

} // namespace

void set_switch(SwitchKey key, bool value)
{
    bool boost_off = key == SwitchKey::EnableVolumeBoost && !value;
    bool saved = state::update_config([&](AppConfig& config) {
        config.*SWITCH_FIELDS[std::size_t(key)] = value;
        // Without the boost no volume stays above 100 %.
        if (boost_off) {
            config.volume = std::min(config.volume, 1.0f);
            config.mouse_volume = std::min(config.mouse_volume, 1.0f);
        }
    });
    if (saved)
        utils::debug("✅ [config_utils] Config saved successfully");

    if (boost_off) {
        auto config = state::current_config();
        if (auto sender = libs::audio::engine::try_audio_engine_sender()) {
            sender->send(libs::audio::engine::SetKeyboardVolume { config.volume });
            sender->send(libs::audio::engine::SetMouseVolume { config.mouse_volume });
        }
    } else if (key == SwitchKey::MuteMoodWithSounds) {
        libs::mood::set_mute_mood_with_sounds(value);
        libs::mood::sync_mood_with_sound_mute();
    } else if (key == SwitchKey::AutoStart) {
        state::flush_config_file();
        apply_auto_start(value);
    } else if (key == SwitchKey::StartMinimized) {
        state::flush_config_file();
        apply_start_minimized(value);
    } else if (key == SwitchKey::PlayOnScreenKeyboard) {
        libs::input::refresh_settings();
    }
}

void reset_to_defaults()
{
    // Silent: what could fail there is told by its own notices.
    (void)libs::themes::put_on_theme(libs::themes::process_theme_stores(), libs::themes::ThemeRef::default_look());
    if (state::update_config([](AppConfig& config) {
            config.volume = 1.0f;
            // The boost goes off, so the mouse volume cannot stay above 100 %
            // either: the slider could not show it, and would save it clamped.
            config.mouse_volume = std::min(config.mouse_volume, 1.0f);
            config.enable_volume_boost = false;
            config.enable_sound = true;
            config.auto_start = false;
        }))
        utils::debug("✅ [config_utils] Config saved successfully");
    if (auto sender = libs::audio::engine::try_audio_engine_sender()) {
        sender->send(libs::audio::engine::SetSoundEnabled { true });
        sender->send(libs::audio::engine::SetKeyboardVolume { 1.0f });
        sender->send(libs::audio::engine::SetMouseVolume { state::current_config().mouse_volume });
    }
    state::flush_config_file();
    apply_auto_start(false);
    libs::input::request_tray_update();
}

} // namespace libs::shell
