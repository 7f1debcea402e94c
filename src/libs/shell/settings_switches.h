#pragma once
// The on/off rows of the Settings page and its Reset to Defaults, each one
// operation with its follow-up: the setting is saved first, then whatever
// follows it (the engine, the mood player, the autostart entry, the input
// filter, the tray) is told, in that order. Interface thread.

#include <array>
#include <string_view>

namespace libs::shell {

// The on/off rows of the Settings page, in the order of SWITCH_NAMES.
enum class SwitchKey {
    EnableVolumeBoost,
    MuteWhileMicInUse,
    MuteMoodWithSounds,
    AutoStart,
    StartMinimized,
    StartHidden,
    FloatingDock,
    PlayOnScreenKeyboard,
    EnableTelemetry,
};
inline constexpr std::array<std::string_view, 9> SWITCH_NAMES { "enable_volume_boost", "mute_while_mic_in_use",
    "mute_mood_with_sounds", "auto_start", "start_minimized", "start_hidden", "floating_dock",
    "play_on_screen_keyboard", "enable_telemetry" };

// Saves the switch, then its follow-up: the boost going off brings both
// volumes back within 100 % and tells the engine; the mood's mute-with-sounds
// flag goes to the mood player, which follows the sound switch at once;
// auto_start and start_minimized write the settings file out and register
// (or remove) the autostart entry; play_on_screen_keyboard renews the input
// filter.
void set_switch(SwitchKey key, bool value);

// Back to the Default look, the default sound and start-up: the look first,
// then sound on, keyboard volume 1.0, the mouse volume within 100 %, the boost
// and auto_start off (saved), the engine told, the autostart entry removed
// and the tray redrawn. The packs, the devices, the mood and the other
// switches stay.
void reset_to_defaults();

} // namespace libs::shell
