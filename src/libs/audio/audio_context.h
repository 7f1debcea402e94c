#pragma once
// The interface's handle on the sound engine: each setter saves its setting
// at once and sends the matching command to the engine. The sound switch is
// also mirrored in a process-wide cache that the tray's mute item reads and
// that the engine updates after the Ctrl+Alt+M toggle.
//
// Setters run on the interface thread; cache_sound_enabled() on the engine
// thread. A handle whose engine has ended still saves; its commands go
// nowhere. Volumes are passed on unchanged (the bridge refuses non-finite
// ones before they get here).

#include "libs/audio/engine/engine.h"

#include <functional>

namespace libs::audio::audio_context {

// How a handle reaches the settings; create() uses the process's settings.
struct SettingsPort {
    std::function<bool()> enable_sound; // the setting, read once by the first handle
    std::function<void(float)> save_volume;
    std::function<void(float)> save_mouse_volume;
    std::function<void(bool)> save_enable_sound;
    std::function<void(bool)> save_enable_keyboard_sound;
    std::function<void(bool)> save_enable_mouse_sound;
};

class AudioContext {
public:
    // On the first engine's sender; ends the process with "Audio engine not
    // started" when no engine runs yet.
    static AudioContext create();
    AudioContext(engine::CommandSender sender, SettingsPort settings);

    void set_keyboard_volume(float volume) const;
    void set_mouse_volume(float volume) const;
    // A slider still moving: the engine hears the value at once, nothing is
    // saved; the interface saves with the setter once the slider rests.
    void preview_keyboard_volume(float volume) const;
    void preview_mouse_volume(float volume) const;
    void set_sound_enabled(bool enabled) const;
    void set_keyboard_sound_enabled(bool enabled) const;
    void set_mouse_sound_enabled(bool enabled) const;

    // The cached sound switch; true before the first handle exists.
    static bool is_sound_enabled();
    // Stores the switch in the cache (when it exists) without saving or sending.
    static void cache_sound_enabled(bool enabled);

private:
    engine::CommandSender m_sender;
    SettingsPort m_settings;
};

} // namespace libs::audio::audio_context
