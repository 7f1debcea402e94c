#include "state/config_file.h"
#include "platform/file.h"
#include "state/config.h"
#include "state/json_store.h"
#include "state/soundpack_library/first_seen.h"
#include "utils/log_buffer.h"

#include "support/file_size_limit.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using state::AppConfig;
using state::ConfigFile;

namespace {

using test::TempDir;

ino_t inode_of(const fs::path& p)
{
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_ino;
}

// Log lines pushed while the object lives, without their time stamps.
class LogCapture {
public:
    LogCapture() : m_start(utils::LOG_GENERATION.load()) {}
    std::vector<std::string> lines() const
    {
        auto pushed = utils::LOG_GENERATION.load() - m_start;
        std::vector<std::string> out;
        for (auto& line : utils::lines_from(pushed))
            out.push_back(line);
        return out;
    }
    bool has(std::string_view text) const
    {
        for (const auto& line : lines()) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }
    std::size_t count(std::string_view text) const
    {
        std::size_t n = 0;
        for (const auto& line : lines())
            n += line.find(text) != std::string::npos;
        return n;
    }

private:
    std::uint64_t m_start;
};

ConfigFile file_in(const TempDir& dir, std::function<bool()> auto_start = {})
{
    return ConfigFile(dir.path() / "data", std::move(auto_start));
}

fs::path config_path(const TempDir& dir)
{
    return dir.path() / "data" / "config.json";
}

} // namespace

TEST(ConfigLoad, FirstStartSavesDefaultsAndSecondStartWritesNothing)
{
    TempDir dir;
    {
        LogCapture log;
        ConfigFile file = file_in(dir);
        AppConfig config = file.load();
        EXPECT_TRUE(config.eq(AppConfig::defaults()));
        EXPECT_TRUE(log.has("❌ Failed to load config file: could not read '" + config_path(dir).string()
            + "': No such file or directory"));
        EXPECT_TRUE(log.has("   Config path: " + config_path(dir).string()));
    }
    std::string first = test::read_file(config_path(dir));
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), '{');
    EXPECT_EQ(first.back(), '}');
    EXPECT_NE(first.find("\n  \"version\": \"3.5.11\",\n"), std::string::npos);
    ino_t inode = inode_of(config_path(dir));

    LogCapture log;
    AppConfig again = file_in(dir).load();
    EXPECT_FALSE(log.has("Failed to load config file"));
    EXPECT_EQ(test::read_file(config_path(dir)), first);
    EXPECT_EQ(inode_of(config_path(dir)), inode);
    EXPECT_EQ(utils::json::to_pretty_string(again.serialize()), first);
}

TEST(ConfigLoad, DamagedFilesAreSetAsideByteForByte)
{
    std::string deep = "{\"a\": " + std::string(200, '[') + std::string(200, ']') + "}";
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        { "truncated", "{\"volume\": 0.5, \"enable_sound\": tr", "not valid JSON: " },
        { "not UTF-8", "{\"custom_css\": \"\xff\xfe\"}", "stream did not contain valid UTF-8" },
        { "byte-order mark", "\xEF\xBB\xBF{\"volume\": 0.5}", "not valid JSON: expected value at line 1 column 1" },
        { "deeply nested", deep, "not valid JSON: recursion limit exceeded" },
        { "huge number", "{\"volume\": 1e400}", "not valid JSON: number out of range" },
        { "top level array", "[1, 2]", "config is not a JSON object" },
        { "top level string", "\"hello\"", "config is not a JSON object" },
        { "empty", "", "not valid JSON: EOF while parsing a value" },
        { "trailing text", "{} {}", "not valid JSON: trailing characters" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::create_directories(dir.path() / "data");
        test::write_file(config_path(dir), c.bytes);
        test::write_file(dir.path() / "data" / "config.json.corrupt", "older copy");
        LogCapture log;
        AppConfig config = file_in(dir).load();
        EXPECT_TRUE(config.eq(AppConfig::defaults()));
        fs::path kept = dir.path() / "data" / "config.json.corrupt.1";
        EXPECT_EQ(test::read_file(kept), c.bytes);
        EXPECT_EQ(test::read_file(dir.path() / "data" / "config.json.corrupt"), "older copy");
        EXPECT_TRUE(log.has(c.reason)) << log.lines().size();
        EXPECT_TRUE(log.has("   Your previous config was kept at: " + kept.string()));
        EXPECT_TRUE(log.has("   Defaults are in use for this session."));
        // Defaults were saved in the damaged file's place.
        auto saved = utils::json::parse(test::read_file(config_path(dir)));
        ASSERT_TRUE(saved.is_ok());
        EXPECT_EQ(saved->members().size(), 39u);
    }
}

