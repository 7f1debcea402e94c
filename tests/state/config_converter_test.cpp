#include "state/config_converter.h"

#include "state/soundpack_library/pack_test_util.h"
#include "utils/json/json.h"
#include "utils/key_names.h"

#include <gtest/gtest.h>

#include <set>

using namespace state;
using namespace test;
using utils::json::Value;

namespace {

Value parse_file(const std::filesystem::path& path)
{
    auto value = utils::json::parse(read_file(path));
    EXPECT_TRUE(value.is_ok()) << path;
    return value.is_ok() ? value.release_value() : Value();
}

// Timing pairs of one key in a converted file, as text ("[[120.0,200.0]]").
std::string timing_of(const Value& config, const std::string& key)
{
    const auto* definitions = config.find("definitions");
    const auto* definition = definitions ? definitions->find(key) : nullptr;
    if (!definition)
        return "none";
    std::string out = utils::json::to_pretty_string(*definition->find("timing"));
    std::erase_if(out, [](char c) { return c == ' ' || c == '\n'; });
    return out;
}

Value convert_single(const Utf8TempDir& dir, const std::string& defines, bool mouse = false)
{
    write_file(dir / "config.json", R"({"name": "P", "sound": "s.ogg", "defines": )" + defines + "}");
    auto converted = convert_v1_to_v2((dir / "config.json").string(), (dir / "out.json").string(), std::nullopt, mouse);
    EXPECT_TRUE(converted.is_ok()) << converted.error().message();
    return parse_file(dir / "out.json");
}

} // namespace

TEST(KeyCodeTable, CodesAndNames)
{
    auto table = iohook_code_to_key_name();
    EXPECT_EQ(table.size(), 184u);
    struct Case {
        uint32_t code;
        const char* name;
    } cases[] = { { 28, "Enter" }, { 57, "Space" }, { 3612, "NumpadEnter" }, { 57416, "ArrowUp" }, { 61000, "ArrowUp" },
        { 72, "Numpad8" }, { 1, "Escape" }, { 65406, "Find" }, { 58470, "IntlBackslash" }, { 94, "IntlBackslash" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(table.at(c.code), c.name);
    }
    for (uint32_t code : { 84u, 0u, 3654u, 61002u, 61006u })
        EXPECT_FALSE(table.contains(code)) << code;

    // Every name is one the input side produces, except the keys its table
    // does not carry (these first-version sounds never play).
    const std::set<std::string> not_produced { "Again", "AudioVolumeDown", "AudioVolumeMute", "AudioVolumeUp",
        "BrowserBack", "BrowserFavorites", "BrowserForward", "BrowserHome", "BrowserRefresh", "BrowserSearch",
        "BrowserStop", "Clear", "Convert", "Copy", "Cut", "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21",
        "F22", "F23", "F24", "Find", "Fn", "Front", "Help", "HiraganaKatakana", "IntlYen", "KanaMode", "Lang1", "Lang2",
        "LaunchApp1", "LaunchApp2", "LaunchApp3", "LaunchMail", "MediaPlayPause", "MediaSelect", "MediaStop",
        "MediaTrackNext", "MediaTrackPrevious", "NumpadComma", "NumpadEqual", "Paste", "Power", "Props", "Sleep",
        "Stop", "Undo", "WakeUp" };
    for (const auto& [code, name] : table) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(utils::is_key_name(name) || not_produced.contains(name));
    }
}

