// Deleting a pack the user added: only a folder of the custom pack folder,
// never a built-in pack and never a path an identifier walks out to.
#include "state/soundpack_library/soundpack_library.h"

#include "state/paths.h"
#include "utils/log.h"

#include <fmt/format.h>

#include <system_error>

namespace state::soundpack_library {

namespace fs = std::filesystem;

namespace {

// "keyboard/<name>" or "mouse/<name>" with one plain folder name.
bool is_custom_pack_shape(std::string_view id)
{
    auto slash = id.find('/');
    if (slash == std::string_view::npos)
        return false;
    auto kind = id.substr(0, slash);
    auto name = id.substr(slash + 1);
    if (kind != "keyboard" && kind != "mouse")
        return false;
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0')
            return false;
    return true;
}

} // namespace

utils::Result<void> delete_custom_soundpack_in(std::string_view id, const fs::path& custom_root)
{
    if (state::is_builtin_pack_identifier(id))
        return utils::Error("Built-in sound packs cannot be deleted.");
    if (!is_custom_pack_shape(id))
        return utils::Error(fmt::format("Soundpack directory not found: {}", id));
    auto folder = custom_root / fs::path(std::string(id));
    std::error_code error;
    auto status = fs::symlink_status(folder, error);
    if (error || !fs::exists(status))
        return utils::Error(fmt::format("Soundpack directory not found: {}", folder.string()));
    // A link is removed as a link: what it points at is not the user's pack folder.
    if (fs::is_symlink(status))
        fs::remove(folder, error);
    else
        fs::remove_all(folder, error);
    if (error)
        return utils::Error(fmt::format("Failed to delete soundpack directory: {}", error.message()));
    utils::info("🗑️ Successfully deleted soundpack: {}", id);
    return {};
}

utils::Result<void> delete_custom_soundpack(std::string_view id)
{
    return delete_custom_soundpack_in(id, state::custom_soundpacks_dir());
}

} // namespace state::soundpack_library