TEST(ConfigLoad, OneUnusableEntryKeepsTheOthers)
{
    TempDir dir;
    fs::create_directories(dir.path() / "data");
    std::string bytes = R"({"volume": "loud", "mouse_volume": 0.25, "enable_sound": false, "theme": {"Custom": "Ocean"},
        "soundpack_added_at": {"keyboard/a": 1e30}, "keyboard_soundpack": "keyboard/x", "old_key": 1})";
    test::write_file(config_path(dir), bytes);
    LogCapture log;
    AppConfig config = file_in(dir).load();
    EXPECT_EQ(config.volume, 1.0f);
    EXPECT_EQ(config.mouse_volume, 0.25f);
    EXPECT_FALSE(config.enable_sound);
    EXPECT_EQ(config.theme, state::Theme::custom("Ocean"));
    EXPECT_TRUE(config.soundpack_added_at.empty());
    EXPECT_EQ(config.keyboard_soundpack, "keyboard/x");
    // Warnings in ascending order of the names; the file is left as it was.
    auto lines = log.lines();
    std::vector<std::string> warnings;
    for (const auto& line : lines) {
        if (line.find("Ignoring unusable config entry") != std::string::npos)
            warnings.push_back(line);
    }
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("⚠️  Ignoring unusable config entry 'soundpack_added_at', using its default"),
        std::string::npos);
    EXPECT_NE(warnings[1].find("⚠️  Ignoring unusable config entry 'volume', using its default"), std::string::npos);
    EXPECT_FALSE(log.has("old_key"));
    EXPECT_EQ(test::read_file(config_path(dir)), bytes);
}

TEST(ConfigLoad, NullPackIdLoadsAsEmptyWithoutSave)
{
    TempDir dir;
    fs::create_directories(dir.path() / "data");
    std::string bytes = R"({"keyboard_soundpack": null, "mouse_soundpack": null})";
    test::write_file(config_path(dir), bytes);
    LogCapture log;
    AppConfig config = file_in(dir).load();
    EXPECT_EQ(config.keyboard_soundpack, "");
    EXPECT_EQ(config.mouse_soundpack, "");
    EXPECT_FALSE(log.has("Ignoring"));
    EXPECT_EQ(test::read_file(config_path(dir)), bytes);
}

TEST(ConfigLoad, DuplicateKeysKeepTheLastValue)
{
    TempDir dir;
    fs::create_directories(dir.path() / "data");
    test::write_file(config_path(dir), R"({"volume": 0.5, "volume": 0.75, "music_player": {"volume": 1, "volume": 2,
        "is_muted": false, "auto_play": false, "music_last_updated": 0}})");
    AppConfig config = file_in(dir).load();
    EXPECT_EQ(config.volume, 0.75f);
    EXPECT_EQ(config.music_player.volume, 2.0f);
}

TEST(ConfigLoad, MigrationsAreAppliedAndSaved)
{
    TempDir dir;
    fs::create_directories(dir.path() / "data");
    test::write_file(config_path(dir), R"({"keyboard_soundpack": "oreo", "mouse_soundpack": "test-mouse",
        "selected_audio_device": "output_3", "last_updated": "2020-01-01T00:00:00Z", "version": "3.0.0"})");
    LogCapture log;
    AppConfig config = file_in(dir, [] { return true; }).load();
    EXPECT_EQ(config.keyboard_soundpack, "keyboard/eg-oreo");
    EXPECT_EQ(config.mouse_soundpack, "mouse/ping");
    EXPECT_FALSE(config.selected_audio_device);
    EXPECT_TRUE(config.auto_start);
    EXPECT_EQ(config.version, "3.0.0");
    EXPECT_GT(config.last_updated.seconds, 1577836800);
    EXPECT_TRUE(log.has("🔄 Migrating keyboard soundpack: oreo -> keyboard/eg-oreo"));
    EXPECT_TRUE(log.has("🔄 Migrating mouse soundpack: test-mouse -> mouse/ping"));
    EXPECT_TRUE(log.has("🔄 Dropping index-based audio device output_3: reverting to system default"));
    EXPECT_TRUE(log.has("🔄 Syncing auto_start config with registry: false -> true"));

    auto saved = utils::json::parse(test::read_file(config_path(dir)));
    ASSERT_TRUE(saved.is_ok());
    EXPECT_EQ(saved->find("keyboard_soundpack")->as_string(), "keyboard/eg-oreo");
    EXPECT_TRUE(saved->find("selected_audio_device")->is_null());
    EXPECT_EQ(saved->find("version")->as_string(), "3.0.0");
    EXPECT_TRUE(saved->find("auto_start")->as_bool());
}

