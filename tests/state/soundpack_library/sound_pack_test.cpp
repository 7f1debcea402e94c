#include "state/soundpack_library/sound_pack.h"

#include <gtest/gtest.h>

using namespace state::soundpack_library;

namespace {

std::string pack_with(const std::string& extra, const std::string& definitions = "{}")
{
    return R"({"id": "p", "name": "P", "definition_method": "single", )" + extra + R"( "definitions": )" + definitions
        + "}";
}

} // namespace

TEST(SoundPackReader, MinimalPackTakesDefaults)
{
    auto pack = parse_sound_pack(pack_with(""));
    ASSERT_TRUE(pack.is_ok()) << pack.error().message();
    EXPECT_EQ(pack->id, "p");
    EXPECT_FALSE(pack->description.has_value());
    EXPECT_FLOAT_EQ(pack->options.recommended_volume, 1.0f);
    EXPECT_FALSE(pack->options.random_pitch);
    EXPECT_EQ(pack->soundpack_type, SoundpackType::Keyboard);
    EXPECT_EQ(pack->config_version_num, 2u);
    EXPECT_TRUE(pack->definitions.empty());
}

TEST(SoundPackReader, Variations)
{
    struct Case {
        const char* name;
        std::string text;
        std::string error_prefix; // empty: reads
    } cases[] = {
        { "missing name before definitions", R"({"id": "p"})", "missing field `name`" },
        { "Mouse", pack_with(R"("soundpack_type": "Mouse",)"), "" },
        { "lower-case mouse", pack_with(R"("soundpack_type": "mouse",)"),
            "unknown variant `mouse`, expected `Keyboard` or `Mouse`" },
        { "object form", pack_with(R"("soundpack_type": {"Mouse": null},)"), "" },
        { "null type", pack_with(R"("soundpack_type": null,)"), "invalid type: null" },
        { "text config_version", pack_with(R"("config_version": "2",)"), "" },
        { "numeric config_version", pack_with(R"("config_version": 2,)"), "invalid type: integer `2`" },
        { "null config_version", pack_with(R"("config_version": null,)"), "" },
        { "flat timing", pack_with("", R"({"KeyA": {"timing": [0, 120]}})"), "invalid type: integer `0`" },
        { "three numbers", pack_with("", R"({"KeyA": {"timing": [[0, 120, 5]]}})"), "invalid length 3" },
        { "null options", pack_with(R"("options": null,)"), "invalid type: null, expected struct SoundpackOptions" },
        { "extra keys", pack_with(R"("mouse": true,)", R"({"KeyA": {"volume": 3}})"), "" },
        { "name twice", R"({"id": "p", "name": "a", "name": "b", "definition_method": "x", "definitions": {}})",
            "duplicate field `name`" },
        { "config_version_num 3", pack_with(R"("config_version_num": 3,)"), "" },
        { "config_version_num -1", pack_with(R"("config_version_num": -1,)"), "invalid" },
        { "config_version_num 2.5", pack_with(R"("config_version_num": 2.5,)"), "invalid" },
        { "short array form", R"(["p", "P"])", "invalid length 2, expected struct SoundPack with 16 elements" },
        { "trailing text", pack_with("") + " x", "trailing characters" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pack = parse_sound_pack(c.text);
        if (c.error_prefix.empty()) {
            EXPECT_TRUE(pack.is_ok()) << pack.error().message();
        } else {
            ASSERT_TRUE(pack.is_error());
            EXPECT_TRUE(pack.error().message().starts_with(c.error_prefix)) << pack.error().message();
            EXPECT_NE(pack.error().message().find(" at line "), std::string::npos) << pack.error().message();
        }
    }
}

TEST(SoundPackReader, DefinitionsAndOptions)
{
    auto pack = parse_sound_pack(pack_with(R"("options": {"recommended_volume": 0.6}, "soundpack_type": "Mouse",)",
        R"({"KeyA": {"timing": [[0, 120], [150.5, 260]]}, "KeyB": {"timing": [[1, 2]]}, "KeyB": {}, "KeyC": {"audio_file": "c.wav"}})"));
    ASSERT_TRUE(pack.is_ok()) << pack.error().message();
    EXPECT_FLOAT_EQ(pack->options.recommended_volume, 0.6f);
    EXPECT_EQ(pack->soundpack_type, SoundpackType::Mouse);
    ASSERT_EQ(pack->definitions.at("KeyA").timing.size(), 2u);
    EXPECT_FLOAT_EQ(pack->definitions.at("KeyA").timing[1].first, 150.5f);
    EXPECT_TRUE(pack->definitions.at("KeyB").timing.empty()); // the later entry wins
    EXPECT_EQ(pack->definitions.at("KeyC").audio_file.value_or(""), "c.wav");
}
