#include "state/soundpack_library/soundpack_cache.h"

#include "state/json_store.h"
#include "state/paths.h"
#include "state/soundpack_library/first_seen.h"
#include "state/soundpack_library/identifiers.h"
#include "utils/json/record_reader.h"
#include "utils/log.h"
#include "utils/text.h"

#include <fmt/format.h>

#include <set>

namespace state::soundpack_library {

namespace fs = std::filesystem;
using utils::json::Presence;
using utils::json::RecordReader;
using utils::json::Value;

namespace {

// Names of the entries of one pack folder that are valid text, in listing order.
std::vector<std::string> pack_names(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        return names;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        auto name = it->path().filename().string();
        if (utils::is_valid_utf8(name))
            names.push_back(std::move(name));
    }
    return names;
}

utils::Result<SoundpackCount> count_from_json(const Value& value)
{
    SoundpackCount count;
    RecordReader reader("struct SoundpackCount");
    reader.field("keyboard", Presence::Required, [&](const Value& v) -> utils::Result<void> {
        count.keyboard = TRY(utils::json::read_u64(v));
        return {};
    });
    reader.field("mouse", Presence::Required, [&](const Value& v) -> utils::Result<void> {
        count.mouse = TRY(utils::json::read_u64(v));
        return {};
    });
    TRY(reader.read(value));
    return count;
}

std::string bool_text(bool value)
{
    return value ? "true" : "false";
}

} // namespace

PackRoots PackRoots::current()
{
    return { state::soundpacks_dir(), state::custom_soundpacks_dir(), state::data_dir() / "soundpack_cache.json" };
}

Value cache_to_json(const SoundpackCache& cache)
{
    auto entries = Value::object();
    for (const auto& [id, metadata] : cache.soundpacks)
        entries.set(id, metadata_to_json(metadata));
    auto count = Value::object();
    count.set("keyboard", Value::from_u64(cache.count.keyboard));
    count.set("mouse", Value::from_u64(cache.count.mouse));
    auto out = Value::object();
    out.set("soundpacks", std::move(entries));
    out.set("last_scan", Value::from_u64(cache.last_scan));
    out.set("cache_version", Value::from_u64(cache.cache_version));
    out.set("count", std::move(count));
    return out;
}

utils::Result<SoundpackCache> cache_from_json(const Value& value)
{
    SoundpackCache cache;
    RecordReader reader("struct SoundpackCache");
    reader.field("soundpacks", Presence::Required, [&](const Value& v) -> utils::Result<void> {
        cache.soundpacks = TRY(
            (utils::json::read_map<std::map<std::string, SoundpackMetadata>>(v, metadata_from_json)));
        return {};
    });
    reader.field("last_scan", Presence::Required, [&](const Value& v) -> utils::Result<void> {
        cache.last_scan = TRY(utils::json::read_u64(v));
        return {};
    });
    reader.field("cache_version", Presence::Required, [&](const Value& v) -> utils::Result<void> {
        cache.cache_version = TRY(utils::json::read_u32(v));
        return {};
    });
    reader.field("count", Presence::Defaulted, [&](const Value& v) -> utils::Result<void> {
        cache.count = TRY(count_from_json(v));
        return {};
    });
    TRY(reader.read(value));
    return cache;
}

std::string SoundpackCache::path()
{
    return PackRoots::current().cache_file.string();
}

SoundpackCache SoundpackCache::load()
{
    return load(PackRoots::current());
}

SoundpackCache SoundpackCache::load(const PackRoots& roots)
{
    SoundpackCache cache;
    auto read = state::read(roots.cache_file, cache_from_json);
    if (read.is_ok()) {
        cache = read.release_value();
        utils::info("📦 Loaded soundpack metadata cache with {} entries", cache.soundpacks.size());
    } else {
        utils::warn("⚠️  Failed to load cache file: {}", read.error().message());
    }

    std::set<std::string> present;
    for (const auto& root : { roots.builtin, roots.custom })
        for (const char* kind : { "keyboard", "mouse" })
            for (const auto& name : pack_names(root / kind))
                present.insert(fmt::format("{}/{}", kind, name));
    bool stale = cache.soundpacks.empty() || cache.soundpacks.size() != present.size();
    for (const auto& id : present) {
        if (stale)
            break;
        stale = !cache.soundpacks.contains(id);
    }
    if (stale) {
        utils::info("🔄 Soundpack folders changed, refreshing the cache...");
        cache.scan(roots);
        cache.save(roots);
    }
    return cache;
}

