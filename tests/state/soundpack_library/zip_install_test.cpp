#include "state/soundpack_library/zip_install.h"

#include "pack_test_util.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace state::soundpack_library;
using namespace test;
using nlohmann::json;

namespace {

const std::string CONFIG = R"({"id": "my-pack", "name": "My Pack", "version": "3", "zeta": 1, "alpha": [1.5]})";

json basic_entries(const std::string& config = CONFIG)
{
    return json::array({ text_entry("pack/config.json", config), text_entry("pack/sounds/click.wav", "RIFF-click"),
        text_entry("pack/sounds/", ""), text_entry("pack/icon.png", "PNG") });
}

} // namespace

TEST(ZipInstall, EveryCompressionMethodInstallsFlat)
{
    for (const char* method : { "store", "deflate", "bzip2", "lzma", "zstd", "xz" }) {
        SCOPED_TRACE(method);
        Utf8TempDir dir;
        auto archive = make_zip(dir / "p.zip", method, basic_entries());
        auto root = dir / "root";
        auto installed = extract_soundpack_zip(archive, PackKindHint::Keyboard, root);
        ASSERT_TRUE(installed.is_ok()) << installed.error().message();
        EXPECT_EQ(installed->name, "My Pack");
        EXPECT_EQ(installed->id, "my-pack");
        EXPECT_EQ(installed->pack_id, "keyboard/my-pack");
        auto folder = root / "keyboard/my-pack";
        EXPECT_EQ(listing(folder), (std::vector<std::string> { "click.wav", "config.json", "icon.png" }));
        EXPECT_EQ(read_file(folder / "click.wav"), "RIFF-click");
        // Rewritten with keys in byte order, two-space indent, no final newline.
        EXPECT_EQ(read_file(folder / "config.json"),
            "{\n  \"alpha\": [\n    1.5\n  ],\n  \"id\": \"my-pack\",\n  \"name\": \"My Pack\",\n  \"version\": \"3\",\n  \"zeta\": 1\n}");
    }
}

TEST(ZipInstall, ConfigEntryRules)
{
    struct Case {
        const char* name;
        json entries;
        std::string error; // empty: reads
    } cases[] = {
        { "upper-case name counts", json::array({ text_entry("Config.JSON", "{}") }), "" },
        { "two configs", json::array({ text_entry("config.json", "{}"), text_entry("a/CONFIG.json", "{}") }),
            "The ZIP has more than one file named 'CONFIG.json'. Every file in a sound pack needs a name of its own." },
        { "names clash regardless of case",
            json::array(
                { text_entry("config.json", "{}"), text_entry("Click.wav", "a"), text_entry("sounds/click.WAV", "b") }),
            "The ZIP has more than one file named 'click.WAV'. Every file in a sound pack needs a name of its own." },
        { "no config", json::array({ text_entry("a.wav", "x") }), "No config.json found in ZIP file" },
        { "clutter config ignored", json::array({ text_entry("__MACOSX/pack/._config.json", "{}") }),
            "No config.json found in ZIP file" },
        { "reserved name", json::array({ text_entry("config.json", "{}"), text_entry("pack/con.wav", "x") }),
            "The ZIP contains a file with a name that cannot be used: 'pack/con.wav'" },
        { "wildcard name", json::array({ text_entry("config.json", "{}"), text_entry("pack/a?.wav", "x") }),
            "The ZIP contains a file with a name that cannot be used: 'pack/a?.wav'" },
        { "parent reference", json::array({ text_entry("config.json", "{}"), text_entry("../evil.wav", "x") }),
            "The ZIP contains a file with a name that cannot be used: '../evil.wav'" },
        { "absolute path", json::array({ text_entry("config.json", "{}"), text_entry("/tmp/evil.wav", "x") }),
            "The ZIP contains a file with a name that cannot be used: '/tmp/evil.wav'" },
        { "drive path", json::array({ text_entry("config.json", "{}"), text_entry("C:/evil.wav", "x") }),
            "The ZIP contains a file with a name that cannot be used: 'C:/evil.wav'" },
        { "symbolic link",
            json::array(
                { text_entry("config.json", "{}"), json { { "name", "link.wav" }, { "symlink", "/etc/passwd" } } }),
            "The ZIP contains a file with a name that cannot be used: 'link.wav'" },
        { "not JSON", json::array({ text_entry("config.json", "{nope") }), "Failed to parse config.json: " },
        { "not UTF-8", json::array({ text_entry("config.json", "{}") }), "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Utf8TempDir dir;
        auto archive = make_zip(dir / "p.zip", "deflate", c.entries);
        auto config = open_zip_config(archive);
        if (c.error.empty()) {
            EXPECT_TRUE(config.is_ok()) << config.error().message();
        } else {
            ASSERT_TRUE(config.is_error());
            EXPECT_TRUE(config.error().message().starts_with(c.error)) << config.error().message();
        }
    }
}

TEST(ZipInstall, IgnoredEntries)
{
    for (const char* name :
        { "__MACOSX/pack/._config.json", "._click.wav", "Thumbs.db", "sub\\desktop.ini", "a/.DS_Store" }) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(is_ignored_zip_entry(name));
    }
    for (const char* name : { "thumbs.db", "pack/click.wav", "MACOSX/x", "a._b" }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(is_ignored_zip_entry(name));
    }
    auto skipped = check_zip_entry_name("sounds/");
    ASSERT_TRUE(skipped.is_ok());
    EXPECT_FALSE(skipped->has_value());
    auto named = check_zip_entry_name("a\\b\\c.wav");
    ASSERT_TRUE(named.is_ok());
    EXPECT_EQ(named->value_or(""), "c.wav");
}

