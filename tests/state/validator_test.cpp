#include "state/soundpack_validator.h"

#include "platform/folders.h"
#include "state/soundpack_library/pack_test_util.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace state;
using namespace test;
using Kind = SoundpackValidation::Kind;

namespace {

SoundpackValidationResult validate_text(const Utf8TempDir& dir, const std::string& text)
{
    write_file(dir / "config.json", text);
    return validate_soundpack_config((dir / "config.json").string());
}

} // namespace

TEST(SoundpackValidator, Outcomes)
{
    struct Case {
        const char* name;
        std::string text;
        Kind kind;
        std::string message;
        std::optional<uint32_t> config_version;
        bool can_be_converted;
    } cases[] = {
        { "spaces around 2", R"({"config_version": " 2 ", "name": "n", "author": "a", "definitions": {}})", Kind::Valid,
            "Valid V2 soundpack configuration", 2, false },
        { "+2", R"({"config_version": "+2", "name": "n", "author": "a", "definitions": {}})", Kind::Valid,
            "Valid V2 soundpack configuration", 2, false },
        { "2.0 judged by keys", R"({"config_version": "2.0", "name": "n"})", Kind::MissingFields,
            "Missing required fields: definitions or defines", std::nullopt, false },
        { "2.5 number", R"({"config_version": 2.5, "name": "n"})", Kind::MissingFields,
            "Missing required fields: definitions or defines", std::nullopt, false },
        { "newer", R"({"config_version": "3", "version": "9"})", Kind::RequiresNewerAppVersion,
            "This soundpack requires a newer version of Clackwave", 3, false },
        { "undeclared v2", R"({"name": "n", "author": "a", "definitions": {}})", Kind::Valid,
            "Valid V2 soundpack configuration", 2, false },
        { "v1 short", R"({"sound": "s.ogg", "defines": {}})", Kind::V1NeedsConversion,
            "Version 1 soundpack detected, needs conversion to V2 format", 1, true },
        { "v1 long", R"({"sound": "s.ogg", "defines": {}, "key_define_type": "single"})", Kind::V1NeedsConversion,
            "Version 1 soundpack with method field detected, needs conversion to V2 format", 1, true },
        { "only name", R"({"name": "n"})", Kind::MissingFields, "Missing required fields: definitions or defines",
            std::nullopt, false },
        { "empty object", "{}", Kind::MissingFields, "Missing required fields: definitions or defines, name",
            std::nullopt, false },
        { "m_author counts", R"({"config_version": 2, "m_author": "a", "definitions": {}})", Kind::MissingFields,
            "Missing required V2 fields: name", 2, false },
        { "all three missing", R"({"config_version": 2})", Kind::MissingFields,
            "Missing required V2 fields: name, author, definitions", 2, false },
        { "pairs pass",
            R"({"config_version": 2, "name": "n", "author": "a", "definitions": {"KeyA": {"timing": [[0, 100], [100, 180]]}, "KeyB": [[0, 100]]}})",
            Kind::Valid, "Valid V2 soundpack configuration", 2, false },
        { "flat timing",
            R"({"config_version": 2, "name": "n", "author": "a", "definitions": {"KeyA": {"timing": [0, 100]}}})",
            Kind::InvalidStructure,
            "V2 structure issues: Invalid timing entry for 'KeyA[0]': expected array; Invalid timing entry for 'KeyA[1]': expected array",
            2, false },
        { "triple",
            R"({"config_version": 2, "name": "n", "author": "a", "definitions": {"KeyA": {"timing": [[0, 100, 5]]}}})",
            Kind::InvalidStructure, "V2 structure issues: Invalid timing array for 'KeyA[0]': expected [start, end]", 2,
            false },
        { "multi audio_file",
            R"({"config_version": 2, "name": "n", "author": "a", "definition_method": "multi", "definitions": {"KeyA": {"audio_file": "a.wav"}}})",
            Kind::Valid, "Valid V2 soundpack configuration", 2, false },
        { "single audio_file",
            R"({"config_version": 2, "name": "n", "author": "a", "definitions": {"KeyA": {"audio_file": "a.wav"}}})",
            Kind::InvalidStructure, "V2 structure issues: Invalid definitions entry for 'KeyA': expected timing array",
            2, false },
        { "byte order", R"({"name": "n", "author": "a", "definitions": {"a": 1, "KeyA": 1, "Enter": 1}})",
            Kind::InvalidStructure,
            "V2 structure issues: Invalid definitions entry for 'Enter': expected timing array; Invalid definitions entry for 'KeyA': expected timing array; Invalid definitions entry for 'a': expected timing array",
            std::nullopt, false },
        { "mouse text", R"({"name": "n", "author": "a", "definitions": {}, "mouse": "yes"})", Kind::InvalidStructure,
            "V2 structure issues: mouse field should be boolean", std::nullopt, false },
        { "mouse false", R"({"name": "n", "author": "a", "definitions": {}, "mouse": false})", Kind::Valid,
            "Valid V2 soundpack configuration", 2, false },
        { "missing wins", R"({"config_version": 2, "author": "a", "definitions": {"KeyA": {"timing": [0]}}})",
            Kind::MissingFields, "Missing required V2 fields: name", 2, false },
        { "definitions not object", R"({"config_version": 2, "name": "n", "author": "a", "definitions": []})",
            Kind::InvalidStructure, "V2 structure issues: definitions field should be an object", 2, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Utf8TempDir dir;
        auto result = validate_text(dir, c.text);
        EXPECT_EQ(result.status.kind, c.kind);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.config_version, c.config_version);
        EXPECT_EQ(result.can_be_converted, c.can_be_converted);
        EXPECT_EQ(result.is_valid_v2, c.kind == Kind::Valid);
    }
}

