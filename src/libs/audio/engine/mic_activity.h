#pragma once
// The microphone-activity watcher: once a second, while the setting
// mute_while_mic_in_use is on, asks whether a microphone is recording and
// tells the engine when the answer changes (SetMicMuted). With the setting
// off it lifts a mute it had set. Runs on its own thread for the life of the
// process.

#include "libs/audio/engine/engine.h"
#include "platform/mic_activity.h"

#include <chrono>
#include <functional>
#include <optional>

namespace libs::audio::engine {

// The watcher's one state: what it last told the engine.
class MicActivityState {
public:
    // One poll. `in_use` is asked only while the setting is on. Gives the
    // value to send, if any, and logs the change.
    std::optional<bool> poll(bool setting_on, std::function<bool()> const& in_use);
    bool reported_muted() const { return m_reported_muted; }

private:
    bool m_reported_muted = false;
};

struct MicWatcherEnvironment {
    std::function<bool()> setting; // mute_while_mic_in_use, read each poll
    std::function<void(std::chrono::milliseconds)> sleep;
    std::function<bool()> keep_going = [] { return true; };
};

// The thread body: polls at once, then once a second.
void mic_activity_watcher(CommandSender sender, platform::MicActivityProbe& probe, MicWatcherEnvironment environment);

} // namespace libs::audio::engine
