#pragma once
// One pack's entry in the pack cache: names, version, tags, icon, kind, the
// validator's verdict and the last error met with it. Building an entry is
// also where a first-format config.json is converted in place (the old text
// kept as config.json.v1.backup). Runs on the caller's thread; no lock.

#include "state/soundpack_library/sound_pack.h"
#include "utils/json/json.h"
#include "utils/json/record_writer.h"
#include "utils/result.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace state::soundpack_library {

struct SoundpackMetadata {
    std::string id;
    std::string name;
    std::optional<std::string> author;
    std::optional<std::string> description;
    std::string version;
    std::vector<std::string> tags;
    std::optional<std::string> icon;
    SoundpackType soundpack_type = SoundpackType::Keyboard;
    std::string folder_path;
    uint64_t last_modified = 0;
    uint64_t last_accessed = 0;
    std::optional<uint32_t> config_version;
    bool is_valid_v2 = false;
    std::string validation_status;
    bool can_be_converted = false;
    std::optional<std::string> last_error;

    bool operator==(const SoundpackMetadata&) const = default;
    static constexpr std::string_view PAGE_NAME = "SoundpackMetadata";
    // The entry as soundpack_cache.json holds it and the pages read it.
    static const std::array<utils::json::OutField<SoundpackMetadata>, 16> JSON_FIELDS;
};

utils::json::Value metadata_to_json(const SoundpackMetadata& metadata);
utils::Result<SoundpackMetadata> metadata_from_json(const utils::json::Value& value);

// The entry of the pack with this identifier, from the folder the paths module
// chooses for it; a failure text when no entry can be made.
utils::Result<SoundpackMetadata> build_soundpack_metadata(const std::string& pack_identifier);
// The same with the pack folder given (the cache passes its roots' choice).
utils::Result<SoundpackMetadata> build_soundpack_metadata_in(const std::string& pack_identifier,
    const std::string& pack_dir);

// Kind by the identifier's prefix, else by a config's "soundpack_type" "mouse".
SoundpackType kind_from_identifier(std::string_view pack_identifier, const utils::json::Value& config);

} // namespace state::soundpack_library
