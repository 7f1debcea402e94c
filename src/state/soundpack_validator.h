#pragma once
// Judges a pack configuration before the program relies on it: a usable
// second-format config, a first-format one the converter can take, one from
// a newer release, one lacking keys, or one that cannot be read. Works on the
// generic JSON tree, more leniently than the SoundPack reader. No state; any
// thread; validations may run at the same time.

#include "utils/json/json.h"
#include "utils/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace state {

struct SoundpackValidation {
    enum class Kind : uint8_t {
        Valid,
        InvalidVersion, // never produced here; the stored status texts know it
        InvalidStructure,
        MissingFields,
        V1NeedsConversion,
        RequiresNewerAppVersion,
    };
    Kind kind = Kind::Valid;
    std::string structure_problem;    // InvalidStructure
    std::vector<std::string> missing; // MissingFields
    uint32_t newer_version = 0;       // RequiresNewerAppVersion
};

// The status text stored in the pack cache ("valid", "missing_fields", ...).
const char* validation_status_text(const SoundpackValidation& status);

struct SoundpackValidationResult {
    std::string message;
    std::optional<std::string> version;
    std::optional<uint32_t> config_version;
    SoundpackValidation status;
    bool is_valid_v2 = false;
    bool can_be_converted = false;
};

SoundpackValidationResult validate_soundpack_config(const std::string& config_path);
// The verdict on a config already read and parsed (the steps after reading).
SoundpackValidationResult classify_soundpack_config(const utils::json::Value& config);

SoundpackValidationResult check_v2_structure(const utils::json::Value& config, bool declared,
    const std::optional<std::string>& version);

struct ValidatedZip {
    std::string name;
    std::string config_bytes;
};
// The pack's name and its config.json bytes, or the error text for the user.
utils::Result<ValidatedZip> validate_soundpack_zip(const std::string& zip_path);

// The basic checks before a ZIP is looked into: it exists, is named ".zip"
// (any letter case), opens as a regular file, reads as a ZIP and holds at
// least one entry. The file is closed again before it returns.
utils::Result<void> check_zip_file(const std::string& zip_path);

// config_version as a number: a trimmed decimal text ("+" allowed) or a JSON
// integer, both within 32 bits.
std::optional<uint32_t> read_config_version(const utils::json::Value& config);

} // namespace state
