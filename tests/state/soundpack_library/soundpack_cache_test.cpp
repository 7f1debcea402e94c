#include "state/soundpack_library/soundpack_cache.h"
#include "platform/file.h"

#include "pack_test_util.h"
#include "state/json_store.h"
#include "support/file_size_limit.h"
#include "utils/json/json.h"
#include "utils/log_buffer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace state::soundpack_library;
using namespace test;
using utils::json::Value;

namespace {

const char* V2_CONFIG = R"({"id": "x", "name": "X Pack", "author": "me", "version": "2.1", "tags": ["a", 5, "b"],
    "icon": "i.png", "soundpack_type": "Mouse", "audio_file": "./s.wav", "config_version": "2", "definition_method": "single",
    "definitions": {"KeyA": {"timing": [[0, 10]]}}})";

struct Layout {
    Utf8TempDir dir;
    PackRoots roots { dir / "builtin", dir / "custom", dir / "data/soundpack_cache.json" };

    Layout()
    {
        for (const auto& root : { roots.builtin, roots.custom })
            for (const char* kind : { "keyboard", "mouse" })
                std::filesystem::create_directories(root / kind);
    }
    void pack(const std::filesystem::path& root, const std::string& id, const std::string& config)
    {
        write_file(root / id / "config.json", config);
    }
    Value cache_file() const
    {
        auto value = utils::json::parse(read_file(roots.cache_file));
        EXPECT_TRUE(value.is_ok());
        return value.is_ok() ? value.release_value() : Value();
    }
};

std::vector<std::string> keys_of(const Value& object)
{
    std::vector<std::string> keys;
    for (const auto& member : object.members())
        keys.push_back(member.key);
    return keys;
}

} // namespace

