#include "state/soundpack_library/soundpack_library.h"

#include "pack_test_util.h"

#include <gtest/gtest.h>

using namespace state::soundpack_library;
using namespace test;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

fs::path pack_zip(const Utf8TempDir& dir, const std::string& name, const std::string& config, const std::string& sound)
{
    return make_zip(dir / name, "deflate",
        json::array({ text_entry("config.json", config), text_entry("click.wav", sound) }));
}

std::vector<std::string> staging_folders(const fs::path& root)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(root))
        if (entry.path().filename().string().starts_with(".staging-"))
            found.push_back(entry.path().string());
    return found;
}

// Renames that fail for chosen calls (1-based), counting every attempt.
struct FailingRenames {
    std::function<bool(const fs::path& from, const fs::path& to)> fails;
    std::vector<std::chrono::milliseconds> waits;
    ReplaceHooks hooks()
    {
        return {
            [this](const fs::path& from, const fs::path& to) {
                if (fails(from, to))
                    return std::make_error_code(std::errc::device_or_resource_busy);
                std::error_code error;
                fs::rename(from, to, error);
                return error;
            },
            [this](std::chrono::milliseconds wait) { waits.push_back(wait); },
        };
    }
};

} // namespace

TEST(PackReplace, ReplacesAndLeavesNoStaging)
{
    Utf8TempDir dir;
    auto root = dir / "root";
    ASSERT_TRUE(extract_soundpack_zip(pack_zip(dir, "v1.zip", R"({"id": "p", "version": "1"})", "old"),
        PackKindHint::Keyboard, root)
                    .is_ok());
    write_file(root / "keyboard/p/extra.wav", "from the old copy");
    auto replaced = replace_soundpack_from_zip_in(pack_zip(dir, "v2.zip", R"({"id": "p", "version": "2"})", "new"), "p",
        PackKindHint::Keyboard, root, ReplaceHooks::system());
    ASSERT_TRUE(replaced.is_ok()) << replaced.error().message();
    EXPECT_EQ(replaced->pack_id, "keyboard/p");
    EXPECT_EQ(read_file(root / "keyboard/p/click.wav"), "new");
    EXPECT_FALSE(fs::exists(root / "keyboard/p/extra.wav"));
    EXPECT_TRUE(staging_folders(root).empty());

    // Not installed yet: a plain install.
    auto fresh = replace_soundpack_from_zip_in(pack_zip(dir, "q.zip", R"({"id": "q"})", "q"), "q", PackKindHint::Mouse,
        root, ReplaceHooks::system());
    ASSERT_TRUE(fresh.is_ok());
    EXPECT_EQ(read_file(root / "mouse/q/click.wav"), "q");
}

TEST(PackReplace, Refusals)
{
    Utf8TempDir dir;
    auto root = dir / "root";
    fs::create_directories(root / "keyboard/eg-oreo");
    struct Case {
        const char* name;
        std::string config;
        std::string expected;
        std::string error;
    } cases[] = {
        { "no id", R"({"name": "x"})", "x", "The downloaded sound pack is not the one you chose." },
        { "other id", R"({"id": "a"})", "b", "The downloaded sound pack is not the one you chose." },
        { "built-in id over a leftover folder", R"({"id": "eg-oreo"})", "eg-oreo",
            "The ID 'eg-oreo' belongs to a sound pack that ships with Clackwave (keyboard/eg-oreo).\n"
            "Importing it would install a pack that never plays.\nPlease use a different ID." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = replace_soundpack_from_zip_in(pack_zip(dir, "p.zip", c.config, "x"), c.expected,
            PackKindHint::Keyboard, root, ReplaceHooks::system());
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error().message(), c.error);
        EXPECT_TRUE(staging_folders(root).empty());
        EXPECT_TRUE(fs::is_empty(root / "keyboard/eg-oreo"));
    }
}

