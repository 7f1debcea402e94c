// The pack cache file: any bytes as soundpack_cache.json beside a built-in
// and a custom pack. Loading keeps an entry for exactly the packs present,
// loads the same again from what it left, and the engine's record of a
// failed load works on whatever the file held.

#include "libs/audio/engine/pack_cache.h"
#include "fuzz_support.h"
#include "state/soundpack_library/soundpack_cache.h"
#include "utils/json/json.h"

#include <set>

using namespace state::soundpack_library;

namespace {

std::string without_scan_time(SoundpackCache cache)
{
    cache.last_scan = 0;
    return utils::json::to_pretty_string(cache_to_json(cache));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto work = fuzz::fresh_folder("cache");
    PackRoots roots { work / "builtin", work / "custom", work / "data" / "soundpack_cache.json" };
    test::write_file(roots.builtin / "keyboard" / "a" / "config.json",
        R"({"name": "A", "audio_file": "sound.wav", "definitions": {"KeyA": {"timing": [[0, 10]]}}})");
    test::write_file(roots.custom / "mouse" / "b" / "config.json", R"({"name": "B", "defines": {"1": [0, 10]}})");
    test::write_file(roots.cache_file, fuzz::text_of(data, size));

    if (auto parsed = utils::json::parse(fuzz::text_of(data, size)); parsed.is_ok())
        if (auto cache = cache_from_json(*parsed); cache.is_ok()) {
            auto again = cache_from_json(cache_to_json(*cache));
            fuzz::check(again.is_ok() && without_scan_time(*again) == without_scan_time(*cache),
                "a read cache writes out and reads back the same");
        }

    auto cache = SoundpackCache::load(roots);
    std::set<std::string> ids;
    for (auto const& [id, entry] : cache.soundpacks)
        ids.insert(id);
    fuzz::check(ids == std::set<std::string> { "keyboard/a", "mouse/b" },
        "the cache has an entry for each pack present");
    fuzz::check(without_scan_time(SoundpackCache::load(roots)) == without_scan_time(cache),
        "a loaded cache loads again the same");

    test::write_file(roots.cache_file, fuzz::text_of(data, size));
    libs::audio::engine::record_pack_load_error("keyboard/a", "Failed to read config", roots);
    auto after = SoundpackCache::load(roots);
    fuzz::check(after.soundpacks.contains("keyboard/a"), "a failed load keeps the pack's entry");
    return 0;
}