TEST(ZipInstall, ConfigSizeLimit)
{
    Utf8TempDir dir;
    auto padded = [](size_t size) {
        std::string text = "{\"id\": \"x\", \"pad\": \"";
        text += std::string(size - text.size() - 2, 'a');
        return text + "\"}";
    };
    auto exact = make_zip(dir / "exact.zip", "deflate",
        json::array({ text_entry("config.json", padded(MAX_CONFIG_BYTES)) }));
    EXPECT_TRUE(open_zip_config(exact).is_ok());
    auto over = make_zip(dir / "over.zip", "deflate",
        json::array({ text_entry("config.json", padded(MAX_CONFIG_BYTES + 1)) }));
    auto result = open_zip_config(over);
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error().message(), "The sound pack's config.json is too large.");
}

TEST(ZipInstall, RefusalsLeaveNothingBehind)
{
    struct Case {
        const char* name;
        json entries;
        std::string error;
    } cases[] = {
        { "built-in id", json::array({ text_entry("config.json", R"({"id":"eg-oreo"})"), text_entry("a.wav", "x") }),
            "The ID 'eg-oreo' belongs to a sound pack that ships with Clackwave (keyboard/eg-oreo).\n"
            "Importing it would install a pack that never plays.\nPlease use a different ID." },
        { "invalid id", json::array({ text_entry("config.json", R"({"id":"../up"})") }),
            "The sound pack ID '../up' is not a valid folder name." },
        { "traversal after the config",
            json::array({ text_entry("config.json", R"({"id":"t"})"), text_entry("x/../../evil.wav", "x") }),
            "The ZIP contains a file with a name that cannot be used: 'x/../../evil.wav'" },
        { "over the unpacked cap",
            json::array({ text_entry("config.json", R"({"id":"big"})"),
                json { { "name", "a.bin" }, { "zeros", MAX_UNPACKED_BYTES / 2 } },
                json { { "name", "b.bin" }, { "zeros", MAX_UNPACKED_BYTES / 2 } } }),
            "The sound pack is too large once unpacked." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Utf8TempDir dir;
        auto archive = make_zip(dir / "p.zip", "deflate", c.entries);
        auto root = dir / "root";
        std::filesystem::create_directories(root / "keyboard");
        auto installed = extract_soundpack_zip(archive, PackKindHint::Keyboard, root);
        ASSERT_TRUE(installed.is_error());
        EXPECT_EQ(installed.error().message(), c.error);
        EXPECT_EQ(listing(root), (std::vector<std::string> { "keyboard" }));
        EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "evil.wav"));
    }
}