TEST(ConfigConverter, SingleFormTimings)
{
    struct Case {
        const char* name;
        std::string defines;
        std::string key;
        std::string timing;
    } cases[] = {
        { "enter", R"({"28": [120, 80]})", "Enter", "[[120.0,200.0]]" },
        { "duration not a number", R"({"57": [10, "x"]})", "Space", "[[10.0,110.0]]" },
        { "start not a number", R"({"57": ["x", 50]})", "Space", "[[0.0,50.0]]" },
        { "one element", R"({"57": [5]})", "Space", "none" },
        { "not a list", R"({"57": 5})", "Space", "none" },
        { "hex, minus, letters, empty", R"({"0x1c": [1, 1], "-28": [1, 1], "abc": [1, 1], "": [1, 1]})", "Enter",
            "none" },
        { "plus sign", R"({"+28": [1, 2]})", "Enter", "[[1.0,3.0]]" },
        { "leading zero", R"({"028": [1, 2]})", "Enter", "[[1.0,3.0]]" },
        { "later in byte order wins", R"({"3655": [1, 1], "57415": [2, 2]})", "Home", "[[2.0,4.0]]" },
        { "94 after 58470", R"({"94": [1, 1], "58470": [2, 2]})", "IntlBackslash", "[[1.0,2.0]]" },
        { "alternate code fills a gap", R"({"71": [1, 1], "60999": [2, 2]})", "Home", "[[2.0,4.0]]" },
        { "alternate code passed over", R"({"3655": [1, 1], "60999": [2, 2]})", "Home", "[[1.0,2.0]]" },
        { "exact float values", R"({"28": [0.1, 1]})", "Enter", "[[0.10000000149011612,1.100000023841858]]" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Utf8TempDir dir;
        auto config = convert_single(dir, c.defines);
        EXPECT_EQ(timing_of(config, c.key), c.timing);
    }
    Utf8TempDir dir;
    auto keypad = convert_single(dir, R"({"71": [1, 1], "60999": [2, 2]})");
    EXPECT_EQ(timing_of(keypad, "Numpad7"), "[[1.0,2.0]]");
    auto mouse = convert_single(dir, R"({"1": [0, 10], "4": [0, 10], "28": [0, 10]})", true);
    EXPECT_EQ(timing_of(mouse, "MouseLeft"), "[[0.0,10.0]]");
    EXPECT_EQ(mouse.find("definitions")->members().size(), 1u);
}

TEST(ConfigConverter, OutputShape)
{
    Utf8TempDir dir;
    write_file(dir / "config.json", R"({"version": "1", "tags": ["a"], "name": "P", "id": "p", "sound": "s.ogg",
        "created_at": "old", "license": "x", "author": "me", "defines": {"28": [0, 10]}})");
    ASSERT_TRUE(
        convert_v1_to_v2((dir / "config.json").string(), (dir / "config.json").string(), std::nullopt, false).is_ok());
    auto text = read_file(dir / "config.json");
    EXPECT_FALSE(text.ends_with("\n"));
    auto config = parse_file(dir / "config.json");
    std::vector<std::string> keys;
    for (const auto& member : config.members())
        keys.push_back(member.key);
    EXPECT_EQ(keys,
        (std::vector<std::string> { "audio_file", "author", "config_version", "created_at", "definition_method",
            "definitions", "id", "name", "options", "tags", "v1_conversion", "version" }));
    EXPECT_EQ(config.find("audio_file")->as_string(), "s.ogg");
    EXPECT_EQ(config.find("config_version")->as_string(), "2");
    EXPECT_EQ(config.find("definition_method")->as_string(), "single");
    EXPECT_NE(config.find("created_at")->as_string(), "old");
    EXPECT_TRUE(config.find("created_at")->as_string().ends_with("+00:00"));
    EXPECT_NE(text.find("\"v1_conversion\": 2"), std::string::npos);
    EXPECT_NE(text.find("\"options\": {\n    \"random_pitch\": false,\n    \"recommended_volume\": 1.0\n  }"),
        std::string::npos);
}

TEST(ConfigConverter, SingleFormAudioFileAndFailures)
{
    Utf8TempDir dir;
    write_file(dir / "readme.txt", "x");
    write_file(dir / "Click.MP3", "x");
    write_file(dir / "config.json", R"({"defines": {"28": [0, 10]}})");
    ASSERT_TRUE(
        convert_v1_to_v2((dir / "config.json").string(), (dir / "out.json").string(), std::nullopt, false).is_ok());
    EXPECT_EQ(parse_file(dir / "out.json").find("audio_file")->as_string(), "Click.MP3");

    Utf8TempDir empty;
    write_file(empty / "config.json", R"({"sound": "s.ogg"})");
    ASSERT_TRUE(
        convert_v1_to_v2((empty / "config.json").string(), (empty / "out.json").string(), std::nullopt, false).is_ok());
    EXPECT_TRUE(parse_file(empty / "out.json").find("definitions")->members().empty());

    struct Case {
        const char* name;
        std::string text;
        std::string error;
    } cases[] = {
        { "sound not text", R"({"sound": 5})", "Invalid sound field in V1 config" },
        { "no audio file", R"({"defines": {}})", "No audio file found for single method conversion" },
        { "multi, files missing", R"({"key_define_type": "multi", "defines": {"28": "a.wav"}})",
            "Audio concatenation failed: No audio samples were loaded" },
        { "multi, no defines", R"({"key_define_type": "multi"})",
            "Audio concatenation failed: No audio samples were loaded" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Utf8TempDir folder;
        write_file(folder / "config.json", c.text);
        auto result = convert_v1_to_v2((folder / "config.json").string(), (folder / "out.json").string(), std::nullopt,
            false);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error().message(), c.error);
        EXPECT_FALSE(std::filesystem::exists(folder / "out.json"));
    }
    auto unreadable = convert_v1_to_v2((dir / "none.json").string(), (dir / "out.json").string(), std::nullopt, false);
    EXPECT_TRUE(unreadable.error().message().starts_with("Failed to read V1 config: ")) << unreadable.error().message();
}

