#pragma once
// Turns a pack identifier into its playable form: the configuration read in
// the second format, the audio decoded (a multi-file pack's files joined into
// one buffer with its definitions moved onto it), converted to the output
// rate, and the key-to-segment table. Runs on the engine thread; touches no
// engine state (installing the result is the engine's job).

#include "media/pack_audio.h"
#include "state/soundpack_library/sound_pack.h"
#include "utils/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace libs::audio::engine {

enum class PackKind { Keyboard, Mouse };

struct LoadedPack {
    state::soundpack_library::SoundPack pack;
    std::string folder;
    media::SoundMap sounds;
    media::PackAudio source;  // as decoded (or joined)
    media::PackAudio playing; // at the output rate
};

// Keyboard for "keyboard/…" and "keyboard\…", Mouse for "mouse/…" and
// "mouse\…", Keyboard for anything else.
state::soundpack_library::SoundpackType kind_of_identifier(std::string_view id);

// Reads `config_path`, checks the kind and builds the audio and the map.
// Error texts: "Failed to read config: {}", "Failed to parse V2 soundpack
// config: {}" (mouse: "Failed to parse config: {}"), the wrong-kind texts
// and those of build_sound_map().
utils::Result<LoadedPack> load_pack(PackKind kind, std::string_view id, std::string const& folder,
    std::string const& config_path, std::optional<std::uint32_t> device_rate);

// Decodes the pack's audio and, for a multi-file pack, rewrites its
// definitions onto the joined buffer. Gives (source, playing).
utils::Result<std::pair<media::PackAudio, media::PackAudio>> build_sound_map(std::string const& folder,
    state::soundpack_library::SoundPack& pack, std::optional<std::uint32_t> device_rate);

} // namespace libs::audio::engine
