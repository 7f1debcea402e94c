#include "libs/shell/soundpack_import.h"

#include "state/soundpack_library/pack_test_util.h"

#include <gtest/gtest.h>

#include <variant>

namespace {

using namespace test;
using libs::shell::InstallMode;
using libs::shell::PackKindHint;

const std::string LIBRARY_ID = "kx-0123456789abcdef0123456789abcdef";

std::string pack_config(const std::string& id, const std::string& extra = "")
{
    return R"({"name": "Test Pack", "author": "me", "definitions": {})" + (id.empty() ? "" : R"(, "id": ")" + id + "\"")
        + extra + "}";
}

fs::path pack_zip(const fs::path& path, const std::string& config)
{
    return make_zip(path, "deflate",
        nlohmann::json::array({ text_entry("config.json", config), text_entry("sound.wav", "x") }));
}

TEST(SoundpackImport, TheCheckStepsTexts)
{
    Utf8TempDir dir;
    struct Case {
        const char* name;
        std::function<fs::path()> make;
        std::string outcome; // the pack id, or "error: " and the text
    } cases[] = {
        { "a pack", [&] { return pack_zip(dir / "a.zip", pack_config("my-pack")); }, "my-pack" },
        { "not a zip by name", [&] { return pack_zip(dir / "a.zip.bak", pack_config("my-pack")); },
            "error: Invalid file: File must be a ZIP archive" },
        { "no entries", [&] { return make_zip(dir / "empty.zip", "store", nlohmann::json::array()); },
            "error: Invalid file: ZIP file is empty" },
        { "missing", [&] { return dir / "gone.zip"; }, "error: Invalid file: File does not exist" },
        { "the validator's own text",
            [&] { return make_zip(dir / "b.zip", "store", nlohmann::json::array({ text_entry("a.wav", "x") })); },
            "error: No config.json found in ZIP file" },
        { "an id that is no folder name", [&] { return pack_zip(dir / "c.zip", pack_config("a/b")); },
            "error: Failed to read soundpack ID: The sound pack ID 'a/b' is not a valid folder name." },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto checked = libs::shell::check_archive(c.make());
        if (c.outcome.starts_with("error: ")) {
            ASSERT_TRUE(checked.is_error()) << checked.value();
            EXPECT_EQ(checked.error().message(), c.outcome.substr(7));
        } else {
            ASSERT_TRUE(checked.is_ok()) << checked.error().message();
            EXPECT_EQ(checked.value(), c.outcome);
        }
    }
    // Without an id of its own a pack gets a new one at every read.
    auto anonymous = pack_zip(dir / "anon.zip", pack_config(""));
    auto first = libs::shell::check_archive(anonymous);
    auto second = libs::shell::check_archive(anonymous);
    ASSERT_TRUE(first.is_ok() && second.is_ok());
    EXPECT_TRUE(first.value().starts_with("imported-")) << first.value();
    EXPECT_NE(first.value(), second.value());
}

