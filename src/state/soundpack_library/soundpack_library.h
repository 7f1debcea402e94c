#pragma once
// The pack library's operations for the dialogs and start-up: install and
// replace from archives, the previous generation's packs, pins and first-seen
// stamps (the reload request is in libs/audio/soundpack_reload.h). Blocking
// file work on the caller's thread.

#include "state/soundpack_library/first_seen.h"
#include "state/soundpack_library/identifiers.h"
#include "state/soundpack_library/zip_install.h"
#include "utils/result.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace state::soundpack_library {

// Into the custom pack folder, then the pack's first-seen stamp.
utils::Result<InstalledPack> install_soundpack_zip(const std::filesystem::path& archive, PackKindHint hint);

// The installed version of a library pack in the custom pack folder.
InstalledVersion library_pack_install_state(std::string_view pack_id, bool mouse, uint64_t offered);

// Seams for the replace's renames and retry waits (tests inject failures).
struct ReplaceHooks {
    std::function<std::error_code(const std::filesystem::path& from, const std::filesystem::path& to)> rename;
    std::function<void(std::chrono::milliseconds)> sleep;
    static ReplaceHooks system();
};

// Installs the archive over the installed custom pack of that id: unpacked
// into a staging folder first, the old folder moved aside and back on failure.
utils::Result<InstalledPack> replace_soundpack_from_zip(const std::filesystem::path& archive,
    std::string_view expected_pack_id, PackKindHint hint);
// The same below a given root, without the settings stamp.
utils::Result<InstalledPack> replace_soundpack_from_zip_in(const std::filesystem::path& archive,
    std::string_view expected_pack_id, PackKindHint hint, const std::filesystem::path& root, const ReplaceHooks& hooks);

// --- The previous generation's packs -------------------------------------

utils::Result<void> copy_dir_recursive(const std::filesystem::path& source, const std::filesystem::path& destination,
    bool skip_top_level_config);
utils::Result<InstalledPack> import_soundpack_folder(const std::filesystem::path& source, PackKindHint hint,
    const std::filesystem::path& root);

struct LegacySource {
    std::filesystem::path folder;
    std::filesystem::path marker;
};
// Brings packs of each source over once (marker files), as keyboard packs;
// gives the pack identifiers brought over. Logs every failure.
std::vector<std::string> import_legacy_soundpacks_from(const std::vector<LegacySource>& sources,
    const std::filesystem::path& root);
// Start-up: both sources of the previous generation, then the first-seen
// stamps and a cache refresh when anything came over. Never fails.
void import_legacy_soundpacks();

// Start-up: converts again the custom keyboard packs an older converter made.
void reconvert_custom_keyboard_packs();
void reconvert_keyboard_packs_in(const std::filesystem::path& keyboard_folder);

// --- Deleting -------------------------------------------------------------

// Removes a pack the user added ("keyboard/<name>" or "mouse/<name>") from the
// custom pack folder; built-in packs and identifiers that lead anywhere else
// are refused.
utils::Result<void> delete_custom_soundpack(std::string_view id);
utils::Result<void> delete_custom_soundpack_in(std::string_view id, const std::filesystem::path& custom_root);

// --- Pins (first-seen stamps: first_seen.h) --------------------------------

bool is_pack_pinned(const std::vector<std::string>& pins, const std::vector<std::string>& default_pins,
    std::string_view id);
void toggle_pinned(std::vector<std::string>& pins, const std::vector<std::string>& default_pins, std::string_view id);
void seed_pins_for_kind(std::vector<std::string>& pins, const std::vector<std::string>& default_pins,
    std::string_view kind);
// The star of a pack on the Home list: a pack the pack cache lists, or a pin
// left by a pack that is gone (so it can be taken out), is turned over in
// pinned_soundpacks (saved), the default pins of its kind copied in first
// when the user has none of that kind. False, changing nothing, for any
// other identifier.
bool toggle_pin(const std::string& id);

} // namespace state::soundpack_library
