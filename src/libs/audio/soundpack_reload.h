#pragma once
// The pack library's reload request: the configured packs loaded again by the
// engine.

#include "libs/audio/engine/engine.h"

#include <string>

namespace libs::audio {

// Asks the engine, through a command sender such as the audio handle's, to
// load the configured keyboard and mouse packs again. Only queues the loads;
// their outcome arrives later as engine replies.
void reload_current_soundpacks(const libs::audio::engine::CommandSender& sender);
void reload_soundpacks(const std::string& keyboard_pack, const std::string& mouse_pack,
    const libs::audio::engine::CommandSender& sender);

} // namespace libs::audio