TEST(ConfigConverter, MultiFormJoinsFiles)
{
    Utf8TempDir dir;
    write_file(dir / "a.wav", wav_file(48000, 2, 24000));
    write_file(dir / "b.wav", wav_file(48000, 2, 24000));
    write_file(dir / "config.json",
        R"({"key_define_type": "multi", "defines": {"3655": "a.wav", "57415": "b.wav", "28": "a.wav", "30": "missing.wav", "31": "null"}})");
    ASSERT_TRUE(
        convert_v1_to_v2((dir / "config.json").string(), (dir / "config.json").string(), std::nullopt, false).is_ok());
    auto config = parse_file(dir / "config.json");
    EXPECT_EQ(config.find("audio_file")->as_string(), "concatenated_audio.wav");
    EXPECT_EQ(config.find("definition_method")->as_string(), "single");
    EXPECT_EQ(timing_of(config, "Home"), "[[0.0,500.0],[500.0,1000.0]]");
    EXPECT_EQ(timing_of(config, "Enter"), "[[0.0,500.0]]");
    EXPECT_EQ(timing_of(config, "KeyA"), "none");
    EXPECT_EQ(std::filesystem::file_size(dir / "concatenated_audio.wav"), 44u + 96000u * 2);
}

TEST(AudioJoin, FormatsOffsetsAndBackups)
{
    Utf8TempDir dir;
    write_file(dir / "a.wav", wav_file(48000, 2, 24000));
    write_file(dir / "b.wav", wav_file(48000, 2, 24000));
    auto joined = concatenate_audio_files({ "a.wav", "b.wav" }, dir.path().string(), "out.wav");
    ASSERT_TRUE(joined.is_ok()) << joined.error().message();
    EXPECT_DOUBLE_EQ(joined->at("a.wav").offset_ms, 0);
    EXPECT_DOUBLE_EQ(joined->at("b.wav").offset_ms, 500);
    EXPECT_DOUBLE_EQ(joined->at("b.wav").duration_ms, 500);
    EXPECT_EQ(std::filesystem::file_size(dir / "out.wav"), 44u + 96000u * 2);

    // The earlier output is kept as .bak, then .bak.1.
    auto again = concatenate_audio_files({ "a.wav" }, dir.path().string(), "out.wav");
    ASSERT_TRUE(again.is_ok());
    EXPECT_EQ(std::filesystem::file_size(dir / "out.wav.bak"), 44u + 96000u * 2);
    ASSERT_TRUE(concatenate_audio_files({ "a.wav" }, dir.path().string(), "out.wav").is_ok());
    EXPECT_TRUE(std::filesystem::exists(dir / "out.wav.bak.1"));

    // A missing first file leaves the target at 44,100 Hz stereo.
    write_file(dir / "mono.wav", wav_file(22050, 1, 22050));
    auto converted = concatenate_audio_files({ "missing.wav", "mono.wav" }, dir.path().string(), "m.wav");
    ASSERT_TRUE(converted.is_ok()) << converted.error().message();
    EXPECT_DOUBLE_EQ(converted->at("mono.wav").offset_ms, 0);
    EXPECT_NEAR(converted->at("mono.wav").duration_ms, 1000, 1);
    auto header = read_file(dir / "m.wav").substr(22, 6);
    EXPECT_EQ(uint8_t(header[0]), 2); // channels
    EXPECT_EQ(uint8_t(header[2]) | (uint8_t(header[3]) << 8) | (uint8_t(header[4]) << 16), 44100);

    // The first file sets the format.
    write_file(dir / "m48.wav", wav_file(48000, 1, 4800));
    write_file(dir / "s44.wav", wav_file(44100, 2, 4410));
    auto first = concatenate_audio_files({ "m48.wav", "s44.wav" }, dir.path().string(), "f.wav");
    ASSERT_TRUE(first.is_ok());
    auto f = read_file(dir / "f.wav");
    EXPECT_EQ(uint8_t(f[22]), 1);
    EXPECT_EQ(uint8_t(f[24]) | (uint8_t(f[25]) << 8) | (uint8_t(f[26]) << 16), 48000);
    EXPECT_NEAR(first->at("s44.wav").offset_ms, 100, 0.01);

    auto none = concatenate_audio_files({ "missing.wav" }, dir.path().string(), "n.wav");
    ASSERT_TRUE(none.is_error());
    EXPECT_EQ(none.error().message(), "No audio samples were loaded");
    EXPECT_FALSE(std::filesystem::exists(dir / "n.wav"));
}

