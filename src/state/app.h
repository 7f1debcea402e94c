#pragma once
// The windowed application's shared app state: a read-only copy of the
// sound-pack metadata cache and when it was last loaded. Readers take a
// snapshot (a reference-counted handle, never a copy of the cache); a refresh
// replaces the handle as a whole, so older snapshots keep their copy.
//
// The refresh counter tells the interface that what snapshots show changed;
// the bridge pushes it. init_app_state runs on the main thread at start-up;
// the rest on the interface thread or any other. The app-state lock and the
// settings lock are never held together.

#include "state/config.h"
#include "state/soundpack_library/soundpack_cache.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace state {

using state::soundpack_library::PackRoots;
using state::soundpack_library::SoundpackCache;

struct AppState {
    std::shared_ptr<const SoundpackCache> soundpack_cache;
    std::chrono::steady_clock::time_point last_refresh;

    // A freshly loaded cache; does not publish it.
    static AppState init();
    static AppState init(const PackRoots& roots);
    // Reloads, rescans and saves the cache.
    void refresh_soundpack_cache();
    void refresh_soundpack_cache(const PackRoots& roots);
};

// Raised by one after every cache refresh and every new update offer.
extern std::atomic<std::uint32_t> REFRESH_COUNTER;

// Creates and publishes the app state once, and records in the settings
// when each cached pack was first seen.
void init_app_state();
// A copy of the published state, or a fresh load when there is none.
AppState snapshot_soundpacks();
// Refreshes the published cache (if any) and raises the refresh counter.
void trigger_cache_refresh();
// Raises the refresh counter after new update information was stored.
void bump_refresh_counter();

// The pack ids of a cache's entries (their folder_path), empty ones skipped.
std::vector<std::string> cached_pack_ids(const SoundpackCache& cache);
// The settings change that records the first-seen times of these ids: all
// at one time and listed as seen when nothing was recorded yet, otherwise
// only the ids without a time, which are not added to the seen list.
ConfigChange record_first_seen(std::vector<std::string> pack_ids, std::function<std::uint64_t()> now_seconds = {});

} // namespace state
