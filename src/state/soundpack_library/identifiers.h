#pragma once
// Pack ids, pack identifiers and folder names; the install-target tests and the
// small readers of a parsed config.json that every install shares.
// Pure functions apart from the file-system probes; any thread.

#include "utils/file_names.h"
#include "utils/json/json.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace state::soundpack_library {

// 0 keyboard, 1 mouse, 2 decide from the configuration.
enum class PackKindHint : uint8_t {
    Keyboard = 0,
    Mouse = 1,
    FromConfig = 2,
};

// "keyboard/<id>" for a command-line value without a kind (trimmed first).
std::string normalize_pack_id(std::string_view value, std::string_view kind_prefix);

bool is_builtin_soundpack(std::string_view pack_identifier);

// A pack identifier we may turn into a path: "keyboard" or "mouse", "/", and
// one valid folder name.
bool is_safe_pack_identifier(std::string_view pack_identifier);

struct InstallTarget {
    enum class Kind : uint8_t { AlreadyInstalled, Builtin, Free };
    Kind kind = Kind::Free;
    std::string detail; // the existing path, or the built-in identifier
};

InstallTarget check_install_target(const std::filesystem::path& target, std::string_view pack_identifier);

struct PackIdFromConfig {
    std::string id;
    bool generated = false;
};
PackIdFromConfig pack_id_from_config(const utils::json::Value& config);

// "keyboard" or "mouse".
std::string pack_kind_from_config(const utils::json::Value& config, PackKindHint hint);

std::optional<uint64_t> config_version_number(const utils::json::Value& config);

struct InstalledVersion {
    enum class Kind : uint8_t { NotInstalled, VersionUnreadable, Older, SameOrNewer };
    Kind kind = Kind::NotInstalled;
    uint64_t version = 0;
};
InstalledVersion installed_pack_version(const std::filesystem::path& pack_folder, uint64_t offered);

// The install messages every pack install shares.
std::string invalid_pack_id_message(std::string_view pack_id);
std::string already_exists_message(std::string_view pack_id);
std::string builtin_clash_message(std::string_view pack_identifier);

// A decimal number with an optional leading "+", digits only (leading zeros
// allowed), within 64 bits.
std::optional<uint64_t> parse_plus_decimal(std::string_view text);

// Random version-4 UUID, 36 lower-case characters with hyphens.
std::string random_uuid_v4();

} // namespace state::soundpack_library