TEST(SoundpackValidator, UnreadableAndNotJson)
{
    Utf8TempDir dir;
    auto bom = validate_text(dir, "\xEF\xBB\xBF{}");
    EXPECT_EQ(bom.status.kind, Kind::InvalidStructure);
    EXPECT_TRUE(bom.message.starts_with("Invalid JSON format: ")) << bom.message;
    EXPECT_TRUE(bom.status.structure_problem.starts_with("Invalid JSON: ")) << bom.status.structure_problem;
    auto missing = validate_soundpack_config((dir / "none.json").string());
    EXPECT_EQ(missing.status.kind, Kind::InvalidStructure);
    EXPECT_TRUE(missing.message.starts_with("Failed to read config file: Failed to read file")) << missing.message;
    auto version = validate_text(dir, R"({"config_version": "3", "version": "1.2"})");
    EXPECT_EQ(version.version.value_or(""), "1.2");
}

TEST(SoundpackValidator, Archives)
{
    Utf8TempDir dir;
    struct Case {
        const char* name;
        nlohmann::json entries;
        std::string error; // empty: succeeds
    } cases[] = {
        { "v1 pack",
            nlohmann::json::array({ text_entry("p/config.json", R"({"name": "Old", "sound": "s.ogg", "defines": {}})"),
                text_entry("p/s.ogg", "x") }),
            "" },
        { "only m4a",
            nlohmann::json::array({ text_entry("config.json", R"({"name": "n", "author": "a", "definitions": {}})"),
                text_entry("a.m4a", "x") }),
            "No audio files found in soundpack" },
        { "clutter wav",
            nlohmann::json::array({ text_entry("config.json", R"({"name": "n", "author": "a", "definitions": {}})"),
                text_entry("__MACOSX/a.wav", "x") }),
            "No audio files found in soundpack" },
        { "multi method lifts it",
            nlohmann::json::array(
                { text_entry("config.json", R"({"name": "n", "author": "a", "definitions": {}, "method": "multi"})") }),
            "" },
        { "missing fields",
            nlohmann::json::array({ text_entry("config.json", R"({"name": "n"})"), text_entry("a.WAV", "x") }),
            "Missing required fields: definitions or defines" },
        { "structure",
            nlohmann::json::array(
                { text_entry("config.json", R"({"name": "n", "author": "a", "definitions": {"KeyA": 1}})"),
                    text_entry("a.wav", "x") }),
            "Invalid soundpack structure: Invalid definitions entry for 'KeyA': expected timing array" },
        { "newer",
            nlohmann::json::array({ text_entry("config.json", R"({"config_version": 3})"), text_entry("a.wav", "x") }),
            "This soundpack requires a newer version of Clackwave" },
        { "no config", nlohmann::json::array({ text_entry("a.wav", "x") }), "No config.json found in ZIP file" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto archive = make_zip(dir / "p.zip", "deflate", c.entries);
        auto result = validate_soundpack_zip(archive.string());
        if (c.error.empty()) {
            ASSERT_TRUE(result.is_ok()) << result.error().message();
        } else {
            ASSERT_TRUE(result.is_error());
            EXPECT_EQ(result.error().message(), c.error);
        }
    }
    auto archive = make_zip(dir / "named.zip", "store",
        nlohmann::json::array({ text_entry("config.json", R"({"name": "Old", "sound": "s.ogg", "defines": {}})"),
            text_entry("s.ogg", "x") }));
    auto result = validate_soundpack_zip(archive.string());
    ASSERT_TRUE(result.is_ok());
    EXPECT_EQ(result->name, "Old");
    EXPECT_EQ(result->config_bytes, R"({"name": "Old", "sound": "s.ogg", "defines": {}})");
    write_file(dir / "junk.zip", "junk");
    auto junk = validate_soundpack_zip((dir / "junk.zip").string());
    ASSERT_TRUE(junk.is_error());
    EXPECT_TRUE(junk.error().message().starts_with("Invalid ZIP archive: ")) << junk.error().message();
    EXPECT_EQ(validate_soundpack_zip((dir / "none.zip").string()).error().message(),
        "Cannot open ZIP file: No such file or directory");

    // The temporary copies are gone afterwards.
    auto temp = platform::private_temp_dir();
    ASSERT_TRUE(temp.is_ok());
    for (const auto& entry : std::filesystem::directory_iterator(temp.value()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("clackwave-validate-")) << entry.path();
}

TEST(SoundpackValidator, ZipFileBasics)
{
    Utf8TempDir dir;
    auto good = make_zip(dir / "good.zip", "store", nlohmann::json::array({ text_entry("config.json", "{}") }));
    std::filesystem::copy_file(good, dir / "UPPER.ZIP");
    std::filesystem::copy_file(good, dir / "good.zip.txt");
    make_zip(dir / "no-entries.zip", "store", nlohmann::json::array());
    write_file(dir / "zero.zip", "");
    // Only an end record: with a comment, and one that claims an entry.
    std::string end_record("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x03\0", 22);
    write_file(dir / "commented-no-entries.zip", end_record + "abc");
    end_record[10] = 1;
    write_file(dir / "end-record-naming-entries.zip", end_record + "abc");
    write_file(dir / "junk.zip", "this is not an archive at all");
    std::filesystem::create_directory(dir / "folder.zip");
    // A pipe would block a reader that opened it.
    ASSERT_EQ(::mkfifo((dir / "pipe.zip").c_str(), 0600), 0);

    struct Case {
        const char* file;
        std::string error; // empty: passes; a trailing "*": starts with
    } cases[] = {
        { "good.zip", "" },
        { "UPPER.ZIP", "" },
        { "missing.zip", "File does not exist" },
        { "good.zip.txt", "File must be a ZIP archive" },
        { "no-entries.zip", "ZIP file is empty" },
        { "commented-no-entries.zip", "ZIP file is empty" },
        { "zero.zip", "Invalid ZIP file: *" },
        { "end-record-naming-entries.zip", "Invalid ZIP file: *" },
        { "junk.zip", "Invalid ZIP file: *" },
        { "folder.zip", "Cannot open file: Is a directory" },
        { "pipe.zip", "Cannot open file: Not a regular file" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto checked = check_zip_file((dir / c.file).string());
        if (c.error.empty()) {
            EXPECT_TRUE(checked.is_ok()) << checked.error().message();
            continue;
        }
        ASSERT_TRUE(checked.is_error());
        if (c.error.ends_with('*'))
            EXPECT_TRUE(checked.error().message().starts_with(c.error.substr(0, c.error.size() - 1)))
                << checked.error().message();
        else
            EXPECT_EQ(checked.error().message(), c.error);
    }
}