TEST(AudioJoin, SampleConversionToSixteenBits)
{
    Utf8TempDir dir;
    // Full-scale 16-bit input decodes to about -1.0 and 1.0 and comes back at the limits.
    write_file(dir / "loud.wav", wav_file(44100, 1, 10, 32767));
    write_file(dir / "quiet.wav", wav_file(44100, 1, 10, -32768));
    ASSERT_TRUE(concatenate_audio_files({ "loud.wav", "quiet.wav" }, dir.path().string(), "o.wav").is_ok());
    auto bytes = read_file(dir / "o.wav");
    auto sample = [&](size_t i) { return int16_t(uint8_t(bytes[44 + 2 * i]) | (uint8_t(bytes[45 + 2 * i]) << 8)); };
    EXPECT_GE(sample(0), 32766);
    EXPECT_EQ(sample(10), -32768);
}

TEST(AudioJoin, ProbeDuration)
{
    Utf8TempDir dir;
    write_file(dir / "a.wav", wav_file(44100, 1, 44100));
    auto duration = probe_audio_duration((dir / "a.wav").string());
    ASSERT_TRUE(duration.is_ok());
    EXPECT_NEAR(duration.value(), 1000, 0.5);
    EXPECT_EQ(probe_audio_duration((dir / "none.wav").string()).error().message(), "File does not exist");
    write_file(dir / "text.wav", "not audio at all");
    auto junk = probe_audio_duration((dir / "text.wav").string());
    ASSERT_TRUE(junk.is_ok());
    EXPECT_EQ(junk.value(), 100);
}

TEST(ConfigConverter, ReconvertFromFirstVersionCopy)
{
    const std::string v1 = R"({"id": "p", "name": "P", "sound": "s.ogg", "defines": {"28": [0, 10]}})";
    struct Case {
        const char* name;
        std::string config; // empty: no V1 copy at all
        bool converted;
    } cases[] = {
        { "current revision", R"({"id": "p", "name": "P", "config_version": "2", "v1_conversion": 2})", false },
        { "revision 1", R"({"id": "p", "name": "P", "config_version": "2", "v1_conversion": 1})", true },
        { "no revision", R"({"id": "p", "name": "P", "config_version": "2"})", true },
        { "revision as text", R"({"id": "p", "name": "P", "config_version": "2", "v1_conversion": "2"})", true },
        { "numeric config_version", R"({"id": "p", "name": "P", "config_version": 2})", false },
        { "different id", R"({"id": "q", "name": "P", "config_version": "2"})", false },
        { "different name", R"({"id": "p", "name": "Q", "config_version": "2"})", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Utf8TempDir dir;
        write_file(dir / "config.json", c.config);
        write_file(dir / "config.json.v1.backup", v1);
        auto result = convert_pack_config_file((dir / "config.json").string());
        ASSERT_TRUE(result.is_ok()) << result.error().message();
        EXPECT_EQ(result.value(), c.converted);
        if (c.converted) {
            auto config = parse_file(dir / "config.json");
            EXPECT_EQ(timing_of(config, "Enter"), "[[0.0,10.0]]");
            EXPECT_FALSE(convert_pack_config_file((dir / "config.json").string()).value());
        } else {
            EXPECT_EQ(read_file(dir / "config.json"), c.config);
        }
    }
    Utf8TempDir plain;
    write_file(plain / "config.json", "{}");
    EXPECT_FALSE(convert_pack_config_file((plain / "config.json").string()).value());
}

TEST(ConfigConverter, ReconvertMultiPacks)
{
    const std::string old_config = R"({"id": "p", "name": "P", "config_version": "2", "v1_conversion": 1})";
    Utf8TempDir dir;
    write_file(dir / "a.wav", wav_file(48000, 1, 4800));
    write_file(dir / "concatenated_audio.wav", "old joined audio");
    write_file(dir / "config.json", old_config);
    write_file(dir / "config.json.v1.backup",
        R"({"id": "p", "name": "P", "key_define_type": "multi", "defines": {"28": "a.wav"}})");
    auto result = convert_pack_config_file((dir / "config.json").string());
    ASSERT_TRUE(result.is_ok()) << result.error().message();
    EXPECT_TRUE(result.value());
    EXPECT_NE(read_file(dir / "concatenated_audio.wav"), "old joined audio");
    EXPECT_FALSE(std::filesystem::exists(dir / "concatenated_audio.wav.bak"));
    EXPECT_FALSE(std::filesystem::exists(dir / "concatenated_audio.wav.previous"));

    Utf8TempDir failing;
    write_file(failing / "concatenated_audio.wav", "old joined audio");
    write_file(failing / "config.json", old_config);
    write_file(failing / "config.json.v1.backup",
        R"({"id": "p", "name": "P", "key_define_type": "multi", "defines": {"28": "gone.wav"}})");
    auto failed = convert_pack_config_file((failing / "config.json").string());
    ASSERT_TRUE(failed.is_error());
    EXPECT_EQ(failed.error().message(), "Audio concatenation failed: No audio samples were loaded");
    EXPECT_EQ(read_file(failing / "config.json"), old_config);
    EXPECT_EQ(read_file(failing / "concatenated_audio.wav"), "old joined audio");
}