TEST(ZipInstall, ExactlyAtTheCapInstalls)
{
    Utf8TempDir dir;
    auto config = std::string(R"({"id":"cap"})");
    auto archive = make_zip(dir / "p.zip", "deflate",
        json::array({ text_entry("config.json", config),
            json { { "name", "a.bin" }, { "zeros", MAX_UNPACKED_BYTES - config.size() } } }));
    auto installed = extract_soundpack_zip(archive, PackKindHint::Keyboard, dir / "root");
    ASSERT_TRUE(installed.is_ok()) << installed.error().message();
    EXPECT_EQ(std::filesystem::file_size(dir / "root/keyboard/cap/a.bin"), MAX_UNPACKED_BYTES - config.size());
}

TEST(ZipInstall, ClashesAndGeneratedIds)
{
    Utf8TempDir dir;
    auto root = dir / "root";
    auto archive = make_zip(dir / "p.zip", "deflate", basic_entries());
    ASSERT_TRUE(extract_soundpack_zip(archive, PackKindHint::Keyboard, root).is_ok());
    auto before = read_file(root / "keyboard/my-pack/config.json");
    auto again = extract_soundpack_zip(archive, PackKindHint::Keyboard, root);
    ASSERT_TRUE(again.is_error());
    EXPECT_EQ(again.error().message(),
        "A sound pack with ID 'my-pack' already exists.\nPlease remove the existing sound pack and try again.");
    EXPECT_EQ(read_file(root / "keyboard/my-pack/config.json"), before);

    // A custom folder under a built-in id counts as installed, not as a clash.
    std::filesystem::create_directories(root / "keyboard/eg-oreo");
    auto oreo = make_zip(dir / "o.zip", "store", json::array({ text_entry("config.json", R"({"id":"eg-oreo"})") }));
    auto state = zip_pack_install_state(oreo, PackKindHint::Keyboard, root);
    ASSERT_TRUE(state.is_ok());
    EXPECT_EQ(state->kind, InstallTarget::Kind::AlreadyInstalled);
    EXPECT_EQ(extract_soundpack_zip(oreo, PackKindHint::Keyboard, root).error().message(),
        "A sound pack with ID 'eg-oreo' already exists.\nPlease remove the existing sound pack and try again.");

    auto anonymous = make_zip(dir / "a.zip", "store",
        json::array({ text_entry("config.json", R"({"name":"Anon","type":"mouse"})") }));
    auto state_free = zip_pack_install_state(anonymous, PackKindHint::FromConfig, root);
    ASSERT_TRUE(state_free.is_ok());
    EXPECT_EQ(state_free->kind, InstallTarget::Kind::Free);
    auto installed = extract_soundpack_zip(anonymous, PackKindHint::FromConfig, root);
    ASSERT_TRUE(installed.is_ok()) << installed.error().message();
    EXPECT_TRUE(installed->id.starts_with("imported-"));
    EXPECT_EQ(installed->pack_id, "mouse/" + installed->id);
    auto written = json::parse(read_file(root / "mouse" / installed->id / "config.json"));
    EXPECT_EQ(written["id"], installed->id);
    EXPECT_NE(zip_pack_id(anonymous).value(), zip_pack_id(anonymous).value());

    auto version = zip_pack_version(archive);
    ASSERT_TRUE(version.is_ok());
    EXPECT_EQ(version.value(), 3u);
}

TEST(ZipInstall, UnreadableArchives)
{
    Utf8TempDir dir;
    auto missing = open_zip_config(dir / "missing.zip");
    ASSERT_TRUE(missing.is_error());
    EXPECT_EQ(missing.error().message(), "Failed to open ZIP file: No such file or directory");
    write_file(dir / "junk.zip", "this is not an archive at all");
    auto junk = open_zip_config(dir / "junk.zip");
    ASSERT_TRUE(junk.is_error());
    EXPECT_TRUE(junk.error().message().starts_with("Failed to read ZIP archive: ")) << junk.error().message();
}
