// The one-time import of the previous generation's packs, and the start-up
// re-conversion of custom keyboard packs an older converter made.

#include "state/soundpack_library/soundpack_library.h"

#include "platform/file.h"
#include "platform/folders.h"
#include "state/config.h"
#include "state/config_converter.h"
#include "state/paths.h"
#include "state/soundpack_library/pack_files.h"
#include "state/soundpack_library/soundpack_cache.h"
#include "utils/log.h"
#include "utils/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

namespace state::soundpack_library {

namespace fs = std::filesystem;

namespace {

utils::Result<void> copy_tree(const fs::path& source, const fs::path& destination, bool skip_config,
    std::set<fs::path>& visited)
{
    std::error_code error;
    // A linked folder that leads back into the tree would never end.
    auto canonical = fs::canonical(source, error);
    if (!error && !visited.insert(canonical).second)
        return {};
    fs::directory_iterator it(source, error);
    if (error)
        return utils::Error(fmt::format("Failed to read {}: {}", state::display(source), error.message()));
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            return utils::Error(fmt::format("Failed to read {}: {}", state::display(source), error.message()));
        auto name = it->path().filename();
        auto target = destination / name;
        std::error_code kind_error;
        if (fs::is_directory(it->path(), kind_error)) {
            fs::create_directories(target, error);
            if (error)
                return utils::Error(fmt::format("Failed to create {}: {}", state::display(target), error.message()));
            TRY(copy_tree(it->path(), target, false, visited));
            continue;
        }
        if (skip_config && name == "config.json")
            continue;
        fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, error);
        if (error)
            return utils::Error(fmt::format("Failed to copy {}: {}", state::display(it->path()), error.message()));
    }
    return {};
}

bool has_zip_extension(const fs::path& path)
{
    auto extension = path.extension().string();
    return utils::to_lower(extension) == ".zip";
}

std::optional<fs::path> roaming_data_dir()
{
    if (auto xdg = platform::env("XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute())
        return fs::path(*xdg);
    if (auto home = platform::home_dir())
        return *home / ".local/share";
    return std::nullopt;
}

} // namespace

utils::Result<void> copy_dir_recursive(const fs::path& source, const fs::path& destination, bool skip_top_level_config)
{
    std::set<fs::path> visited;
    return copy_tree(source, destination, skip_top_level_config, visited);
}

utils::Result<InstalledPack> import_soundpack_folder(const fs::path& source, PackKindHint hint, const fs::path& root)
{
    auto text = read_text(source / "config.json");
    if (text.is_error())
        return utils::Error(fmt::format("Failed to read config.json: {}", text.error().message()));
    auto parsed = utils::json::parse(text.value());
    if (parsed.is_error())
        return utils::Error(fmt::format("Failed to parse config.json: {}", parsed.error().message()));
    auto config = parsed.release_value();

    auto pack = TRY(create_pack_folder(config, hint, root));
    const auto& target = pack.target;
    auto filled = [&]() -> utils::Result<void> {
        TRY(copy_dir_recursive(source, target, true));
        return write_pack_config(target, config);
    }();
    if (filled.is_error()) {
        remove_all_quietly(target);
        return filled.release_error();
    }
    return InstalledPack { pack.name, pack.pack_id, pack.identifier };
}

std::vector<std::string> import_legacy_soundpacks_from(const std::vector<LegacySource>& sources, const fs::path& root)
{
    std::vector<std::string> imported;
    for (const auto& source : sources) {
        std::error_code error;
        if (!fs::is_directory(source.folder, error) || path_exists(source.marker))
            continue;
        std::vector<fs::path> entries;
        for (fs::directory_iterator it(source.folder, error); !error && it != fs::directory_iterator();
             it.increment(error))
            entries.push_back(it->path());
        std::sort(entries.begin(), entries.end());
        for (const auto& entry : entries) {
            std::error_code kind_error;
            utils::Result<InstalledPack> result = utils::Error("");
            if (fs::is_directory(entry, kind_error) && path_exists(entry / "config.json"))
                result = import_soundpack_folder(entry, PackKindHint::Keyboard, root);
            else if (fs::is_regular_file(entry, kind_error) && has_zip_extension(entry))
                result = extract_soundpack_zip(entry, PackKindHint::Keyboard, root);
            else
                continue;
            if (result.is_error()) {
                utils::warn("⚠️  Could not bring over {} from Clackwave 2: {}", state::display(entry),
                    result.error().message());
                continue;
            }
            imported.push_back(result->pack_id);
        }
        auto marker = platform::open_file(source.marker,
            { .access = platform::Access::Write, .create = true, .no_follow = true, .permissions = 0644 });
        if (marker.is_error())
            utils::warn("⚠️  Could not record the Clackwave 2 pack import: {}", std::strerror(marker.error().code()));
    }
    return imported;
}

void import_legacy_soundpacks()
{
    std::vector<LegacySource> sources;
    auto data = state::data_dir();
    if (auto roaming = roaming_data_dir())
        sources.push_back({ *roaming / "Clackwave" / "custom", data / "clackwave2-packs-imported" });
    if (auto home = platform::home_dir())
        sources.push_back({ *home / "clackwave_custom", data / "clackwave2-home-packs-imported" });
    auto imported = import_legacy_soundpacks_from(sources, state::custom_soundpacks_dir());
    if (imported.empty())
        return;
    utils::info("📦 Brought over {} sound pack(s) from Clackwave 2", imported.size());
    state::mark_packs_added(imported);
    auto cache = SoundpackCache::load();
    cache.scan();
    cache.save();
}

void reconvert_keyboard_packs_in(const fs::path& keyboard_folder)
{
    std::error_code error;
    fs::directory_iterator it(keyboard_folder, error);
    if (error)
        return;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            return;
        auto entry = state::display(it->path());
        auto result = state::convert_pack_config_file((it->path() / "config.json").string());
        if (result.is_error())
            utils::warn("⚠️  Could not convert {} again: {}", entry, result.error().message());
        else if (result.value())
            utils::info("🔧 Converted {} again with the fixed key codes", entry);
    }
}

void reconvert_custom_keyboard_packs()
{
    reconvert_keyboard_packs_in(state::custom_soundpacks_dir() / "keyboard");
}

} // namespace state::soundpack_library
