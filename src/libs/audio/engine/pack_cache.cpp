#include "libs/audio/engine/pack_cache.h"

#include "libs/audio/engine/pack_loader.h"
#include "platform/file.h"
#include "utils/log.h"

#include <fmt/format.h>

#include <chrono>

namespace libs::audio::engine {

namespace fs = std::filesystem;
using state::soundpack_library::PackRoots;
using state::soundpack_library::SoundpackCache;
using state::soundpack_library::SoundpackMetadata;

namespace {

std::uint64_t unix_now()
{
    auto const seconds
        = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

std::optional<std::string> relative_to(fs::path const& folder, fs::path const& root)
{
    if (root.empty())
        return std::nullopt;
    auto f = folder.begin();
    for (auto const& part : root.lexically_normal()) {
        if (part.empty())
            continue; // a trailing separator
        if (f == folder.end() || *f != part)
            return std::nullopt;
        ++f;
    }
    std::string relative;
    for (; f != folder.end(); ++f) {
        if (f->empty())
            continue;
        if (!relative.empty())
            relative += '/';
        relative += f->string();
    }
    if (relative.empty())
        return std::nullopt;
    for (auto& c : relative)
        if (c == '\\')
            c = '/';
    return relative;
}

} // namespace

std::string relative_pack_folder(std::string const& folder_text, PackRoots const& roots)
{
    fs::path const folder = fs::path(folder_text).lexically_normal();
    for (auto const* root : { &roots.builtin, &roots.custom })
        if (auto relative = relative_to(folder, *root))
            return *relative;
    std::vector<std::string> parts;
    for (auto const& part : folder)
        if (!part.empty() && part != "/")
            parts.push_back(part.string());
    if (parts.empty())
        return "unknown";
    if (parts.size() == 1)
        return parts.back();
    return parts[parts.size() - 2] + "/" + parts.back();
}

void build_pack_metadata(std::string const& folder, state::soundpack_library::SoundPack const& pack,
    std::string const& id, PackRoots const& roots)
{
    auto cache = SoundpackCache::load(roots);
    std::string const relative = relative_pack_folder(folder, roots);
    SoundpackMetadata entry;
    entry.id = relative;
    entry.name = pack.name;
    entry.version = pack.version.value_or("1.0");
    entry.tags = pack.tags.value_or(std::vector<std::string> {});
    entry.folder_path = relative;
    entry.validation_status = "valid";
    entry.author = pack.author;
    entry.description = pack.description;
    entry.icon = "";
    if (pack.icon) {
        if (platform::file_status(fmt::format("{}/{}", folder, *pack.icon)))
            entry.icon = fmt::format("/soundpack-images/{}/{}", relative, *pack.icon);
    }
    entry.config_version = pack.config_version_num;
    auto folder_status = platform::file_status(folder);
    entry.last_modified = folder_status && folder_status->modified_seconds > 0
        ? static_cast<std::uint64_t>(folder_status->modified_seconds)
        : 0;
    entry.last_accessed = unix_now();
    entry.soundpack_type = kind_of_identifier(id);
    entry.is_valid_v2 = true;
    entry.can_be_converted = false;
    cache.soundpacks[entry.id] = std::move(entry);
    cache.save(roots);
}

void record_pack_load_error(std::string const& id, std::string const& error, PackRoots const& roots)
{
    utils::info("📝 Capturing loading error for {}: {}", id, error);
    auto cache = SoundpackCache::load(roots);
    if (auto found = cache.soundpacks.find(id); found != cache.soundpacks.end()) {
        found->second.last_error = error;
        found->second.validation_status = "loading_error";
    } else {
        SoundpackMetadata entry;
        entry.id = id;
        entry.name = fmt::format("Error: {}", id);
        entry.version = "unknown";
        entry.tags = { "error" };
        entry.folder_path = id;
        entry.validation_status = "loading_error";
        entry.description = fmt::format("Loading failed: {}", error);
        entry.last_error = error;
        entry.last_accessed = unix_now();
        entry.soundpack_type = kind_of_identifier(id);
        cache.soundpacks[id] = std::move(entry);
    }
    cache.save(roots);
    utils::info("💾 Updated cache with error information for {}", id);
}

} // namespace libs::audio::engine