TEST(ConfigLoad, UnreadableFileIsReportedAndNeverReplaced)
{
    TempDir dir;
    // A folder where the file should be: reading fails, but it is not damage.
    fs::create_directories(config_path(dir) / "inside");
    LogCapture log;
    ConfigFile file = file_in(dir);
    AppConfig config = file.load();
    EXPECT_TRUE(config.eq(AppConfig::defaults()));
    EXPECT_TRUE(
        log.has("❌ Failed to load config file: could not read '" + config_path(dir).string() + "': Is a directory"));
    EXPECT_TRUE(file.saving_suspended());
    EXPECT_TRUE(file.save(config).is_error());
    EXPECT_TRUE(fs::is_directory(config_path(dir) / "inside"));
    EXPECT_FALSE(fs::exists(dir.path() / "data" / "config.json.corrupt"));
}

TEST(ConfigLoad, FailedSetAsideSuspendsSaving)
{
    TempDir dir;
    fs::create_directories(dir.path() / "data");
    test::write_file(config_path(dir), "[damaged]");
    test::write_file(dir.path() / "data" / "config.json.corrupt", "");
    for (int n = 1; n <= 99; ++n)
        test::write_file(dir.path() / "data" / ("config.json.corrupt." + std::to_string(n)), "");
    LogCapture log;
    ConfigFile file = file_in(dir);
    AppConfig config = file.load();
    EXPECT_TRUE(
        log.has("   Could not set the damaged config aside: too many saved copies of a damaged config already exist"));
    EXPECT_TRUE(
        log.has("   Leaving it untouched and running on defaults; settings changed now will not be saved over it."));
    config.volume = 0.2f;
    EXPECT_TRUE(file.save(config).is_error());
    EXPECT_EQ(test::read_file(config_path(dir)), "[damaged]");
}

// --- The settings store --------------------------------------------------------

namespace {

struct Store {
    TempDir dir;
    std::atomic<std::uint64_t> generation { 0 };
    std::vector<std::string> notices; // notice n has the id n (from 1)
    std::vector<std::uint64_t> withdrawn;
    std::unique_ptr<state::ConfigStore> store;

    Store()
    {
        store = std::make_unique<state::ConfigStore>(file_in(dir), generation,
            state::SaveNotices {
                [this](std::string message) {
                    notices.push_back(std::move(message));
                    return std::uint64_t(notices.size());
                },
                [this](std::uint64_t id) { withdrawn.push_back(id); },
            });
    }
    AppConfig on_disk()
    {
        auto value = utils::json::parse(test::read_file(config_path(dir)));
        EXPECT_TRUE(value.is_ok());
        return AppConfig::deserialize_value(value.value()).release_value();
    }
};

} // namespace

TEST(ConfigStore, ChangeThatAltersNothingIsNotSaved)
{
    Store s;
    AppConfig before = s.store->current();
    std::string bytes = test::read_file(config_path(s.dir));
    EXPECT_FALSE(s.store->update(state::changes::set_volume(before.volume)));
    EXPECT_FALSE(s.store->update([](AppConfig& c) {
        c.version = "9.9.9";
        c.commit = "x";
        c.last_updated = utils::UtcTime { 1, 0 };
    }));
    AppConfig after = s.store->current();
    EXPECT_EQ(after.version, before.version);
    EXPECT_EQ(after.commit, before.commit);
    EXPECT_EQ(after.last_updated, before.last_updated);
    EXPECT_EQ(s.generation.load(), 0u);
    EXPECT_EQ(test::read_file(config_path(s.dir)), bytes);
}

TEST(ConfigStore, ChangeIsSavedStampedAndCounted)
{
    Store s;
    AppConfig before = s.store->current();
    EXPECT_TRUE(s.store->update(state::changes::set_volume(0.4f)));
    AppConfig after = s.store->current();
    EXPECT_EQ(after.volume, 0.4f);
    EXPECT_NE(after.last_updated, before.last_updated);
    EXPECT_EQ(s.generation.load(), 1u);
    EXPECT_EQ(s.on_disk().volume, 0.4f);
    EXPECT_TRUE(s.notices.empty());
}

