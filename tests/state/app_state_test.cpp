#include "state/app.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace fs = std::filesystem;
using namespace state;
using state::AppConfig;

namespace {

const char* PACK_CONFIG = R"({"id": "x", "name": "X Pack", "author": "me", "version": "1", "tags": [],
    "soundpack_type": "Keyboard", "audio_file": "s.wav", "config_version": "2", "definition_method": "single",
    "definitions": {"KeyA": {"timing": [[0, 10]]}}})";

struct Packs {
    test::TempDir dir;
    PackRoots roots { dir / "builtin", dir / "custom", dir / "data/soundpack_cache.json" };

    void add(const std::string& id) { test::write_file(roots.custom / id / "config.json", PACK_CONFIG); }
};

SoundpackCache cache_of(std::initializer_list<const char*> folder_paths)
{
    SoundpackCache cache;
    int n = 0;
    for (auto path : folder_paths) {
        state::soundpack_library::SoundpackMetadata metadata;
        metadata.folder_path = path;
        cache.soundpacks["entry" + std::to_string(n++)] = metadata;
    }
    return cache;
}

} // namespace

TEST(AppState, PackIdsComeFromTheEntriesFolderPaths)
{
    auto ids = cached_pack_ids(cache_of({ "keyboard/a", "", "mouse/b" }));
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string> { "keyboard/a", "mouse/b" }));
    EXPECT_TRUE(cached_pack_ids(SoundpackCache {}).empty());
}

TEST(AppState, FirstSeenTimes)
{
    auto at = [](std::uint64_t t) { return [t] { return t; }; };
    AppConfig config;
    config.soundpack_added_at.clear();
    config.soundpacks_seen = { "keyboard/b" };

    // First start: every pack gets one common time and is counted as seen.
    record_first_seen({ "keyboard/a", "keyboard/b" }, at(100))(config);
    EXPECT_EQ(config.soundpack_added_at.at("keyboard/a"), 100u);
    EXPECT_EQ(config.soundpack_added_at.at("keyboard/b"), 100u);
    EXPECT_EQ(config.soundpacks_seen, (std::vector<std::string> { "keyboard/b", "keyboard/a" }));

    // Later: only a new pack gets its own time, and the seen list stays.
    record_first_seen({ "keyboard/a", "mouse/c" }, at(200))(config);
    EXPECT_EQ(config.soundpack_added_at.at("keyboard/a"), 100u);
    EXPECT_EQ(config.soundpack_added_at.at("mouse/c"), 200u);
    EXPECT_EQ(config.soundpacks_seen.size(), 2u);

    // Nothing new: the record stays equal, so the settings are not saved.
    AppConfig before = config;
    record_first_seen({ "keyboard/a", "mouse/c" }, at(300))(config);
    EXPECT_TRUE(config.eq(before));
}

TEST(AppState, ReconciliationSavesOnlyRealChanges)
{
    test::TempDir dir;
    std::atomic<std::uint64_t> generation { 0 };
    std::vector<std::string> notices;
    state::ConfigStore store(state::ConfigFile(dir.path(), nullptr), generation,
        [&](std::string message) { notices.push_back(message); });
    auto saved_before = generation.load();
    EXPECT_TRUE(store.update(record_first_seen({ "keyboard/a" })));
    EXPECT_EQ(generation.load(), saved_before + 1);
    auto text = test::read_file(dir / "config.json");
    EXPECT_NE(text.find("\"keyboard/a\""), std::string::npos);
    EXPECT_FALSE(store.update(record_first_seen({ "keyboard/a" })));
    EXPECT_EQ(generation.load(), saved_before + 1);
    EXPECT_TRUE(notices.empty());
}

TEST(AppState, SnapshotsKeepTheirCacheAcrossARefresh)
{
    Packs packs;
    packs.add("keyboard/one");
    auto state = AppState::init(packs.roots);
    ASSERT_TRUE(state.soundpack_cache);
    EXPECT_EQ(state.soundpack_cache->soundpacks.size(), 1u);

    AppState snapshot = state; // shares the handle
    EXPECT_EQ(snapshot.soundpack_cache.get(), state.soundpack_cache.get());
    auto first_refresh = state.last_refresh;

    packs.add("keyboard/two");
    state.refresh_soundpack_cache(packs.roots);
    EXPECT_EQ(state.soundpack_cache->soundpacks.size(), 2u);
    EXPECT_EQ(snapshot.soundpack_cache->soundpacks.size(), 1u);
    EXPECT_GE(state.last_refresh, first_refresh);
    EXPECT_TRUE(fs::exists(packs.roots.cache_file));
}

TEST(AppState, RefreshWithoutAPublishedStateOnlyRaisesTheCounter)
{
    auto before = REFRESH_COUNTER.load();
    trigger_cache_refresh();
    EXPECT_EQ(REFRESH_COUNTER.load(), before + 1);
    bump_refresh_counter();
    EXPECT_EQ(REFRESH_COUNTER.load(), before + 2);
}