TEST(PackReplace, FailedRenamesRollBack)
{
    struct Case {
        const char* name;
        bool fail_aside;
        bool fail_into_place;
        bool fail_rollback;
        std::string error_prefix;
    } cases[] = {
        { "old copy cannot move aside", true, false, false, "Could not replace the installed sound pack: " },
        { "new copy cannot move in", false, true, false, "Could not replace the installed sound pack: " },
        { "rollback fails too", false, true, true, "Could not replace the installed sound pack (" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Utf8TempDir dir;
        auto root = dir / "root";
        ASSERT_TRUE(
            extract_soundpack_zip(pack_zip(dir, "v1.zip", R"({"id": "p"})", "old"), PackKindHint::Keyboard, root)
                .is_ok());
        auto current = root / "keyboard/p";
        FailingRenames renames;
        renames.fails = [&](const fs::path& from, const fs::path& to) {
            if (from == current)
                return c.fail_aside;
            if (to == current && from.filename() == "previous")
                return c.fail_rollback;
            if (to == current)
                return c.fail_into_place;
            return false;
        };
        auto result = replace_soundpack_from_zip_in(pack_zip(dir, "v2.zip", R"({"id": "p"})", "new"), "p",
            PackKindHint::Keyboard, root, renames.hooks());
        ASSERT_TRUE(result.is_error());
        EXPECT_TRUE(result.error().message().starts_with(c.error_prefix)) << result.error().message();
        if (!c.fail_rollback) {
            EXPECT_EQ(read_file(current / "click.wav"), "old");
            EXPECT_TRUE(staging_folders(root).empty());
        } else {
            EXPECT_FALSE(fs::exists(current));
            auto staging = staging_folders(root);
            ASSERT_EQ(staging.size(), 1u);
            auto previous = fs::path(staging[0]) / "previous";
            EXPECT_EQ(read_file(previous / "click.wav"), "old");
            EXPECT_NE(result.error().message().find("Your previous copy is in " + previous.string() + "."),
                std::string::npos)
                << result.error().message();
        }
        // Six attempts per failing phase, waiting 100 to 500 ms between them.
        ASSERT_GE(renames.waits.size(), 5u);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(renames.waits[i].count(), long(100 * (i + 1)));
    }
}

TEST(LegacyImport, BringsPacksOverOnce)
{
    Utf8TempDir dir;
    auto source = dir / "clackwave_custom";
    auto root = dir / "custom";
    write_file(source / "b-pack/config.json", R"({"name": "B", "type": "mouse"})");
    write_file(source / "b-pack/sounds/deep/k.wav", "k");
    write_file(source / "b-pack/config.json.v1.backup", "x");
    make_zip(source / "a.ZIP", "store",
        json::array({ text_entry("config.json", R"({"id": "a-pack"})"), text_entry("s.wav", "s") }));
    write_file(source / "notes.txt", "n");
    write_file(source / "empty-folder/readme.md", "r");
    make_zip(source / "c.zip", "store", json::array({ text_entry("config.json", R"({"id": "eg-oreo"})") }));
    auto marker = dir / "data/marker";
    fs::create_directories(marker.parent_path());

    auto before = utils::line_count();
    auto imported = import_legacy_soundpacks_from({ { source, marker } }, root);
    ASSERT_EQ(imported.size(), 2u);
    EXPECT_TRUE(logged_since(before,
        "⚠️  Could not bring over " + (source / "c.zip").string()
            + " from Clackwave 2: The ID 'eg-oreo' belongs to a sound pack that ships with Clackwave (keyboard/eg-oreo)."));
    EXPECT_EQ(imported[0], "keyboard/a-pack");
    EXPECT_TRUE(imported[1].starts_with("keyboard/imported-"));
    EXPECT_TRUE(fs::exists(marker));
    auto b = root / imported[1];
    EXPECT_EQ(read_file(b / "sounds/deep/k.wav"), "k");
    auto config = utils::json::parse(read_file(b / "config.json"));
    ASSERT_TRUE(config.is_ok());
    EXPECT_EQ("keyboard/" + config->find("id")->as_string(), imported[1]);
    EXPECT_FALSE(fs::exists(root / "keyboard/eg-oreo"));

    // With the marker in place the source is not looked at again.
    write_file(source / "d/config.json", R"({"id": "d"})");
    EXPECT_TRUE(import_legacy_soundpacks_from({ { source, marker } }, root).empty());
    // A missing source leaves no marker.
    EXPECT_TRUE(import_legacy_soundpacks_from({ { dir / "nowhere", dir / "data/other" } }, root).empty());
    EXPECT_FALSE(fs::exists(dir / "data/other"));
}

TEST(LegacyImport, FolderCopyRules)
{
    Utf8TempDir dir;
    write_file(dir / "src/config.json", R"({"id": "p"})");
    write_file(dir / "src/sub/config.json", "kept");
    fs::create_directory_symlink(dir / "src", dir / "src/loop");
    fs::create_directories(dir / "dst");
    ASSERT_TRUE(copy_dir_recursive(dir / "src", dir / "dst", true).is_ok());
    EXPECT_FALSE(fs::exists(dir / "dst/config.json"));
    EXPECT_EQ(read_file(dir / "dst/sub/config.json"), "kept");
    auto missing = copy_dir_recursive(dir / "none", dir / "dst", false);
    ASSERT_TRUE(missing.is_error());
    EXPECT_TRUE(missing.error().message().starts_with("Failed to read ")) << missing.error().message();

    // A failed import removes its target folder.
    write_file(dir / "bad/config.json", R"({"id": "bad"})");
    fs::create_directories(dir / "root/keyboard");
    write_file(dir / "root/keyboard/x", "");
    auto failed = import_soundpack_folder(dir / "none-such", PackKindHint::Keyboard, dir / "root");
    ASSERT_TRUE(failed.is_error());
    EXPECT_TRUE(failed.error().message().starts_with("Failed to read config.json: ")) << failed.error().message();
    ASSERT_TRUE(import_soundpack_folder(dir / "bad", PackKindHint::Keyboard, dir / "root").is_ok());
    EXPECT_EQ(import_soundpack_folder(dir / "bad", PackKindHint::Keyboard, dir / "root").error().message(),
        "A sound pack with ID 'bad' already exists.\nPlease remove the existing sound pack and try again.");
}

TEST(LegacyImport, ReconvertsOldConversions)
{
    Utf8TempDir dir;
    write_file(dir / "keyboard/p/config.json", R"({"id": "p", "config_version": "2", "v1_conversion": 1})");
    write_file(dir / "keyboard/p/config.json.v1.backup", R"({"id": "p", "sound": "s.ogg", "defines": {"28": [0, 5]}})");
    write_file(dir / "keyboard/plain/config.json", R"({"id": "plain"})");
    write_file(dir / "keyboard/file.txt", "x");
    reconvert_keyboard_packs_in(dir / "keyboard");
    auto converted = utils::json::parse(read_file(dir / "keyboard/p/config.json"));
    ASSERT_TRUE(converted.is_ok());
    EXPECT_EQ(converted->find("v1_conversion")->as_u64_bits(), 2u);
    EXPECT_EQ(read_file(dir / "keyboard/plain/config.json"), R"({"id": "plain"})");
}

TEST(PackPins, DefaultsAndToggles)
{
    const std::vector<std::string> defaults { "keyboard/eg-oreo", "keyboard/eg-crystal-purple", "mouse/ping" };
    std::vector<std::string> pins;
    EXPECT_TRUE(is_pack_pinned(pins, defaults, "keyboard/eg-oreo"));
    EXPECT_FALSE(is_pack_pinned(pins, defaults, "keyboard/my-pack"));

    toggle_pinned(pins, defaults, "keyboard/eg-oreo");
    EXPECT_EQ(pins, (std::vector<std::string> { "keyboard/eg-crystal-purple" }));
    EXPECT_TRUE(is_pack_pinned(pins, defaults, "mouse/ping"));
    EXPECT_FALSE(is_pack_pinned(pins, defaults, "keyboard/eg-oreo"));

    // Unpinning the last of a kind gives that kind back to the defaults.
    toggle_pinned(pins, defaults, "keyboard/eg-crystal-purple");
    EXPECT_TRUE(pins.empty());
    EXPECT_TRUE(is_pack_pinned(pins, defaults, "keyboard/eg-oreo"));

    toggle_pinned(pins, defaults, "keyboard/my-pack");
    EXPECT_EQ(pins,
        (std::vector<std::string> { "keyboard/eg-oreo", "keyboard/eg-crystal-purple", "keyboard/my-pack" }));
    toggle_pinned(pins, defaults, "keyboard/my-pack");
    EXPECT_EQ(pins, (std::vector<std::string> { "keyboard/eg-oreo", "keyboard/eg-crystal-purple" }));

    std::vector<std::string> mouse_only { "mouse/chat" };
    EXPECT_TRUE(is_pack_pinned(mouse_only, defaults, "keyboard/eg-oreo"));
    EXPECT_FALSE(is_pack_pinned(mouse_only, defaults, "mouse/ping"));
}

TEST(PackPins, FirstSeenStamps)
{
    std::unordered_map<std::string, uint64_t> added;
    std::vector<std::string> seen;
    EXPECT_TRUE(record_new_soundpacks_at(added, seen, { "keyboard/a", "keyboard/a", "mouse/b" }, 42));
    EXPECT_EQ(added.at("keyboard/a"), 42u);
    EXPECT_EQ(seen, (std::vector<std::string> { "keyboard/a", "mouse/b" }));
    EXPECT_FALSE(record_new_soundpacks_at(added, seen, { "mouse/b" }, 50));
    EXPECT_EQ(added.at("mouse/b"), 42u);
}

TEST(PackLibrary, LibraryPackInstallState)
{
    Utf8TempDir dir;
    const char* old = std::getenv("XDG_DATA_HOME");
    std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    auto mouse_pack = dir / "Clackwave/soundpacks/mouse/kx-1";
    write_file(mouse_pack / "config.json", R"({"version": 4})");
    EXPECT_EQ(library_pack_install_state("kx-1", true, 4).kind, InstalledVersion::Kind::SameOrNewer);
    EXPECT_EQ(library_pack_install_state("kx-1", true, 5).kind, InstalledVersion::Kind::Older);
    EXPECT_EQ(library_pack_install_state("kx-1", false, 4).kind, InstalledVersion::Kind::NotInstalled);
    // An id that is no folder name never reaches the file system.
    EXPECT_EQ(library_pack_install_state("../mouse/kx-1", false, 4).kind, InstalledVersion::Kind::NotInstalled);
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

namespace {

// Only a folder the user added goes; every other identifier leaves the disk as it was.
TEST(DeletePack, RemovesOnlyTheUsersPackFolder)
{
    Utf8TempDir dir;
    auto root = dir / "custom";
    auto outside = dir / "outside";
    write_file(root / "keyboard" / "mine" / "config.json", "{}");
    write_file(root / "keyboard" / "mine" / "sounds" / "a.wav", "x");
    write_file(outside / "keep.txt", "keep");
    write_file(root / "keyboard" / "eg-oreo" / "config.json", "{}");
    fs::create_directories(root / "mouse");
    fs::create_directory_symlink(outside, root / "mouse" / "link");
    struct Case {
        std::string id;
        std::string error; // prefix; empty: deleted
    } cases[] = {
        { "keyboard/eg-oreo", "Built-in sound packs cannot be deleted." },
        { "keyboard/..", "Soundpack directory not found: " },
        { "keyboard/../../outside", "Soundpack directory not found: " },
        { "../outside", "Soundpack directory not found: " },
        { "keyboard", "Soundpack directory not found: " },
        { "themes/mine", "Soundpack directory not found: " },
        { "keyboard/missing", "Soundpack directory not found: " },
        { "mouse/link", "" },
        { "keyboard/mine", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto removed = delete_custom_soundpack_in(c.id, root);
        if (c.error.empty()) {
            EXPECT_TRUE(removed.is_ok()) << removed.error().message();
            EXPECT_FALSE(fs::exists(fs::symlink_status(root / c.id)));
        } else {
            ASSERT_TRUE(removed.is_error());
            EXPECT_EQ(removed.error().message().substr(0, c.error.size()), c.error);
        }
    }
    // What the link pointed at and the built-in look-alike are untouched.
    EXPECT_EQ(read_file(outside / "keep.txt"), "keep");
    EXPECT_TRUE(fs::exists(root / "keyboard" / "eg-oreo" / "config.json"));
    EXPECT_TRUE(fs::exists(root / "keyboard"));
}

} // namespace
