#include "state/manifest.h"

#include "support/temp_dir.h"
#include "utils/log_buffer.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using state::AppManifest;

namespace {

AppManifest fixed()
{
    AppManifest m = AppManifest::create_for("/d/data", "/app/soundpacks");
    m.app.build_date = { 1735787045, 0 };
    m.metadata.created_at = { 1735787045, 123000000 };
    m.metadata.last_updated = { 1735787045, 123456000 };
    return m;
}

const char* FIXED_TEXT = R"({
  "app": {
    "name": "Clackwave",
    "version": "3.5.11",
    "description": "Mechanical keyboard sound simulator",
    "build_date": "2025-01-02T03:04:05Z",
    "git_commit": null,
    "git_branch": "main",
    "build_type": "release"
  },
  "compatibility": {
    "min_os_version": "Linux",
    "supported_architectures": [
      "ARCH"
    ]
  },
  "paths": {
    "config": "/d/data/config.json",
    "themes": "/d/data/themes.json",
    "soundpack_cache": "/d/data/soundpack_cache.json",
    "soundpacks_dir": "/app/soundpacks",
    "data_dir": "/d/data"
  },
  "metadata": {
    "created_at": "2025-01-02T03:04:05.123Z",
    "last_updated": "2025-01-02T03:04:05.123456Z",
    "platform": "linux"
  }
})";

std::string fixed_text()
{
    std::string text = FIXED_TEXT;
    text.replace(text.find("ARCH"), 4, state::supported_architectures().front());
    return text;
}

AppManifest fresh()
{
    return fixed();
}

std::vector<std::string> log_since(std::uint64_t generation)
{
    std::vector<std::string> lines;
    auto count = utils::LOG_GENERATION.load() - generation;
    for (auto& line : utils::lines_from(count))
        lines.push_back(line.substr(13));
    return lines;
}

void replace_all(std::string& text, std::string_view from, std::string_view to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

TEST(Manifest, FileForm)
{
    EXPECT_EQ(state::to_json_text(fixed()), fixed_text());
    auto back = state::from_json_text(fixed_text());
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, fixed());
}

TEST(Manifest, FirstStartCreatesTheFileAndLaterStartsOnlyRead)
{
    utils::DEBUG_LOGGING = true;
    test::TempDir dir;
    auto file = dir / "data/manifest.json";
    auto generation = utils::LOG_GENERATION.load();
    EXPECT_EQ(AppManifest::load_or_create_at(file, &fresh), fixed());
    EXPECT_EQ(log_since(generation), std::vector<std::string> { "📝 Creating new app manifest" });
    EXPECT_EQ(test::read_file(file), fixed_text());

    // An older version's valid file is loaded and left byte for byte.
    std::string older = fixed_text();
    replace_all(older, "3.5.11", "3.0.0");
    replace_all(older, "\"build_type\": \"release\"", "\"build_type\": \"release\",\n    \"extra\": [1, 2]");
    test::write_file(file, older);
    generation = utils::LOG_GENERATION.load();
    auto loaded = AppManifest::load_or_create_at(file, &fresh);
    EXPECT_EQ(loaded.app.version, "3.0.0");
    EXPECT_EQ(log_since(generation), std::vector<std::string> { "✅ Loaded app manifest from " + file.string() });
    EXPECT_EQ(test::read_file(file), older);
}

TEST(Manifest, AcceptedForms)
{
    struct Case {
        const char* name;
        std::string from;
        std::string to;
    } cases[] = {
        { "git_commit missing", "    \"git_commit\": null,\n", "" },
        { "git_commit a string", "\"git_commit\": null", "\"git_commit\": \"abc123\"" },
        { "metadata as an array",
            "{\n    \"created_at\": \"2025-01-02T03:04:05.123Z\",\n    \"last_updated\": \"2025-01-02T03:04:05.123456Z\",\n    \"platform\": \"linux\"\n  }",
            "[\"2025-01-02T03:04:05.123Z\", \"2025-01-02T03:04:05.123456Z\", \"linux\"]" },
        { "offset of two hours", "\"build_date\": \"2025-01-02T03:04:05Z\"",
            "\"build_date\": \"2025-01-02T05:04:05+02:00\"" },
        { "no architectures", "[\n      \"" + state::supported_architectures().front() + "\"\n    ]", "[]" },
        { "white space around", "{\n  \"app\"", " \r\n\t{\n  \"app\"" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = fixed_text();
        auto at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        auto decoded = state::from_json_text(text);
        ASSERT_TRUE(decoded) << decoded.error().message();
        EXPECT_EQ(decoded->app.build_date, (utils::UtcTime { 1735787045, 0 }));
    }
}

TEST(Manifest, DamagedFilesAreSetAsideAndReplaced)
{
    std::string no_platform = fixed_text();
    no_platform.replace(no_platform.find(",\n    \"platform\": \"linux\""), 25, "");
    std::string duplicate = fixed_text();
    duplicate.replace(duplicate.find("\"git_branch\""), 0, "\"git_branch\": \"x\",\n    ");
    struct Case {
        const char* name;
        std::string content;
        const char* line;
    } cases[] = {
        { "empty", "", "❌ Failed to parse manifest.json: " },
        { "white space only", "  \n", "❌ Failed to parse manifest.json: " },
        { "byte-order mark", "\xEF\xBB\xBF" + fixed_text(), "❌ Failed to parse manifest.json: " },
        { "text after the value", fixed_text() + "x", "❌ Failed to parse manifest.json: " },
        { "a field missing", no_platform, "❌ Failed to parse manifest.json: " },
        { "a key twice", duplicate, "❌ Failed to parse manifest.json: " },
        { "not UTF-8", "{\"app\": \"\xff\"}", "❌ Failed to read manifest.json: " },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        auto file = dir / "manifest.json";
        test::write_file(file, c.content);
        auto generation = utils::LOG_GENERATION.load();
        EXPECT_EQ(AppManifest::load_or_create_at(file, &fresh), fixed());
        auto lines = log_since(generation);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << lines[0];
        EXPECT_EQ(lines[1], "   The damaged manifest was kept at: " + (dir / "manifest.json.corrupt").string());
        EXPECT_EQ(test::read_file(file), fixed_text());
        EXPECT_EQ(test::read_file(dir / "manifest.json.corrupt"), c.content);
    }
}

TEST(Manifest, FailedSavesAreLoggedAndTheStartGoesOn)
{
    test::TempDir dir;
    fs::create_directories(dir / "data/manifest.json");
    auto generation = utils::LOG_GENERATION.load();
    EXPECT_EQ(AppManifest::load_or_create_at(dir / "data/manifest.json", &fresh), fixed());
    auto lines = log_since(generation);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("❌ Failed to read manifest.json: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "   It is left as it is; this run uses a fresh manifest it does not save.");
    EXPECT_TRUE(fs::is_directory(dir / "data/manifest.json"));
    EXPECT_FALSE(fs::exists(dir / "data/manifest.json.corrupt"));

    test::write_file(dir / "blocked", "");
    generation = utils::LOG_GENERATION.load();
    EXPECT_EQ(AppManifest::load_or_create_at(dir / "blocked/data/manifest.json", &fresh), fixed());
    lines = log_since(generation);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("❌ Failed to create manifest.json: Failed to create data directory: ", 0), 0u)
        << lines.back();
}
