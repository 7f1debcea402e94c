#include "state/paths.h"

#include "platform/folders.h"
#include "platform/process.h"
#include "utils/log.h"
#include "utils/text.h"

#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace state {

namespace {

std::string text(const fs::path& path)
{
    return display(path);
}

std::optional<fs::path> executable()
{
    auto path = platform::executable_path();
    if (path.is_error())
        return std::nullopt;
    return path.release_value();
}

std::optional<fs::path> working_dir()
{
    auto path = platform::working_dir();
    if (path.is_error())
        return std::nullopt;
    return path.release_value();
}

bool is_dir(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

bool is_file(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// Anything at the path, a dangling link included.
bool something_exists(const fs::path& path)
{
    std::error_code error;
    auto status = fs::symlink_status(path, error);
    return !error && status.type() != fs::file_type::not_found;
}

std::string file_name_text(const fs::path& path)
{
    return path.filename().string();
}

// The built-in packs, compared on the whole identifier.
constexpr std::array<std::string_view, 15> BUILTIN_PACKS = {
    "mouse/chat",
    "mouse/ping",
    "mouse/wooden",
    "mouse/vibrate",
    "keyboard/eg-oreo",
    "keyboard/eg-crystal-purple",
    "keyboard/cherrymx-red-abs",
    "keyboard/cherrymx-red-pbt",
    "keyboard/cherrymx-blue-abs",
    "keyboard/cherrymx-blue-pbt",
    "keyboard/cherrymx-black-abs",
    "keyboard/cherrymx-black-pbt",
    "keyboard/cherrymx-brown-abs",
    "keyboard/cherrymx-brown-pbt",
    "keyboard/topre-purple-hybrid-pbt",
};

// Pieces of a text split at every "/" and "\"; empty pieces kept.
std::vector<std::string_view> split_pieces(std::string_view text)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        auto end = text.find_first_of("/\\", start);
        pieces.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return pieces;
        start = end + 1;
    }
}

fs::path join_pieces(fs::path base, std::string_view identifier)
{
    for (auto piece : split_pieces(identifier))
        base /= std::string(piece);
    return base;
}

bool is_absolute_text(const std::optional<std::string>& value)
{
    return value && !value->empty() && value->front() == '/';
}

fs::path working_dir_or_dot(const Layout& layout)
{
    return layout.working_dir ? *layout.working_dir : fs::path(".");
}

// "<parent of bin>/share/clackwave/<kind>" of a system-wide install
// (/usr/bin, /usr/local/bin, <prefix>/usr/bin), where packages put their data.
std::optional<fs::path> system_share_dir(const std::optional<fs::path>& exe, std::string_view kind)
{
    if (!exe || !is_system_install(*exe))
        return std::nullopt;
    auto bin = exe->parent_path();
    if (bin.filename() != "bin")
        return std::nullopt;
    return bin.parent_path() / "share" / "clackwave" / std::string(kind);
}

std::vector<DirCandidate> candidates(const std::optional<fs::path>& exe, const fs::path& app_root,
    std::string_view kind, std::string_view appimage_subpath)
{
    std::vector<DirCandidate> list;
    std::optional<fs::path> prefix = exe ? usr_prefix_of_exe(*exe) : std::nullopt;
    if (prefix)
        list.push_back({ "AppImage", *prefix / std::string(appimage_subpath) });
    if (auto share = system_share_dir(exe, kind); share && (list.empty() || list.back().path != *share))
        list.push_back({ "system", *share });
    list.push_back({ "app root", app_root / std::string(kind) });
    return list;
}

} // namespace

fs::path compute_app_root(const Layout& layout)
{
    if (layout.executable && layout.executable->has_parent_path()) {
        auto exe_text = text(*layout.executable);
        if (exe_text.find("target\\dx\\") != std::string::npos || exe_text.find("target/dx/") != std::string::npos) {
            auto root = working_dir_or_dot(layout);
            utils::info("📂 App root (dev mode - from cwd): {}", text(root));
            return root;
        }
        if (auto resources = macos_resources_dir(*layout.executable)) {
            utils::info("📂 App root (macOS bundle): {}", text(*resources));
            return *resources;
        }
        auto root = layout.executable->parent_path();
        utils::info("📂 App root (from exe): {}", text(root));
        return root;
    }
    auto root = working_dir_or_dot(layout);
    utils::info("📂 App root (fallback - from cwd): {}", text(root));
    return root;
}

fs::path app_root()
{
    static const fs::path root = compute_app_root(Layout { executable(), working_dir() });
    return root;
}

fs::path compute_user_data_root(const UserFolders& folders, const fs::path& app_root)
{
    if (is_absolute_text(folders.xdg_data_home))
        return fs::path(*folders.xdg_data_home) / "Clackwave";
    if (folders.home)
        return *folders.home / ".local" / "share" / "Clackwave";
    return app_root / "data";
}

