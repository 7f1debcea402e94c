#include "state/soundpack_library/identifiers.h"

#include "pack_test_util.h"

#include <gtest/gtest.h>

using namespace state::soundpack_library;
using namespace utils;
using test::Utf8TempDir;
using test::write_file;

namespace {
utils::json::Value parse(const char* text)
{
    auto value = utils::json::parse(text);
    EXPECT_TRUE(value.is_ok()) << text;
    return value.is_ok() ? value.release_value() : utils::json::Value();
}
} // namespace

TEST(PackIdentifiers, NormalizePackId)
{
    struct Case {
        const char* value;
        const char* prefix;
        const char* expected;
    } cases[] = {
        { "  eg-oreo ", "keyboard/", "keyboard/eg-oreo" },
        { "keyboard\\old\\pack", "keyboard/", "keyboard/old/pack" },
        { "Keyboard/x", "keyboard/", "keyboard/Keyboard/x" },
        { "mouse\\ping", "keyboard/", "mouse/ping" },
        { "mouse/ping", "keyboard/", "mouse/ping" },
        { "", "mouse/", "mouse/" },
        { "\u3000ping\u00a0", "mouse/", "mouse/ping" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(normalize_pack_id(c.value, c.prefix), c.expected);
    }
}

TEST(PackIdentifiers, FolderNames)
{
    for (const char* bad : { "", ".", "..", "a.", "a ", "a/b", "a\\b", "C:", "NUL", "nul.json", "COM1.wav", "a\tb",
             "con", "Aux.txt", "CON .txt", "lpt9.tar.gz", "a*b", "a|b", "a\"b", "a<b", "x\xc2\x85y", "\xff\xfe" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(is_valid_folder_name(bad));
    }
    for (const char* good :
        { "my pack", "Pack (new)", "\xc3\xa9-pack", "COM10", "LPT0", "x.CON", "CONSOLE", ".hidden" }) {
        SCOPED_TRACE(good);
        EXPECT_TRUE(is_valid_folder_name(good));
    }
}

TEST(PackIdentifiers, BuiltinAndSafeIdentifiers)
{
    EXPECT_TRUE(is_builtin_soundpack("keyboard/eg-oreo"));
    EXPECT_TRUE(is_builtin_soundpack("mouse/vibrate"));
    EXPECT_FALSE(is_builtin_soundpack("Keyboard/eg-oreo"));
    EXPECT_FALSE(is_builtin_soundpack("keyboard/eg-oreo "));

    EXPECT_TRUE(is_safe_pack_identifier("keyboard/my pack"));
    EXPECT_TRUE(is_safe_pack_identifier("mouse/ping"));
    for (const char* bad : { "keyboard/..", "keyboard/a/b", "themes/x", "keyboard/", "keyboard", "mouse/..\\x" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(is_safe_pack_identifier(bad));
    }
}

TEST(PackIdentifiers, InstallTarget)
{
    Utf8TempDir dir;
    auto target = dir / "keyboard/eg-oreo";
    EXPECT_EQ(check_install_target(target, "keyboard/eg-oreo").kind, InstallTarget::Kind::Builtin);
    EXPECT_EQ(check_install_target(dir / "keyboard/mine", "keyboard/mine").kind, InstallTarget::Kind::Free);
    std::filesystem::create_directories(target);
    auto state = check_install_target(target, "keyboard/eg-oreo");
    EXPECT_EQ(state.kind, InstallTarget::Kind::AlreadyInstalled);
    EXPECT_EQ(state.detail, target.string());
}

TEST(PackIdentifiers, PackIdFromConfig)
{
    EXPECT_EQ(pack_id_from_config(parse(R"({"id":"pack"})")).id, "pack");
    EXPECT_FALSE(pack_id_from_config(parse(R"({"id":"pack"})")).generated);
    EXPECT_EQ(pack_id_from_config(parse(R"({"id":" x "})")).id, " x ");
    for (const char* text : { R"({"id":"   "})", R"({"id":7})", "{}", "[]" }) {
        SCOPED_TRACE(text);
        auto config = parse(text);
        auto first = pack_id_from_config(config);
        auto second = pack_id_from_config(config);
        EXPECT_TRUE(first.generated);
        EXPECT_TRUE(first.id.starts_with("imported-"));
        EXPECT_EQ(first.id.size(), std::string("imported-").size() + 36);
        EXPECT_EQ(first.id[9 + 14], '4'); // version nibble
        EXPECT_NE(first.id, second.id);
    }
}

TEST(PackIdentifiers, PackKindFromConfig)
{
    auto from = [](const utils::json::Value& config) {
        return pack_kind_from_config(config, PackKindHint::FromConfig);
    };
    EXPECT_EQ(from(parse(R"({"type":"Mouse"})")), "keyboard");
    EXPECT_EQ(from(parse(R"({"type":"mouse"})")), "mouse");
    EXPECT_EQ(from(parse(R"({"defs":{"MouseLeft":1}})")), "mouse");
    EXPECT_EQ(from(parse(R"({"defs":{"WheelUp":1}})")), "mouse");
    EXPECT_EQ(from(parse(R"({"defs":{"KeyA":1}})")), "keyboard");
    EXPECT_EQ(from(parse(R"({"soundpack_type":"mouse"})")), "keyboard");
    EXPECT_EQ(pack_kind_from_config(parse(R"({"type":"keyboard"})"), PackKindHint::Mouse), "mouse");
    EXPECT_EQ(pack_kind_from_config(parse(R"({"type":"mouse"})"), PackKindHint::Keyboard), "keyboard");
}

TEST(PackIdentifiers, ConfigVersionNumber)
{
    for (const char* text : { R"({"version":3})", R"({"version":"3"})", R"({"version":" +3 "})" }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(config_version_number(parse(text)), 3u);
    }
    for (const char* text :
        { R"({"version":-3})", R"({"version":3.5})", R"({"version":"3.0"})", R"({"version":"-3"})", R"({"version":""})",
            R"({"version":true})", R"({"version":"+"})", R"({"version":"18446744073709551616"})", R"({})" }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(config_version_number(parse(text)), std::nullopt);
    }
    EXPECT_EQ(config_version_number(parse(R"({"version":"18446744073709551615"})")), 18446744073709551615ull);
}

TEST(PackIdentifiers, InstalledPackVersion)
{
    Utf8TempDir dir;
    auto pack = dir / "pack";
    EXPECT_EQ(installed_pack_version(pack, 4).kind, InstalledVersion::Kind::NotInstalled);
    std::filesystem::create_directories(pack);
    EXPECT_EQ(installed_pack_version(pack, 4).kind, InstalledVersion::Kind::VersionUnreadable);
    write_file(pack / "config.json", R"({"version": "4"})");
    auto same = installed_pack_version(pack, 4);
    EXPECT_EQ(same.kind, InstalledVersion::Kind::SameOrNewer);
    EXPECT_EQ(same.version, 4u);
    auto older = installed_pack_version(pack, 5);
    EXPECT_EQ(older.kind, InstalledVersion::Kind::Older);
    EXPECT_EQ(older.version, 4u);
    write_file(pack / "config.json", "{ not json");
    EXPECT_EQ(installed_pack_version(pack, 4).kind, InstalledVersion::Kind::VersionUnreadable);
}

TEST(PackIdentifiers, Messages)
{
    EXPECT_EQ(builtin_clash_message("keyboard/eg-oreo"),
        "The ID 'eg-oreo' belongs to a sound pack that ships with Clackwave (keyboard/eg-oreo).\n"
        "Importing it would install a pack that never plays.\nPlease use a different ID.");
    EXPECT_EQ(already_exists_message("x"),
        "A sound pack with ID 'x' already exists.\nPlease remove the existing sound pack and try again.");
    EXPECT_EQ(invalid_pack_id_message("a/b"), "The sound pack ID 'a/b' is not a valid folder name.");
}
