#pragma once
// The sound engine's outside: the commands it takes, the replies it gives,
// the operation that starts it and the process-wide cells through which the
// interface finds it.
//
// The engine is one thread that alone owns the output stream, the loaded
// packs, the playing voices and every key's pressed state. Other threads
// talk to it through channels: three event channels of input strings (a key
// name for a press, "UP:" and the name for a release, "TOGGLE_SOUND" on the
// control channel), the command channel and the reply channel.

#include "utils/channel.h"
#include "utils/result.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace libs::audio::engine {

struct SetKeyboardVolume {
    float volume; // linear gain, 1.0 = unchanged; non-finite values are ignored
};
struct SetMouseVolume {
    float volume;
};
struct SetSoundEnabled {
    bool enabled;
};
struct SetKeyboardSoundEnabled {
    bool enabled;
};
struct SetMouseSoundEnabled {
    bool enabled;
};
struct SetMicMuted {
    bool muted;
};
struct LoadKeyboardSoundpack {
    std::string id; // "keyboard/eg-oreo"
    bool record_error = false;
};
struct LoadMouseSoundpack {
    std::string id;
    bool record_error = false;
};
struct SwitchDevice {
    std::optional<std::string> device; // an output device identifier; none: the system default
};

// The alternatives' order is the commands' numbering (0 to 8).
using AudioCommand = std::variant<SetKeyboardVolume, SetMouseVolume, SetSoundEnabled, SetKeyboardSoundEnabled,
    SetMouseSoundEnabled, SetMicMuted, LoadKeyboardSoundpack, LoadMouseSoundpack, SwitchDevice>;

struct SoundpackLoaded {
    utils::Result<std::string> result; // the pack's name, or the error text
    bool is_keyboard;
};
struct KeyPressed {
    std::string key;
};
struct KeyReleased {
    std::string key;
};
struct DeviceSwitched {
    utils::Result<std::string> result; // the device identifier now in use, or "System Default"
};

using EngineReply = std::variant<SoundpackLoaded, KeyPressed, KeyReleased, DeviceSwitched>;

using CommandSender = utils::Sender<AudioCommand>;
using ReplyReceiver = utils::Receiver<EngineReply>;

// True while key sounds are silenced: sound switched off or a microphone in
// use. Written only by the engine thread; anyone may read it.
extern std::atomic<bool> SOUND_MUTED;

// Starts the engine thread (which opens the output and loads the packs named
// in the settings on its own) and the microphone watcher, fills the two
// cells below unless a first engine filled them already, and returns the
// command sender. Returns at once. `request_tray_update` is called on the
// engine thread when the tray should show a changed sound setting.
CommandSender start_audio_engine(utils::Receiver<std::string> keyboard_events,
    utils::Receiver<std::string> mouse_events, utils::Receiver<std::string> control,
    std::function<void()> request_tray_update);

// Called on the engine thread after SOUND_MUTED changed (and once when the
// engine has set up), so the mood player can follow the key sounds' mute.
void set_sound_mute_listener(std::function<void()> listener);

// The first engine's command sender and reply receiver. Both end the process
// with "Audio engine not started" when no engine was started yet.
CommandSender audio_engine_sender();
ReplyReceiver audio_engine_replies();
// The same without ending the process: none before the engine starts.
std::optional<CommandSender> try_audio_engine_sender();

// The interface asks for a pack: logs the request and sends the load
// command; an empty identifier sends nothing. Always succeeds, also when the
// engine has ended: the load's outcome arrives later as an engine reply.
utils::Result<void> request_keyboard_soundpack_load(CommandSender const& sender, std::string const& id,
    bool record_error);
utils::Result<void> request_mouse_soundpack_load(CommandSender const& sender, std::string const& id, bool record_error);

} // namespace libs::audio::engine
