#pragma once
// Conversion of first-format pack configs (numeric key codes, one file per key
// or one file cut by start and duration) into the second format the engine
// plays from, and the joining of a multi-file pack's audio into one WAV.
// Runs on the caller's thread; no state of its own; logs progress.

#include "utils/result.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace state {

// The revision of this converter, written as `v1_conversion`; packs converted
// by an older revision are converted again from their kept first config.
inline constexpr uint64_t CONVERTER_REVISION = 2;

inline constexpr const char* JOINED_AUDIO_FILE = "concatenated_audio.wav";

// First-format keyboard codes to key names (184 codes).
std::map<uint32_t, std::string> iohook_code_to_key_name();

// Reads the first-format config at `input` and writes the second-format one
// to `output` (may be the same file, replaced atomically). Without a pack
// folder the input's folder is used.
utils::Result<void> convert_v1_to_v2(const std::string& input, const std::string& output,
    const std::optional<std::string>& pack_dir, bool is_mouse_pack);

// Converts a pack again from "config.json.v1.backup" when an older converter
// made its config.json. True when converted, false when nothing to do.
utils::Result<bool> convert_pack_config_file(const std::string& config_path);

struct AudioPlacement {
    double offset_ms = 0;
    double duration_ms = 0;
};
// Decodes the files (names relative to the pack folder) in order, brings them
// to the first file's format and writes them joined as a 16-bit WAV.
utils::Result<std::map<std::string, AudioPlacement>> concatenate_audio_files(const std::vector<std::string>& files,
    const std::string& pack_dir, const std::string& output_name);

// Length from the container's data; 100 when it cannot say.
utils::Result<double> probe_audio_duration(const std::string& path);

} // namespace state
