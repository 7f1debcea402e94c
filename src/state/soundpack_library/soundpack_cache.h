#pragma once
// The pack cache, soundpack_cache.json in the data folder: one entry per
// installed pack so the interface can list packs without opening them.
// Plain value held by whoever loaded it; the file is the only shared copy
// (two copies saved one after the other: the later wins). No lock; any thread.

#include "state/soundpack_library/metadata.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace state::soundpack_library {

// Where packs and the cache live; current() asks the paths module.
struct PackRoots {
    std::filesystem::path builtin;
    std::filesystem::path custom;
    std::filesystem::path cache_file;

    static PackRoots current();
};

struct SoundpackCount {
    uint64_t keyboard = 0;
    uint64_t mouse = 0;
};

struct SoundpackCache {
    std::map<std::string, SoundpackMetadata> soundpacks;
    uint64_t last_scan = 0;
    uint32_t cache_version = 4;
    SoundpackCount count;

    static std::string path();
    // Never fails: a missing or damaged file gives a fresh cache; rescans and
    // saves when the pack folders' names changed.
    static SoundpackCache load();
    static SoundpackCache load(const PackRoots& roots);
    // Rebuilds every entry, the counts and last_scan.
    void scan();
    void scan(const PackRoots& roots);
    void scan_dir(const std::string& root, const std::string& kind_name, SoundpackType kind, const PackRoots& roots);
    // Writes the file; a failure is logged, not returned.
    void save() const;
    void save(const PackRoots& roots) const;
};

utils::json::Value cache_to_json(const SoundpackCache& cache);
utils::Result<SoundpackCache> cache_from_json(const utils::json::Value& value);

} // namespace state::soundpack_library