TEST(ConfigStore, FlipSoundTwice)
{
    Store s;
    bool value = true;
    EXPECT_TRUE(s.store->update(state::changes::flip_sound(value)));
    EXPECT_FALSE(value);
    EXPECT_FALSE(s.on_disk().enable_sound);
    EXPECT_TRUE(s.store->update(state::changes::flip_sound(value)));
    EXPECT_TRUE(value);
    EXPECT_TRUE(s.on_disk().enable_sound);
    EXPECT_EQ(s.generation.load(), 2u);
}

TEST(ConfigStore, FailedSaveKeepsChangeAndTellsUser)
{
    Store s;
    LogCapture log;
    {
        // The temporary file cannot be written.
        test::FileSizeLimit limit(1);
        EXPECT_FALSE(s.store->update(state::changes::set_enable_mouse_sound(false)));
    }
    EXPECT_FALSE(s.store->current().enable_mouse_sound);
    EXPECT_EQ(s.generation.load(), 1u);
    ASSERT_EQ(s.notices.size(), 1u);
    EXPECT_EQ(s.notices[0].rfind("Could not save your changes. Failed to write file '", 0), 0u) << s.notices[0];
    EXPECT_EQ(log.count("❌ [config] Failed to save config: Failed to write file '"), 1u);
    EXPECT_TRUE(s.on_disk().enable_mouse_sound);
}

