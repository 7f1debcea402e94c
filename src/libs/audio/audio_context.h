#pragma once
// The interface's handle on the sound engine: each setter saves its setting
// at once and then sends the matching command to the engine.
//
// The sound switch has this one path whoever flips it (the page, the tray):
// the setting is saved, then the engine is told. A toggle turns over what
// the settings hold at that moment, so a flip by the page, the tray or the
// engine's Ctrl+Alt+M (which flips the same setting on the engine thread)
// is never undone by a stale copy.
//
// Interface thread. A handle whose engine has ended still saves; its
// commands go nowhere. Volumes are passed on unchanged (the bridge refuses
// non-finite ones before they get here).

#include "libs/audio/engine/engine.h"
#include "state/soundpack_library/sound_pack.h"

#include <functional>
#include <optional>
#include <string>

namespace libs::audio {

// How a handle reaches the settings; create() uses the process's settings.
struct SettingsPort {
    // Turns enable_sound over in one change (saved) and gives its new value.
    std::function<bool()> flip_enable_sound;
    // Each true when the setting changed and was saved.
    std::function<bool(float)> save_volume;
    std::function<bool(float)> save_mouse_volume;
    std::function<bool(bool)> save_enable_sound;
    std::function<bool(bool)> save_enable_keyboard_sound;
    std::function<bool(bool)> save_enable_mouse_sound;
};

class AudioContext {
public:
    // On the first engine's sender; ends the process with "Audio engine not
    // started" when no engine runs yet.
    static AudioContext create();
    AudioContext(libs::audio::engine::CommandSender sender, SettingsPort settings);

    // Each setter: true when the setting changed and was saved (the command
    // is sent either way).
    bool set_keyboard_volume(float volume) const;
    bool set_mouse_volume(float volume) const;
    // A slider still moving: the engine hears the value at once, nothing is
    // saved; the interface saves with the setter once the slider rests.
    void preview_keyboard_volume(float volume) const;
    void preview_mouse_volume(float volume) const;
    bool set_sound_enabled(bool enabled) const;
    // Turns the sound switch over from what the settings hold now; gives
    // the new value.
    bool toggle_sound_enabled() const;
    bool set_keyboard_sound_enabled(bool enabled) const;
    bool set_mouse_sound_enabled(bool enabled) const;

private:
    libs::audio::engine::CommandSender m_sender;
    SettingsPort m_settings;
};

// The output device selector's choice, an identifier or "default" (the
// system default, stored as no device): a device the device cache lists, or
// the one already chosen (it may be unplugged just now), is saved as
// selected_audio_device, then the engine (when it runs) and the device's
// follower switch to it. False, changing nothing, for any other device.
bool select_output_device(const std::optional<std::string>& id);
// The pack selector's choice: a pack the pack cache lists, of the selector's
// kind, is added to soundpacks_seen and saved as keyboard_soundpack or
// mouse_soundpack, then the engine (when it runs) is asked to load it,
// recording a failed load. False, changing nothing, for any other pack.
bool select_soundpack(state::soundpack_library::SoundpackType kind, const std::string& id);
// What follows the engine to the chosen device (the mood player); none by
// default.
void set_device_follower(std::function<void(const std::optional<std::string>& device)> follower);

} // namespace libs::audio
