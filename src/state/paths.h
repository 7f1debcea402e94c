#pragma once
// Where the program keeps its files: the app root (the folder it runs from),
// the per-user root (custom packs, custom images, and the data of an
// installed copy), the data folder with every store, the built-in and custom
// pack folders and the assets folder.
//
// The app root, the data folder, the prefix, the built-in pack folder, the
// assets folder and the built-in pack list are computed once, on first use,
// and then shared (concurrent first users wait). The per-user root is asked
// of the system on every call. Every function may be called from any thread.

#include "state/path.h"
#include "utils/result.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace state {

namespace fs = std::filesystem;

fs::path app_root();
fs::path user_data_root();
fs::path data_dir();

// The Debian package's layout: the program in /usr/lib/clackwave/ (with its
// modules, page, assets and packs beside it), started as /usr/bin/clackwave,
// a link to it.
inline constexpr std::string_view PACKAGE_PROGRAM_DIR = "/usr/lib/clackwave";
inline constexpr std::string_view PACKAGE_LAUNCHER = "/usr/bin/clackwave";

// Installed-copy tests on an executable's path. The package's program,
// directly in /usr/lib/clackwave, is a system-wide install.
bool is_installed_with_uninstaller(const fs::path& executable);
bool is_system_install(const fs::path& executable);
bool is_package_install(const fs::path& executable);
// What the desktop starts to run this copy: /usr/bin/clackwave for the
// package, else the executable itself.
fs::path launch_program(const fs::path& executable);
std::optional<fs::path> macos_resources_dir(const fs::path& executable);
std::optional<fs::path> usr_prefix_of_exe(const fs::path& executable);

// Copies the top-level files of an old data folder into a new one, once:
// only while the new folder has no config.json; never overwrites.
void migrate_data_dir(const fs::path& old_dir, const fs::path& new_dir);

struct DirCandidate {
    std::string label;
    fs::path path;
};
// The first candidate (but the last) that is an existing folder, else the
// last one untested. Logs the choice.
fs::path first_existing_dir(std::string_view kind, const std::vector<DirCandidate>& candidates);

// Pack and resource folders.
std::optional<fs::path> appimage_prefix();
fs::path soundpacks_dir();
fs::path custom_soundpacks_dir();
fs::path assets_dir();
// "keyboard/<name>" and "mouse/<name>" for every folder in the built-in pack folder.
const std::vector<std::string>& builtin_pack_dirs();
bool is_builtin_pack_identifier(std::string_view pack_identifier);
// The pack's folder: built-in identifiers in the built-in folder, others in
// the custom folder when something is there, else the built-in folder. Only
// builds the path: callers check the identifier (and that the result stays
// inside its folder) before they read, serve or delete anything there.
std::string soundpack_dir(std::string_view pack_identifier);
std::string soundpack_config_path(std::string_view pack_identifier);
// Creates the built-in and custom pack folders with their keyboard and mouse
// folders; the first failure ends it.
utils::Result<void> create_soundpack_dirs();
fs::path resolve_asset_path(std::string_view relative_name);

// The pure rules behind the process-wide values, with the system's answers
// passed in, so they can be exercised with any layout.
struct Layout {
    std::optional<fs::path> executable;  // none when the system cannot say
    std::optional<fs::path> working_dir; // none when the system cannot say
};
fs::path compute_app_root(const Layout& layout);
// `user_root` is asked only for an installed copy.
fs::path compute_data_dir(const std::optional<fs::path>& executable, const fs::path& app_root,
    const std::function<fs::path()>& user_root);
struct UserFolders {
    std::optional<fs::path> home;
    std::optional<std::string> xdg_data_home;
};
fs::path compute_user_data_root(const UserFolders& folders, const fs::path& app_root);
// The candidate lists of the built-in pack folder and the assets folder.
std::vector<DirCandidate> soundpacks_dir_candidates(const std::optional<fs::path>& executable,
    const fs::path& app_root);
std::vector<DirCandidate> assets_dir_candidates(const std::optional<fs::path>& executable, const fs::path& app_root);
std::vector<std::string> list_builtin_pack_dirs(const fs::path& builtin_dir);
std::string soundpack_dir_in(std::string_view pack_identifier, const fs::path& builtin_dir, const fs::path& custom_dir);
utils::Result<void> create_soundpack_dirs_in(const fs::path& builtin_dir, const fs::path& custom_dir,
    bool create_builtin);
fs::path resolve_asset_path_in(std::string_view relative_name, const fs::path& assets_dir);

} // namespace state