fs::path user_data_root()
{
    UserFolders folders { platform::home_dir(), platform::env("XDG_DATA_HOME") };
    // The app root is computed only when the system knows no folder of the user.
    if (!folders.home && !is_absolute_text(folders.xdg_data_home))
        return app_root() / "data";
    return compute_user_data_root(folders, fs::path());
}

bool is_installed_with_uninstaller(const fs::path& exe)
{
    if (!exe.has_parent_path())
        return false;
    return is_file(exe.parent_path() / "unins000.exe");
}

std::optional<fs::path> macos_resources_dir(const fs::path& exe)
{
    auto macos = exe.parent_path();
    if (macos.empty() || macos.filename() != "MacOS")
        return std::nullopt;
    auto contents = macos.parent_path();
    if (contents.filename() != "Contents")
        return std::nullopt;
    auto bundle = contents.parent_path().filename().string();
    if (!utils::is_valid_utf8(bundle) || bundle.size() < 4 || bundle.compare(bundle.size() - 4, 4, ".app") != 0)
        return std::nullopt;
    return contents / "Resources";
}

std::optional<fs::path> usr_prefix_of_exe(const fs::path& exe)
{
    auto bin = exe.parent_path();
    if (bin.empty() || bin.filename() != "bin")
        return std::nullopt;
    auto usr = bin.parent_path();
    if (usr.filename() != "usr")
        return std::nullopt;
    auto prefix = usr.parent_path();
    // The folder above usr must have a name of its own, not be the root.
    if (prefix.empty() || prefix == prefix.root_path() || !prefix.has_filename() || !is_dir(prefix))
        return std::nullopt;
    return prefix;
}

bool is_system_install(const fs::path& exe)
{
    if (macos_resources_dir(exe) || usr_prefix_of_exe(exe) || is_package_install(exe))
        return true;
    if (!exe.has_parent_path())
        return false;
    auto parent = exe.parent_path().string();
    if (!utils::is_valid_utf8(parent))
        return false;
    return parent == "/usr/local/bin" || parent == "/usr/bin";
}

bool is_package_install(const fs::path& exe)
{
    return exe.has_parent_path() && exe.parent_path() == fs::path(PACKAGE_PROGRAM_DIR);
}

fs::path launch_program(const fs::path& exe)
{
    return is_package_install(exe) ? fs::path(PACKAGE_LAUNCHER) : exe;
}

void migrate_data_dir(const fs::path& old_dir, const fs::path& new_dir)
{
    if (!is_file(old_dir / "config.json"))
        return;
    if (something_exists(new_dir / "config.json"))
        return;
    std::error_code error;
    fs::create_directories(new_dir, error);
    if (error)
        return;
    fs::directory_iterator entries(old_dir, error);
    if (error) {
        utils::warn("⚠️  Could not read the previous data directory {}: {}", text(old_dir), error.message());
        return;
    }
    std::size_t copied = 0;
    for (auto it = entries; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        const auto& source = it->path();
        if (!is_file(source))
            continue;
        auto target = new_dir / source.filename();
        if (something_exists(target))
            continue;
        std::error_code copy_error;
        fs::copy_file(source, target, fs::copy_options::none, copy_error);
        if (copy_error) {
            utils::warn("⚠️  Could not migrate {}: {}", utils::lossy_utf8(file_name_text(source)), copy_error.message());
            continue;
        }
        ++copied;
    }
    if (copied > 0)
        utils::info("📦 Migrated {} settings file(s) from {} to {}", copied, text(old_dir), text(new_dir));
}

fs::path compute_data_dir(const std::optional<fs::path>& exe, const fs::path& app_root,
    const std::function<fs::path()>& user_root)
{
    if (!exe)
        return app_root / "data";
    if (is_system_install(*exe) || is_installed_with_uninstaller(*exe)) {
        auto dir = user_root() / "data";
        migrate_data_dir(app_root / "data", dir);
        return dir;
    }
    return app_root / "data";
}

fs::path data_dir()
{
    static const fs::path dir = compute_data_dir(executable(), app_root(), [] { return user_data_root(); });
    return dir;
}

fs::path first_existing_dir(std::string_view kind, const std::vector<DirCandidate>& candidates)
{
    if (candidates.empty()) {
        std::fprintf(stderr, "first_existing_dir needs at least one candidate for %.*s\n", int(kind.size()),
            kind.data());
        std::abort();
    }
    for (std::size_t i = 0; i + 1 < candidates.size(); ++i) {
        if (is_dir(candidates[i].path)) {
            utils::info("📂 Using {} {} directory: {}", candidates[i].label, kind, text(candidates[i].path));
            return candidates[i].path;
        }
    }
    const auto& last = candidates.back();
    utils::info("📂 Using {} {} directory: {}", last.label, kind, text(last.path));
    return last.path;
}

std::optional<fs::path> appimage_prefix()
{
    static const std::optional<fs::path> prefix = []() -> std::optional<fs::path> {
        auto exe = executable();
        return exe ? usr_prefix_of_exe(*exe) : std::nullopt;
    }();
    return prefix;
}

