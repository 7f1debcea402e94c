#include "libs/audio/engine/pack_cache.h"

#include "media/wav_fixture.h"
#include "utils/json/json.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace libs::audio::engine;
using namespace state::soundpack_library;

namespace {

struct Layout {
    test::TempDir dir;
    PackRoots roots { dir / "builtin", dir / "custom", dir / "data/soundpack_cache.json" };

    Layout()
    {
        for (auto const& root : { roots.builtin, roots.custom })
            for (char const* kind : { "keyboard", "mouse" })
                std::filesystem::create_directories(root / kind);
    }
};

SoundPack pack_named(std::string name)
{
    SoundPack pack;
    pack.name = std::move(name);
    pack.icon = "cover.png";
    pack.tags = std::vector<std::string> { "quiet" };
    return pack;
}

} // namespace

TEST(PackCache, RelativeFolderUnderEitherRootOrItsLastTwoParts)
{
    Layout layout;
    struct Case {
        std::string folder, expected;
    };
    for (auto const& c : std::vector<Case> {
             { (layout.roots.custom / "mouse/clicky").string(), "mouse/clicky" },
             { (layout.roots.builtin / "keyboard/eg-oreo").string(), "keyboard/eg-oreo" },
             { "/elsewhere/packs/keyboard/odd", "keyboard/odd" },
             { "/", "unknown" },
         }) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(relative_pack_folder(c.folder, layout.roots), c.expected);
    }
}

TEST(PackCache, LoadedPackGetsAFreshEntryAndAFailureIsRecorded)
{
    Layout layout;
    auto const folder = layout.roots.custom / "mouse/clicky";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "config.json") << "{}";
    build_pack_metadata(folder.string(), pack_named("Clicky"), "mouse/clicky", layout.roots);
    auto cache = SoundpackCache::load(layout.roots);
    ASSERT_TRUE(cache.soundpacks.contains("mouse/clicky"));
    auto entry = cache.soundpacks.at("mouse/clicky");
    EXPECT_EQ(entry.name, "Clicky");
    EXPECT_EQ(entry.folder_path, "mouse/clicky");
    EXPECT_EQ(entry.version, "1.0");
    EXPECT_EQ(entry.icon, std::optional<std::string>("")); // named but not on disk
    EXPECT_EQ(entry.soundpack_type, SoundpackType::Mouse);
    EXPECT_EQ(entry.validation_status, "valid");
    EXPECT_TRUE(entry.is_valid_v2);
    EXPECT_GT(entry.last_modified, 0u);

    record_pack_load_error("mouse/clicky", "Failed to load audio: broken", layout.roots);
    auto updated = SoundpackCache::load(layout.roots).soundpacks.at("mouse/clicky");
    EXPECT_EQ(updated.last_error, std::optional<std::string>("Failed to load audio: broken"));
    EXPECT_EQ(updated.validation_status, "loading_error");
    updated.last_error = entry.last_error;
    updated.validation_status = entry.validation_status;
    EXPECT_EQ(updated, entry); // nothing else changed

    record_pack_load_error("keyboard/broken", "Failed to read config: gone", layout.roots);
    // Read the file itself: a load would rescan (no such folder) and drop the entry.
    std::ifstream in(layout.roots.cache_file);
    std::string const text((std::istreambuf_iterator<char>(in)), {});
    auto saved = cache_from_json(utils::json::parse(text).value());
    ASSERT_TRUE(saved.is_ok());
    auto created = saved->soundpacks.at("keyboard/broken");
    EXPECT_EQ(created.name, "Error: keyboard/broken");
    EXPECT_EQ(created.version, "unknown");
    EXPECT_EQ(created.tags, std::vector<std::string> { "error" });
    EXPECT_EQ(created.description, std::optional<std::string>("Loading failed: Failed to read config: gone"));
    EXPECT_EQ(created.soundpack_type, SoundpackType::Keyboard);
    EXPECT_FALSE(created.is_valid_v2);
    EXPECT_EQ(created.last_modified, 0u);
}