void SoundpackCache::scan()
{
    scan(PackRoots::current());
}

void SoundpackCache::scan(const PackRoots& roots)
{
    utils::info("📂 Scanning soundpacks directories...");
    soundpacks.clear();
    utils::info("📂 Scanning built-in soundpacks in: {}", state::display(roots.builtin));
    scan_dir(roots.builtin.string(), "keyboard", SoundpackType::Keyboard, roots);
    scan_dir(roots.builtin.string(), "mouse", SoundpackType::Mouse, roots);
    utils::info("📂 Scanning custom soundpacks in: {}", state::display(roots.custom));
    scan_dir(roots.custom.string(), "keyboard", SoundpackType::Keyboard, roots);
    scan_dir(roots.custom.string(), "mouse", SoundpackType::Mouse, roots);
    count = {};
    for (const auto& [id, metadata] : soundpacks) {
        if (metadata.soundpack_type == SoundpackType::Mouse)
            ++count.mouse;
        else
            ++count.keyboard;
    }
    utils::info("📊 Updated count: {} keyboard, {} mouse soundpacks", count.keyboard, count.mouse);
    last_scan = unix_seconds_now();
    utils::info("📦 Loaded {} soundpacks metadata", soundpacks.size());
}

void SoundpackCache::scan_dir(const std::string& root, const std::string& kind_name, SoundpackType kind,
    const PackRoots& roots)
{
    auto folder = fs::path(root) / kind_name;
    auto folder_text = state::display(folder);
    std::error_code error;
    bool exists = fs::exists(folder, error);
    utils::info("📂 [CACHE DEBUG] Scanning {} soundpacks in: {}", kind_name, folder_text);
    utils::info("   Directory exists: {}", bool_text(exists));
    if (!exists) {
        utils::info("⚠️ [CACHE DEBUG] Directory does not exist: {}", folder_text);
        utils::info("   Expected at: {}", folder_text);
        if (folder.has_parent_path()) {
            utils::info("   Parent directory: {}", state::display(folder.parent_path()));
            utils::info("   Parent exists: {}", bool_text(fs::exists(folder.parent_path(), error)));
        }
        return;
    }
    utils::info("✅ Directory found, reading entries...");
    fs::directory_iterator it(folder, error);
    if (error) {
        utils::info("❌ [CACHE DEBUG] Failed to read directory: {}", folder_text);
        return;
    }
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        auto name = it->path().filename().string();
        if (!utils::is_valid_utf8(name))
            continue;
        auto id = fmt::format("{}/{}", kind_name, name);
        utils::info("🔍 [CACHE DEBUG] Processing soundpack: {}", id);
        auto pack_dir = state::soundpack_dir_in(id, roots.builtin, roots.custom);
        auto built = build_soundpack_metadata_in(id, pack_dir);
        if (built.is_ok()) {
            utils::info("✅ [CACHE DEBUG] Successfully loaded metadata for: {}", id);
            soundpacks.insert_or_assign(id, built.release_value());
            continue;
        }
        const auto& failure = built.error().message();
        utils::info("❌ [CACHE DEBUG] Failed to load {} metadata for {}: {}", kind_name, name, failure);
        SoundpackMetadata entry;
        entry.id = id;
        entry.name = fmt::format("Error: {}", name);
        entry.description = fmt::format("Failed to load: {}", failure);
        entry.version = "unknown";
        entry.tags = { "error" };
        entry.soundpack_type = kind;
        entry.folder_path = id;
        entry.validation_status = "error";
        entry.last_error = failure;
        soundpacks.insert_or_assign(id, std::move(entry));
    }
}

void SoundpackCache::save() const
{
    save(PackRoots::current());
}

void SoundpackCache::save(const PackRoots& roots) const
{
    if (roots.cache_file.has_parent_path()) {
        if (auto made = state::ensure_dir(roots.cache_file.parent_path()); made.is_error()) {
            utils::warn("⚠️  Failed to create cache directory: {}", made.error().message());
            return;
        }
    }
    // Replaced through a temp file, so a failed write leaves the old cache whole.
    if (auto written = state::write_atomic(cache_to_json(*this), roots.cache_file); written.is_error()) {
        utils::warn("⚠️  Failed to save metadata cache: {}", written.error().message());
        return;
    }
    utils::info("💾 Saved soundpack metadata cache with {} entries", soundpacks.size());
}

} // namespace state::soundpack_library