TEST(SoundpackImport, ConflictCheckDecidesInstallUpdateOrRefusal)
{
    using Outcome = std::variant<InstallMode, std::string>;
    const std::string exists_lib = "A sound pack with ID '" + LIBRARY_ID
        + "' already exists.\nPlease remove the existing sound pack and try again.";
    struct Case {
        const char* name;
        std::string id;
        std::string archive_extra; // added to the archive's config
        PackKindHint hint;
        std::string installed_at;     // "" none, else the folder below the root
        std::string installed_config; // "" no config.json in it
        Outcome expected;
    } cases[] = {
        { "new", "my-pack", "", PackKindHint::Keyboard, "", "", InstallMode::Install },
        { "built-in id", "eg-oreo", "", PackKindHint::Keyboard, "", "",
            "'keyboard/eg-oreo' is the ID of a built-in sound pack, so the built-in one would hide the pack you are "
            "importing.\nEdit the pack's config.json to use a different ID and try again." },
        { "built-in keyboard id as a mouse pack", "eg-oreo", "", PackKindHint::Mouse, "", "", InstallMode::Install },
        { "a custom copy of a built-in id is installed, not built-in", "eg-oreo", "", PackKindHint::Keyboard,
            "keyboard/eg-oreo", "{}",
            "A sound pack with ID 'eg-oreo' already exists.\nPlease remove the existing sound pack and try again." },
        { "installed, no library id", "my-pack", R"(, "version": 9)", PackKindHint::Keyboard, "keyboard/my-pack",
            R"({"version": 1})",
            "A sound pack with ID 'my-pack' already exists.\nPlease remove the existing sound pack and try again." },
        { "library pack without a version in the archive", LIBRARY_ID, "", PackKindHint::Keyboard,
            "keyboard/" + LIBRARY_ID, R"({"version": 1})", exists_lib },
        { "same version installed", LIBRARY_ID, R"(, "version": 3)", PackKindHint::Keyboard, "keyboard/" + LIBRARY_ID,
            R"({"version": 3})", "You already have version 3 of this sound pack, which is this one or newer." },
        { "newer installed", LIBRARY_ID, R"(, "version": "3")", PackKindHint::Keyboard, "keyboard/" + LIBRARY_ID,
            R"({"version": 5})", "You already have version 5 of this sound pack, which is this one or newer." },
        { "older installed", LIBRARY_ID, R"(, "version": 3)", PackKindHint::Keyboard, "keyboard/" + LIBRARY_ID,
            R"({"version": 2})", InstallMode::Update },
        { "installed copy without a readable version", LIBRARY_ID, R"(, "version": 3)", PackKindHint::Keyboard,
            "keyboard/" + LIBRARY_ID, "", InstallMode::Update },
        { "the kind from the config finds the mouse copy", LIBRARY_ID, R"(, "version": 3, "type": "mouse")",
            PackKindHint::FromConfig, "mouse/" + LIBRARY_ID, R"({"version": 2})", InstallMode::Update },
        { "a keyboard hint looks in the keyboard folder", LIBRARY_ID, R"(, "version": 3, "type": "mouse")",
            PackKindHint::Keyboard, "mouse/" + LIBRARY_ID, R"({"version": 2})", InstallMode::Install },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Utf8TempDir dir;
        auto root = dir / "soundpacks";
        if (!c.installed_at.empty()) {
            fs::create_directories(root / c.installed_at);
            if (!c.installed_config.empty())
                write_file(root / c.installed_at / "config.json", c.installed_config);
        }
        auto archive = pack_zip(dir / "p.zip", pack_config(c.id, c.archive_extra));
        auto before = listing(root);
        auto plan = libs::shell::plan_install(archive, c.hint, c.id, root);
        if (auto* mode = std::get_if<InstallMode>(&c.expected)) {
            ASSERT_TRUE(plan.is_ok()) << plan.error().message();
            EXPECT_EQ(plan.value(), *mode);
        } else {
            ASSERT_TRUE(plan.is_error());
            EXPECT_EQ(plan.error().message(), std::get<std::string>(c.expected));
        }
        EXPECT_EQ(listing(root), before) << "the check writes nothing";
    }
}

TEST(SoundpackImport, ConflictCheckOfAnUnreadableArchive)
{
    Utf8TempDir dir;
    write_file(dir / "junk.zip", "junk");
    auto plan = libs::shell::plan_install(dir / "junk.zip", PackKindHint::Keyboard, "x", dir / "root");
    ASSERT_TRUE(plan.is_error());
    EXPECT_TRUE(plan.error().message().starts_with("Failed to read soundpack ID: ")) << plan.error().message();
}

TEST(SoundpackImport, KindHintsAreZeroOneOrTwo)
{
    EXPECT_EQ(libs::shell::kind_hint_from(0), PackKindHint::Keyboard);
    EXPECT_EQ(libs::shell::kind_hint_from(1), PackKindHint::Mouse);
    EXPECT_EQ(libs::shell::kind_hint_from(2), PackKindHint::FromConfig);
    for (double bad : { -1.0, 0.5, 3.0, 1e300 })
        EXPECT_FALSE(libs::shell::kind_hint_from(bad)) << bad;
}

} // namespace