std::vector<DirCandidate> soundpacks_dir_candidates(const std::optional<fs::path>& exe, const fs::path& app_root)
{
    return candidates(exe, app_root, "soundpacks", "usr/share/clackwave/soundpacks");
}

std::vector<DirCandidate> assets_dir_candidates(const std::optional<fs::path>& exe, const fs::path& app_root)
{
    return candidates(exe, app_root, "assets", "usr/lib/clackwave/assets");
}

fs::path soundpacks_dir()
{
    static const fs::path dir = first_existing_dir("soundpacks", soundpacks_dir_candidates(executable(), app_root()));
    return dir;
}

fs::path custom_soundpacks_dir()
{
    return user_data_root() / "soundpacks";
}

fs::path assets_dir()
{
    static const fs::path dir = first_existing_dir("assets", assets_dir_candidates(executable(), app_root()));
    return dir;
}

std::vector<std::string> list_builtin_pack_dirs(const fs::path& builtin_dir)
{
    std::vector<std::string> list;
    for (std::string_view kind : { "keyboard", "mouse" }) {
        std::error_code error;
        fs::directory_iterator entries(builtin_dir / std::string(kind), error);
        if (error)
            continue;
        for (auto it = entries; it != fs::directory_iterator(); it.increment(error)) {
            if (error)
                break;
            if (!is_dir(it->path()))
                continue;
            list.push_back(fmt::format("{}/{}", kind, utils::lossy_utf8(file_name_text(it->path()))));
        }
    }
    return list;
}

const std::vector<std::string>& builtin_pack_dirs()
{
    static const std::vector<std::string> list = list_builtin_pack_dirs(soundpacks_dir());
    return list;
}

bool is_builtin_pack_identifier(std::string_view pack_identifier)
{
    for (auto builtin : BUILTIN_PACKS) {
        if (builtin == pack_identifier)
            return true;
    }
    return false;
}

std::string soundpack_dir_in(std::string_view pack_identifier, const fs::path& builtin_dir, const fs::path& custom_dir)
{
    if (is_builtin_pack_identifier(pack_identifier))
        return text(join_pieces(builtin_dir, pack_identifier));
    auto custom = join_pieces(custom_dir, pack_identifier);
    if (something_exists(custom))
        return text(custom);
    return text(join_pieces(builtin_dir, pack_identifier));
}

std::string soundpack_dir(std::string_view pack_identifier)
{
    return soundpack_dir_in(pack_identifier, soundpacks_dir(), custom_soundpacks_dir());
}

std::string soundpack_config_path(std::string_view pack_identifier)
{
    return text(fs::path(soundpack_dir(pack_identifier)) / "config.json");
}

utils::Result<void> create_soundpack_dirs_in(const fs::path& builtin_dir, const fs::path& custom_dir,
    bool create_builtin)
{
    struct Step {
        fs::path folder;
        const char* line;
        bool builtin;
    };
    const Step steps[] = {
        { builtin_dir, "📁 Created built-in soundpacks directory: {}", true },
        { builtin_dir / "keyboard", "⌨️ Created built-in keyboard soundpacks directory: {}", true },
        { builtin_dir / "mouse", "🖱️ Created built-in mouse soundpacks directory: {}", true },
        { custom_dir, "📁 Created custom soundpacks directory: {}", false },
        { custom_dir / "keyboard", "⌨️ Created custom keyboard soundpacks directory: {}", false },
        { custom_dir / "mouse", "🖱️ Created custom mouse soundpacks directory: {}", false },
    };
    for (const auto& step : steps) {
        if ((step.builtin && !create_builtin) || something_exists(step.folder))
            continue;
        std::error_code error;
        fs::create_directories(step.folder, error);
        if (error)
            return utils::Error(fmt::format("{}: {}", text(step.folder), error.message()));
        utils::debug(fmt::runtime(step.line), text(step.folder));
    }
    return utils::ok();
}

utils::Result<void> create_soundpack_dirs()
{
    // A system-wide install's built-in packs belong to its package, in a
    // folder we may not write; only the per-user folders are ours to make.
    auto exe = executable();
    bool create_builtin = !(exe && is_system_install(*exe));
    return create_soundpack_dirs_in(soundpacks_dir(), custom_soundpacks_dir(), create_builtin);
}

fs::path resolve_asset_path_in(std::string_view name, const fs::path& assets_dir)
{
    while (!name.empty() && (name.front() == '/' || name.front() == '\\'))
        name.remove_prefix(1);
    if (name.size() >= 7 && name.substr(0, 7) == "assets/")
        name.remove_prefix(7);
    fs::path path = assets_dir;
    for (auto piece : split_pieces(name)) {
        if (!piece.empty())
            path /= std::string(piece);
    }
    return path;
}

fs::path resolve_asset_path(std::string_view relative_name)
{
    return resolve_asset_path_in(relative_name, assets_dir());
}

} // namespace state
