#pragma once
// The updater's records kept in the settings: the last check and a
// downloaded, verified installer waiting to run. Plain values; any thread.

#include "utils/json/json.h"
#include "utils/json/record_writer.h"
#include "utils/result.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace state {

using utils::json::Value;

struct StagedUpdate {
    std::string version;
    std::string installer_path;
    std::string sha256;

    Value serialize() const;
    static utils::Result<StagedUpdate> from_value(const Value& value);
    static constexpr std::string_view PAGE_NAME = "StagedUpdate";
    static const std::array<utils::json::OutField<StagedUpdate>, 3> JSON_FIELDS;
    bool operator==(const StagedUpdate&) const = default;
};

struct AutoUpdateConfig {
    std::optional<std::uint64_t> last_check; // whole seconds since the epoch
    std::optional<std::string> available_version;
    std::optional<std::string> available_download_url;
    std::optional<StagedUpdate> staged_update;

    // Keys last_check, available_version, available_download_url,
    // staged_update, always all four; absent values as null.
    Value serialize() const;
    // Object form (every key may be missing) or an array of three or four.
    static utils::Result<AutoUpdateConfig> from_value(const Value& value);
    static constexpr std::string_view PAGE_NAME = "AutoUpdateConfig";
    static const std::array<utils::json::OutField<AutoUpdateConfig>, 4> JSON_FIELDS;
    bool operator==(const AutoUpdateConfig&) const = default;
};

} // namespace state