TEST(PackMetadata, ValidSecondFormatPack)
{
    Layout layout;
    layout.pack(layout.roots.custom, "keyboard/x", V2_CONFIG);
    write_file(layout.roots.custom / "keyboard/x/i.png", "png");
    auto dir = (layout.roots.custom / "keyboard/x").string();
    auto built = build_soundpack_metadata_in("keyboard/x", dir);
    ASSERT_TRUE(built.is_ok()) << built.error().message();
    const auto& m = built.value();
    EXPECT_EQ(m.id, "keyboard/x");
    EXPECT_EQ(m.name, "X Pack");
    EXPECT_EQ(m.version, "2.1");
    EXPECT_EQ(m.author.value_or(""), "me");
    EXPECT_EQ(m.tags, (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(m.icon.value_or("?"), "/soundpack-images/keyboard/x/i.png");
    EXPECT_EQ(m.soundpack_type, SoundpackType::Keyboard);
    EXPECT_EQ(m.validation_status, "valid");
    EXPECT_TRUE(m.is_valid_v2);
    EXPECT_FALSE(m.can_be_converted);
    EXPECT_EQ(m.config_version, 2u);
    EXPECT_FALSE(m.last_error.has_value());
    EXPECT_EQ(m.folder_path, "keyboard/x");
    EXPECT_EQ(m.last_accessed, 0u);

    // Whole seconds of the config's last write.
    timespec times[2] = { { 0, UTIME_OMIT }, { 1700000000, 900000000 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, (layout.roots.custom / "keyboard/x/config.json").c_str(), times, 0), 0);
    EXPECT_EQ(build_soundpack_metadata_in("keyboard/x", dir)->last_modified, 1700000000u);
}

TEST(PackMetadata, FieldRules)
{
    struct Case {
        const char* name;
        std::string id;
        std::string config;
        std::function<void(const SoundpackMetadata&)> check;
    } cases[] = {
        { "defaults", "keyboard/p", R"({"definitions": {}})",
            [](const SoundpackMetadata& m) {
                EXPECT_EQ(m.name, "keyboard/p");
                EXPECT_EQ(m.version, "1.0.0");
                EXPECT_TRUE(m.tags.empty());
                EXPECT_EQ(m.icon.value_or("?"), "");
            } },
        { "m_author when author absent", "keyboard/p", R"({"m_author": "old"})",
            [](const SoundpackMetadata& m) { EXPECT_EQ(m.author.value_or(""), "old"); } },
        { "author null hides m_author", "keyboard/p", R"({"author": null, "m_author": "old"})",
            [](const SoundpackMetadata& m) { EXPECT_FALSE(m.author); } },
        { "missing icon file", "keyboard/p", R"({"icon": "none.png"})",
            [](const SoundpackMetadata& m) { EXPECT_EQ(m.icon.value_or("?"), ""); } },
        { "icon outside the folder", "keyboard/p", R"({"icon": "../../secret.png"})",
            [](const SoundpackMetadata& m) { EXPECT_EQ(m.icon.value_or("?"), ""); } },
        { "mouse prefix", "mouse/p", R"({"soundpack_type": "Keyboard"})",
            [](const SoundpackMetadata& m) { EXPECT_EQ(m.soundpack_type, SoundpackType::Mouse); } },
        { "newer config", "keyboard/p", R"({"config_version": 3, "name": "n"})",
            [](const SoundpackMetadata& m) {
                EXPECT_EQ(m.validation_status, "requires_newer_app_version");
                EXPECT_EQ(m.config_version, 3u);
                EXPECT_FALSE(m.is_valid_v2);
                EXPECT_EQ(m.last_error.value_or(""), "This soundpack requires a newer version of Clackwave");
            } },
        { "missing fields", "keyboard/p", R"({"name": "n"})",
            [](const SoundpackMetadata& m) { EXPECT_EQ(m.validation_status, "missing_fields"); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout;
        layout.pack(layout.roots.custom, c.id, c.config);
        write_file(layout.roots.custom / "secret.png", "x");
        auto built = build_soundpack_metadata_in(c.id, (layout.roots.custom / c.id).string());
        ASSERT_TRUE(built.is_ok()) << built.error().message();
        c.check(built.value());
    }
    EXPECT_EQ(kind_from_identifier("p", utils::json::parse(R"({"soundpack_type": "mouse"})").value()),
        SoundpackType::Mouse);
    EXPECT_EQ(kind_from_identifier("p", utils::json::parse(R"({"soundpack_type": "Mouse"})").value()),
        SoundpackType::Keyboard);
}

TEST(PackMetadata, FirstVersionPackIsConvertedInPlace)
{
    Layout layout;
    const std::string v1
        = R"({"id": "old", "name": "Old", "author": "a", "sound": "s.ogg", "defines": {"28": [0, 50]}})";
    layout.pack(layout.roots.custom, "keyboard/old", v1);
    auto dir = (layout.roots.custom / "keyboard/old").string();
    auto built = build_soundpack_metadata_in("keyboard/old", dir);
    ASSERT_TRUE(built.is_ok()) << built.error().message();
    EXPECT_EQ(read_file(dir + "/config.json.v1.backup"), v1);
    auto converted = utils::json::parse(read_file(dir + "/config.json"));
    ASSERT_TRUE(converted.is_ok());
    EXPECT_EQ(converted->find("config_version")->as_string(), "2");
    EXPECT_EQ(built->validation_status, "valid");
    EXPECT_EQ(built->name, "Old");

    Layout failing;
    const std::string broken = R"({"id": "bad", "sound": 5, "defines": {}})";
    failing.pack(failing.roots.custom, "keyboard/bad", broken);
    auto bad_dir = (failing.roots.custom / "keyboard/bad").string();
    auto failed = build_soundpack_metadata_in("keyboard/bad", bad_dir);
    ASSERT_TRUE(failed.is_error());
    EXPECT_EQ(failed.error().message(),
        "Failed to convert keyboard/bad from V1 to V2: Invalid sound field in V1 config");
    EXPECT_EQ(read_file(bad_dir + "/config.json"), broken);

    // The backup cannot be written (a folder stands in its place): nothing converted.
    Layout blocked;
    blocked.pack(blocked.roots.custom, "keyboard/old", v1);
    std::filesystem::create_directories(blocked.roots.custom / "keyboard/old/config.json.v1.backup");
    auto refused = build_soundpack_metadata_in("keyboard/old", (blocked.roots.custom / "keyboard/old").string());
    ASSERT_TRUE(refused.is_error());
    EXPECT_TRUE(
        refused.error().message().starts_with("Refusing to convert keyboard/old: could not back up its config to "))
        << refused.error().message();
    EXPECT_EQ(read_file(blocked.roots.custom / "keyboard/old/config.json"), v1);
}

TEST(PackCache, LoadScansSavesAndKeepsTheFileShape)
{
    Layout layout;
    layout.pack(layout.roots.builtin, "keyboard/kb", V2_CONFIG);
    layout.pack(layout.roots.custom, "mouse/ms", V2_CONFIG);
    layout.pack(layout.roots.custom, "keyboard/old",
        R"({"id": "old", "name": "Old", "author": "a", "sound": "s.ogg", "defines": {"28": [0, 50]}})");
    layout.pack(layout.roots.custom, "keyboard/broken", "{ not json");
    write_file(layout.roots.custom / "keyboard/readme.txt", "hello");

    auto cache = SoundpackCache::load(layout.roots);
    EXPECT_EQ(cache.soundpacks.size(), 5u);
    EXPECT_EQ(cache.count.keyboard, 4u);
    EXPECT_EQ(cache.count.mouse, 1u);
    EXPECT_EQ(cache.cache_version, 4u);
    EXPECT_GT(cache.last_scan, 0u);
    EXPECT_TRUE(std::filesystem::exists(layout.roots.custom / "keyboard/old/config.json.v1.backup"));

    auto file = layout.cache_file();
    EXPECT_EQ(keys_of(file), (std::vector<std::string> { "soundpacks", "last_scan", "cache_version", "count" }));
    const auto* entry = file.find("soundpacks")->find("keyboard/old");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(keys_of(*entry),
        (std::vector<std::string> { "id", "name", "author", "description", "version", "tags", "icon", "soundpack_type",
            "folder_path", "last_modified", "last_accessed", "config_version", "is_valid_v2", "validation_status",
            "can_be_converted", "last_error" }));
    EXPECT_EQ(entry->find("validation_status")->as_string(), "valid");

    const auto& broken = cache.soundpacks.at("keyboard/broken");
    EXPECT_EQ(broken.validation_status, "error");
    EXPECT_TRUE(broken.last_error.value_or("").starts_with("Failed to parse config: "))
        << broken.last_error.value_or("");
    const auto& readme = cache.soundpacks.at("keyboard/readme.txt");
    EXPECT_EQ(readme.name, "Error: readme.txt");
    EXPECT_TRUE(readme.description.value_or("").starts_with("Failed to load: Failed to read config: "))
        << readme.description.value_or("");
    EXPECT_EQ(readme.tags, (std::vector<std::string> { "error" }));
    EXPECT_EQ(readme.version, "unknown");
    EXPECT_FALSE(readme.icon.has_value());

    // Read back, the entries equal what was saved; a load without a folder change does not scan.
    auto text = read_file(layout.roots.cache_file);
    auto again = SoundpackCache::load(layout.roots);
    EXPECT_EQ(again.soundpacks, cache.soundpacks);
    EXPECT_EQ(read_file(layout.roots.cache_file), text);

    // A renamed folder (same number of packs) makes the next load rescan.
    std::filesystem::rename(layout.roots.custom / "mouse/ms", layout.roots.custom / "mouse/ms2");
    auto renamed = SoundpackCache::load(layout.roots);
    EXPECT_TRUE(renamed.soundpacks.contains("mouse/ms2"));
    EXPECT_FALSE(renamed.soundpacks.contains("mouse/ms"));
}

TEST(PackCache, FileVariants)
{
    Layout layout;
    layout.pack(layout.roots.custom, "keyboard/a", V2_CONFIG);
    auto fresh = SoundpackCache::load(layout.roots);
    auto entry = utils::json::to_pretty_string(metadata_to_json(fresh.soundpacks.at("keyboard/a")));

    // cache_version 3 and no count: used as it is, and 3 survives a scan and save.
    write_file(layout.roots.cache_file,
        R"({"soundpacks": {"keyboard/a": )" + entry + R"(}, "last_scan": 7, "cache_version": 3})");
    auto kept = SoundpackCache::load(layout.roots);
    EXPECT_EQ(kept.cache_version, 3u);
    EXPECT_EQ(kept.last_scan, 7u);
    EXPECT_EQ(kept.count.keyboard, 0u);
    kept.scan(layout.roots);
    kept.save(layout.roots);
    EXPECT_EQ(layout.cache_file().find("cache_version")->as_u64_bits(), 3u);

    // Without cache_version the file does not read and is rebuilt.
    write_file(layout.roots.cache_file, R"({"soundpacks": {"keyboard/a": )" + entry + R"(}, "last_scan": 7})");
    auto rebuilt = SoundpackCache::load(layout.roots);
    EXPECT_EQ(rebuilt.cache_version, 4u);
    EXPECT_NE(rebuilt.last_scan, 7u);

    // A load failure recorded in an entry lasts until the next scan.
    rebuilt.soundpacks.at("keyboard/a").validation_status = "loading_error";
    rebuilt.soundpacks.at("keyboard/a").last_error = "boom";
    rebuilt.save(layout.roots);
    EXPECT_EQ(SoundpackCache::load(layout.roots).soundpacks.at("keyboard/a").last_error.value_or(""), "boom");
    auto scanned = SoundpackCache::load(layout.roots);
    scanned.scan(layout.roots);
    EXPECT_FALSE(scanned.soundpacks.at("keyboard/a").last_error.has_value());

    // A failed save leaves the old file whole (the temporary file cannot be written).
    auto before = read_file(layout.roots.cache_file);
    scanned.last_scan = 12345;
    {
        test::FileSizeLimit limit(1);
        scanned.save(layout.roots);
    }
    EXPECT_EQ(read_file(layout.roots.cache_file), before);

    auto bad = cache_from_json(
        utils::json::parse(R"({"soundpacks": {}, "last_scan": 1, "cache_version": 4, "count": {"keyboard": 1}})")
            .value());
    ASSERT_TRUE(bad.is_error());
    EXPECT_TRUE(bad.error().message().starts_with("missing field `mouse`")) << bad.error().message();
}

TEST(PackCache, FolderEdgeCases)
{
    Layout layout;
    // The same name in both roots: one entry, counted once.
    layout.pack(layout.roots.builtin, "keyboard/same", V2_CONFIG);
    layout.pack(layout.roots.custom, "keyboard/same", V2_CONFIG);
    std::filesystem::remove_all(layout.roots.custom / "mouse");
    auto cache = SoundpackCache::load(layout.roots);
    EXPECT_EQ(cache.soundpacks.size(), 1u);
    EXPECT_EQ(cache.count.keyboard, 1u);

    // Empty pack folders: every load finds the cache stale and writes it.
    Layout empty;
    auto first = SoundpackCache::load(empty.roots);
    EXPECT_TRUE(first.soundpacks.empty());
    EXPECT_TRUE(std::filesystem::exists(empty.roots.cache_file));
    std::filesystem::remove(empty.roots.cache_file);
    SoundpackCache::load(empty.roots);
    EXPECT_TRUE(std::filesystem::exists(empty.roots.cache_file));

    // A folder name that cannot be a pack id gets an error entry.
    Layout odd;
    odd.pack(odd.roots.custom, "keyboard/con", V2_CONFIG);
    auto refused = SoundpackCache::load(odd.roots);
    EXPECT_EQ(refused.soundpacks.at("keyboard/con").validation_status, "error");

    // The data folder cannot be made (a file stands in its place): nothing written.
    Layout blocked;
    write_file(blocked.dir / "data", "not a folder");
    SoundpackCache::load(blocked.roots);
    EXPECT_FALSE(std::filesystem::is_directory(blocked.dir / "data"));
}

TEST(PackCache, LogLines)
{
    Layout layout;
    std::filesystem::remove_all(layout.roots.custom / "mouse");
    layout.pack(layout.roots.custom, "keyboard/old",
        R"({"name": "Old", "author": "a", "sound": "s.ogg", "defines": {"28": [120, 80], "57": 5}})");
    auto before = utils::line_count();
    SoundpackCache::load(layout.roots);
    auto missing = (layout.roots.custom / "mouse").string();
    for (const std::string& line : {
             "⚠️  Failed to load cache file: Failed to read file '" + layout.roots.cache_file.string()
                 + "': No such file or directory",
             std::string("🔄 Soundpack folders changed, refreshing the cache..."),
             "⚠️ [CACHE DEBUG] Directory does not exist: " + missing,
             "   Expected at: " + missing,
             "   Parent directory: " + layout.roots.custom.string(),
             std::string("   Parent exists: true"),
             std::string("🎵 Using main audio file from V1 single method: s.ogg"),
             std::string("   ✅ Key 'Enter' -> timing [120, 200]"),
             std::string("   ⚠️ Key 'Space' has invalid timing format"),
             std::string("✅ [CACHE DEBUG] Successfully loaded metadata for: keyboard/old"),
             std::string("📊 Updated count: 1 keyboard, 0 mouse soundpacks"),
             std::string("💾 Saved soundpack metadata cache with 1 entries"),
         }) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(logged_since(before, line));
    }
}