// A folder where config.json goes makes every save fail (the rename over it),
// whatever the temporary file is called; taking it away lets saves work again.
TEST(ConfigStore, UnsavedChangesAreWrittenByTheNextSaveOrARetryAndTheirNoticesGo)
{
    struct Case {
        const char* name;
        std::function<void(state::ConfigStore&)> after_space_is_back;
    } cases[] = {
        { "the next change", [](auto& store) { EXPECT_TRUE(store.update(state::changes::set_volume(0.5f))); } },
        { "a retry", [](auto& store) { EXPECT_TRUE(store.save_unsaved()); } },
        { "the end", [](auto& store) { EXPECT_TRUE(store.save_unsaved(true)); } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Store s; // the first start wrote config.json
        ASSERT_TRUE(fs::remove(config_path(s.dir)));
        fs::create_directories(config_path(s.dir) / "in-the-way");
        LogCapture log;
        EXPECT_FALSE(s.store->update(state::changes::set_enable_mouse_sound(false)));
        EXPECT_FALSE(s.store->update(state::changes::set_mouse_volume(0.25f)));
        EXPECT_TRUE(s.store->has_unsaved());
        EXPECT_FALSE(s.store->save_unsaved()) << "still in the way";
        EXPECT_EQ(log.count("❌ [config] Failed to save config: "), 2u) << "a failed retry stays quiet";
        EXPECT_EQ(s.notices.size(), 2u);
        EXPECT_TRUE(s.withdrawn.empty());

        fs::remove_all(config_path(s.dir));
        c.after_space_is_back(*s.store);
        EXPECT_FALSE(s.store->has_unsaved());
        auto on_disk = s.on_disk();
        EXPECT_FALSE(on_disk.enable_mouse_sound);
        EXPECT_EQ(on_disk.mouse_volume, 0.25f);
        EXPECT_EQ(s.withdrawn, (std::vector<std::uint64_t> { 1, 2 }));
        EXPECT_EQ(log.count("✅ [config] Unsaved settings saved"), 1u);
        EXPECT_TRUE(s.store->save_unsaved()) << "nothing left";
        EXPECT_EQ(s.withdrawn.size(), 2u);
    }
}

TEST(ConfigStore, UpdaterAndPackChanges)
{
    Store s;
    namespace changes = state::changes;
    EXPECT_TRUE(s.store->update(changes::record_update_check(100, std::string("3.6.0"), std::nullopt)));
    EXPECT_EQ(s.store->current().auto_update.available_version, std::optional<std::string>("3.6.0"));
    EXPECT_TRUE(s.store->update(changes::record_update_check(200, std::nullopt, std::string("ignored"))));
    auto update = s.store->current().auto_update;
    EXPECT_EQ(update.last_check, std::optional<std::uint64_t>(200));
    EXPECT_FALSE(update.available_version);
    EXPECT_FALSE(update.available_download_url);
    EXPECT_TRUE(s.store->update(changes::record_staged_update({ "3.6.0", "/p", "ff" })));
    EXPECT_TRUE(s.store->update(changes::forget_staged_update()));
    EXPECT_FALSE(s.store->current().auto_update.staged_update);

    EXPECT_TRUE(s.store->update(changes::mark_pack_added("keyboard/a", [] { return std::uint64_t(10); })));
    EXPECT_FALSE(s.store->update(changes::mark_pack_added("keyboard/a", [] { return std::uint64_t(20); })));
    EXPECT_TRUE(
        s.store->update(changes::mark_packs_added({ "keyboard/a", "mouse/b" }, [] { return std::uint64_t(30); })));
    auto added = s.store->current().soundpack_added_at;
    EXPECT_EQ(added.at("keyboard/a"), 10u);
    EXPECT_EQ(added.at("mouse/b"), 30u);
    EXPECT_TRUE(s.store->current().soundpacks_seen.empty());
}

TEST(ConfigStore, ConcurrentChangesAllLand)
{
    Store s;
    std::thread a([&] {
        for (int i = 0; i < 20; ++i)
            s.store->update(state::changes::set_volume(static_cast<float>(i + 1)));
    });
    std::thread b([&] {
        for (int i = 0; i < 20; ++i)
            s.store->update(state::changes::mark_pack_added("keyboard/p" + std::to_string(i)));
    });
    a.join();
    b.join();
    AppConfig now = s.store->current();
    EXPECT_EQ(now.soundpack_added_at.size(), 20u);
    EXPECT_EQ(now.volume, 20.0f);
    AppConfig disk = s.on_disk();
    EXPECT_TRUE(disk.eq(now));
}

TEST(ConfigStore, FlushMissingFileOnlyLogs)
{
    Store s;
    fs::remove(config_path(s.dir));
    LogCapture log;
    s.store->flush_file();
    EXPECT_TRUE(
        log.has("❌ [config] Failed to flush " + config_path(s.dir).string() + " to disk: No such file or directory"));
    EXPECT_FALSE(fs::exists(config_path(s.dir)));
}

TEST(FirstSeen, RecordNewSoundpacks)
{
    state::soundpack_library::AddedAt added = { { "keyboard/old", 5 } };
    std::vector<std::string> seen = { "mouse/listed" };
    EXPECT_TRUE(state::soundpack_library::record_new_soundpacks_at(added, seen,
        { "keyboard/old", "keyboard/new", "mouse/listed", "keyboard/new" }, 42));
    EXPECT_EQ(added.at("keyboard/old"), 5u);
    EXPECT_EQ(added.at("keyboard/new"), 42u);
    EXPECT_EQ(added.at("mouse/listed"), 42u);
    EXPECT_EQ(seen, (std::vector<std::string> { "mouse/listed", "keyboard/new" }));
    EXPECT_FALSE(state::soundpack_library::record_new_soundpacks_at(added, seen, { "keyboard/old" }, 50));
    EXPECT_FALSE(state::soundpack_library::record_soundpack_added_at(added, "keyboard/new", 99));
    EXPECT_TRUE(state::soundpack_library::record_soundpack_added(added, "mouse/z"));
    EXPECT_GT(added.at("mouse/z"), 0u);
}

TEST(ConfigStore, AfterFailedSetAsideChangesLiveInMemoryOnly)
{
    TempDir dir;
    fs::create_directories(dir.path() / "data");
    test::write_file(config_path(dir), "{damaged");
    for (int n = 0; n <= 99; ++n)
        test::write_file(dir.path() / "data"
                / (n == 0 ? std::string("config.json.corrupt") : "config.json.corrupt." + std::to_string(n)),
            "");
    std::atomic<std::uint64_t> generation { 0 };
    std::vector<std::string> notices;
    state::ConfigStore store(file_in(dir), generation, [&](std::string m) { notices.push_back(std::move(m)); });
    EXPECT_FALSE(store.update(state::changes::set_enable_sound(false)));
    EXPECT_FALSE(store.current().enable_sound);
    EXPECT_EQ(generation.load(), 1u);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].rfind("Could not save your changes. ", 0), 0u);
    // Nothing waits for a retry: the file is never written over this run.
    EXPECT_FALSE(store.has_unsaved());
    EXPECT_TRUE(store.save_unsaved(true));
    EXPECT_EQ(test::read_file(config_path(dir)), "{damaged");
}
