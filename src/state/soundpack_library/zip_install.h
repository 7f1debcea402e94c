#pragma once
// Pack ZIP archives: finding and reading the one config.json, the entry-name
// rules, and installing an archive flat into a new pack folder. Nothing is
// ever written outside the new folder, and one install writes at most
// MAX_UNPACKED_BYTES (counted as inflated). Blocking file work; any thread.

#include "state/soundpack_library/identifiers.h"
#include "utils/result.h"

#include "utils/json/json.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace state::soundpack_library {

inline constexpr uint64_t MAX_CONFIG_BYTES = 1'048'576;
inline constexpr uint64_t MAX_UNPACKED_BYTES = 200 * 1'048'576;

struct InstalledPack {
    std::string name;
    std::string id;      // pack id, the folder name
    std::string pack_id; // pack identifier, "keyboard/<id>"
};

// OS clutter that is never read, written or counted (__MACOSX, "._*", ...).
bool is_ignored_zip_entry(std::string_view entry_name);

// Skip (none), the flat file name to write, or the refusal for the user.
utils::Result<std::optional<std::string>> check_zip_entry_name(std::string_view entry_name);

// The archive's config.json text (found anywhere, once, names unique
// regardless of case), or the error text for the user.
utils::Result<std::string> read_zip_config_text(const std::filesystem::path& archive,
    std::string_view open_error = "Failed to open ZIP file",
    std::string_view read_error = "Failed to read ZIP archive");
utils::Result<utils::json::Value> open_zip_config(const std::filesystem::path& archive);

// Pretty config.json with keys in byte order, replacing the folder's file.
utils::Result<void> write_pack_config(const std::filesystem::path& pack_folder, const utils::json::Value& config);

// Steps every install shares: name, pack id (a generated one is written into
// the config), the folder-name test, kind, the clash tests, and the creation
// of the new, empty pack folder.
struct NewPackFolder {
    std::string name;
    std::string pack_id;
    std::string identifier;
    std::filesystem::path target;
};
utils::Result<NewPackFolder> create_pack_folder(utils::json::Value& config, PackKindHint hint,
    const std::filesystem::path& root);

// Installs into <root>/<kind>/<pack id>; either a complete folder or none.
utils::Result<InstalledPack> extract_soundpack_zip(const std::filesystem::path& archive, PackKindHint hint,
    const std::filesystem::path& root);

utils::Result<std::string> zip_pack_id(const std::filesystem::path& archive);
utils::Result<std::optional<uint64_t>> zip_pack_version(const std::filesystem::path& archive);
utils::Result<InstallTarget> zip_pack_install_state(const std::filesystem::path& archive, PackKindHint hint,
    const std::filesystem::path& root);

// Calls back once per entry in stored order (used by the validator), with the
// entry's name; clutter is not filtered here. Error: the reader's text.
struct ZipEntryInfo {
    std::string name;
};
utils::Result<void> list_zip_entries(const std::filesystem::path& archive,
    const std::function<void(const ZipEntryInfo&)>& visit, std::string_view open_error_prefix,
    std::string_view read_error_prefix, std::string_view entry_error_prefix);

} // namespace state::soundpack_library
