#pragma once
// A pack's config.json in the second format, the one the engine plays from.
// Read-only record: nothing writes this format except pack authors and the
// first-version converter (utils::config_converter). Plain values, any thread.

#include "utils/json/json.h"
#include "utils/result.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace state::soundpack_library {

enum class SoundpackType : uint8_t {
    Keyboard,
    Mouse,
};

// "Keyboard" or "Mouse", as written in config.json and in the pack cache.
const char* soundpack_type_name(SoundpackType type);

struct SoundpackOptions {
    float recommended_volume = 1.0f;
    bool random_pitch = false;
};

struct KeyDefinition {
    // Segments in milliseconds from the start of the audio file: [start, end].
    std::vector<std::pair<float, float>> timing;
    // The key's own file, relative to the pack folder ("multi" packs only).
    std::optional<std::string> audio_file;
};

struct SoundPack {
    std::string id;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> author;
    std::optional<std::string> version;
    std::optional<std::string> config_version;
    std::optional<std::string> icon;
    std::optional<std::string> audio_file;
    std::optional<std::string> license;
    std::optional<std::vector<std::string>> tags;
    std::optional<std::string> created_at;
    // "multi": every definition names its own audio file; anything else cuts
    // into the pack-level audio_file.
    std::string definition_method;
    SoundpackOptions options;
    SoundpackType soundpack_type = SoundpackType::Keyboard;
    uint32_t config_version_num = 2;
    // Keyed by key names ("KeyA", "MouseLeft", ...); a repeated name keeps the later entry.
    std::map<std::string, KeyDefinition> definitions;

    bool is_multi() const { return definition_method == "multi"; }
};

// Reads the text of a config.json. The error is the reader's description
// ("missing field `name` at line 3 column 1", ...), nothing else added.
utils::Result<SoundPack> parse_sound_pack(std::string_view text);
utils::Result<SoundPack> read_sound_pack(const utils::json::Value& value);

// "Keyboard" / "Mouse", and the one-key object form {"Mouse": null}.
utils::Result<SoundpackType> read_soundpack_type(const utils::json::Value& value);

} // namespace state::soundpack_library
