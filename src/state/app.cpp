#include "state/app.h"

#include "state/soundpack_library/first_seen.h"
#include "utils/change_signal.h"
#include "utils/log.h"

#include <mutex>

namespace state {

std::atomic<std::uint32_t> REFRESH_COUNTER { 0 };

namespace {

struct Published {
    std::mutex lock;
    AppState state;
};

// Set once, then kept for the life of the process.
std::atomic<Published*> APP_STATE { nullptr };

} // namespace

AppState AppState::init(const PackRoots& roots)
{
    utils::debug("🌍 Initializing global AppState...");
    return AppState { std::make_shared<const SoundpackCache>(SoundpackCache::load(roots)),
        std::chrono::steady_clock::now() };
}

AppState AppState::init()
{
    return init(PackRoots::current());
}

void AppState::refresh_soundpack_cache(const PackRoots& roots)
{
    utils::debug("🔄 Refreshing soundpack cache...");
    auto cache = SoundpackCache::load(roots);
    cache.scan(roots);
    cache.save(roots);
    soundpack_cache = std::make_shared<const SoundpackCache>(std::move(cache));
    last_refresh = std::chrono::steady_clock::now();
}

void AppState::refresh_soundpack_cache()
{
    refresh_soundpack_cache(PackRoots::current());
}

std::vector<std::string> cached_pack_ids(const SoundpackCache& cache)
{
    std::vector<std::string> ids;
    for (const auto& [key, metadata] : cache.soundpacks) {
        if (!metadata.folder_path.empty())
            ids.push_back(metadata.folder_path);
    }
    return ids;
}

ConfigChange record_first_seen(std::vector<std::string> pack_ids, std::function<std::uint64_t()> now_seconds)
{
    return [ids = std::move(pack_ids), now_seconds](AppConfig& c) {
        std::uint64_t now = now_seconds ? now_seconds() : state::soundpack_library::unix_seconds_now();
        if (c.soundpack_added_at.empty()) {
            state::soundpack_library::record_new_soundpacks_at(c.soundpack_added_at, c.soundpacks_seen, ids, now);
            return;
        }
        for (const auto& id : ids)
            state::soundpack_library::record_soundpack_added_at(c.soundpack_added_at, id, now);
    };
}

void init_app_state()
{
    if (APP_STATE.load(std::memory_order_acquire))
        return;
    utils::info("📝 Initializing global app state (mutex)...");
    auto published = std::make_unique<Published>();
    published->state = AppState::init();
    auto ids = cached_pack_ids(*published->state.soundpack_cache);
    // Saves, logs a failed save with its notice and raises the settings'
    // change counter only when the record changed.
    if (!ids.empty())
        (void)update_config(record_first_seen(std::move(ids)));
    Published* none = nullptr;
    if (APP_STATE.compare_exchange_strong(none, published.get(), std::memory_order_acq_rel))
        (void)published.release();
}

AppState snapshot_soundpacks()
{
    (void)REFRESH_COUNTER.load();
    Published* published = APP_STATE.load(std::memory_order_acquire);
    if (!published)
        return AppState::init();
    std::lock_guard lock(published->lock);
    return published->state;
}

void trigger_cache_refresh()
{
    if (Published* published = APP_STATE.load(std::memory_order_acquire)) {
        std::lock_guard lock(published->lock);
        utils::info("🔄 Triggering cache refresh...");
        published->state.refresh_soundpack_cache();
    }
    REFRESH_COUNTER.fetch_add(1);
    utils::notify();
}

void bump_refresh_counter()
{
    REFRESH_COUNTER.fetch_add(1);
    utils::notify();
}

} // namespace state
