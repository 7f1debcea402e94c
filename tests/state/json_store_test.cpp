#include "state/json_store.h"
#include "platform/file.h"

#include "support/file_size_limit.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using utils::json::Value;

namespace {

using test::TempDir;

Value sample()
{
    Value v = Value::object();
    v.set("a", Value::from_u64(1));
    v.set("list", Value::array());
    return v;
}

std::vector<std::string> names_in(const fs::path& dir)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(JsonStore, WriteAtomicCreatesFoldersAndLeavesNoTemp)
{
    TempDir dir;
    fs::path target = dir.path() / "a" / "b" / "store.json";
    ASSERT_TRUE(state::write_atomic(sample(), target).is_ok());
    EXPECT_EQ(test::read_file(target), "{\n  \"a\": 1,\n  \"list\": []\n}");
    EXPECT_EQ(names_in(target.parent_path()), std::vector<std::string> { "store.json" });
}

TEST(JsonStore, FailedReplaceKeepsTargetAndRemovesTemp)
{
    TempDir dir;
    // A non-empty folder where the store should be: the rename cannot replace it.
    fs::path target = dir.path() / "store.json";
    fs::create_directories(target / "inside");
    auto r = state::write_atomic(sample(), target);
    ASSERT_TRUE(r.is_error());
    EXPECT_EQ(r.error().message().rfind("Failed to replace file '" + target.string() + "': ", 0), 0u)
        << r.error().message();
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string> { "store.json" });
}

TEST(JsonStore, FailedTempCreationNamesTempFile)
{
    TempDir dir;
    // A name so long that the temporary file's name is too long to create.
    fs::path target = dir.path() / (std::string(250, 's') + ".json");
    test::write_file(target, "old");
    auto r = state::write_atomic(sample(), target);
    ASSERT_TRUE(r.is_error());
    std::string const start = "Failed to write file '" + target.string() + "." + std::to_string(::getpid()) + ".";
    EXPECT_EQ(r.error().message().rfind(start, 0), 0u) << r.error().message();
    EXPECT_NE(r.error().message().find(".tmp': File name too long"), std::string::npos) << r.error().message();
    EXPECT_EQ(test::read_file(target), "old");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string> { target.filename().string() });
}

TEST(JsonStore, ParentIsAFile)
{
    TempDir dir;
    test::write_file(dir.path() / "file", "x");
    auto r = state::write_atomic(sample(), dir.path() / "file" / "store.json");
    ASSERT_TRUE(r.is_error());
    EXPECT_EQ(r.error().message().rfind("Failed to create directory '" + (dir.path() / "file").string() + "': ", 0),
        0u);
    EXPECT_TRUE(state::ensure_dir(dir.path()).is_ok());
    EXPECT_TRUE(state::ensure_dir(dir.path() / "file").is_error());
}

TEST(JsonStore, WriteBytesAtomicKeepsTheBytesAndTheOldFileOnFailure)
{
    TempDir dir;
    // Bytes that are no JSON at all are written as given.
    const std::string bytes("RIFF\0\x01\xff", 7);
    fs::path target = dir.path() / "pack" / "sound.wav";
    ASSERT_TRUE(state::write_bytes_atomic(bytes, target).is_ok());
    EXPECT_EQ(test::read_file(target), bytes);
    EXPECT_EQ(names_in(target.parent_path()), std::vector<std::string> { "sound.wav" });

    // Failures, each made by something standing in the way.
    test::write_file(dir.path() / "file", "a file, not a folder");
    struct Case {
        fs::path target;
        std::string message_start;
        std::size_t size_limit;
    } cases[] = {
        { target, "Failed to write file '" + target.string() + "." + std::to_string(::getpid()) + ".", 1 },
        { dir.path() / "file" / "x.wav", "Failed to create directory '" + (dir.path() / "file").string() + "': ", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        std::optional<test::FileSizeLimit> limit;
        if (c.size_limit)
            limit.emplace(c.size_limit);
        auto r = state::write_bytes_atomic("new", c.target);
        limit.reset();
        ASSERT_TRUE(r.is_error());
        EXPECT_EQ(r.error().message().rfind(c.message_start, 0), 0u) << r.error().message();
    }
    EXPECT_EQ(test::read_file(target), bytes);
    EXPECT_EQ(names_in(target.parent_path()), std::vector<std::string> { "sound.wav" });
}

TEST(JsonStore, WriteInPlaceReplacesWhole)
{
    TempDir dir;
    fs::path target = dir.path() / "cache.json";
    test::write_file(target, std::string(1000, 'x'));
    ASSERT_TRUE(state::write(sample(), target).is_ok());
    EXPECT_EQ(test::read_file(target), "{\n  \"a\": 1,\n  \"list\": []\n}");
}

TEST(JsonStore, ReadErrors)
{
    TempDir dir;
    fs::path p = dir.path() / "s.json";
    auto missing = state::read(p);
    ASSERT_TRUE(missing.is_error());
    EXPECT_EQ(missing.error().message(), "Failed to read file '" + p.string() + "': No such file or directory");
    EXPECT_TRUE(state::file_missing(p));

    struct Case {
        const char* name;
        const char* bytes;
        const char* error;
    } cases[] = {
        { "empty", "", "EOF while parsing a value at line 1 column 0" },
        { "value and text", "{} {}", "trailing characters at line 1 column 4" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::write_file(p, c.bytes);
        auto r = state::read(p);
        ASSERT_TRUE(r.is_error());
        EXPECT_EQ(r.error().message(), "Failed to parse JSON from '" + p.string() + "': " + c.error);
        EXPECT_FALSE(state::file_missing(p));
    }
    test::write_file(p, "{\"a\": 1}\n");
    auto ok = state::read(p);
    ASSERT_TRUE(ok.is_ok());
    EXPECT_EQ(ok->find("a")->as_u64_bits(), 1u);

    auto decoded = state::read(p, [](const Value& v) { return utils::json::read_string(v); });
    ASSERT_TRUE(decoded.is_error());
    EXPECT_EQ(decoded.error().message().rfind("Failed to parse JSON from '", 0), 0u);
}

TEST(JsonStore, SetAsideNumbersAndNeverReplaces)
{
    TempDir dir;
    fs::path p = dir.path() / "config.json";
    EXPECT_TRUE(std::holds_alternative<state::SetAsideNoFile>(state::set_aside_damaged_file(p)));
    EXPECT_TRUE(names_in(dir.path()).empty());

    const char* expected[] = { "config.json.corrupt", "config.json.corrupt.1", "config.json.corrupt.2" };
    for (int i = 0; i < 3; ++i) {
        std::string bytes = "damaged " + std::to_string(i) + "\xff";
        test::write_file(p, bytes);
        auto outcome = state::set_aside_damaged_file(p);
        ASSERT_TRUE(std::holds_alternative<state::SetAsideMoved>(outcome));
        fs::path moved = std::get<state::SetAsideMoved>(outcome).path;
        EXPECT_EQ(moved, dir.path() / expected[i]);
        EXPECT_EQ(test::read_file(moved), bytes);
        EXPECT_FALSE(fs::exists(p));
    }
    EXPECT_EQ(test::read_file(dir.path() / "config.json.corrupt"), "damaged 0\xff");
}

TEST(JsonStore, SetAsideSkipsGapsAndStopsAtNinetyNine)
{
    TempDir dir;
    fs::path p = dir.path() / "themes.json";
    test::write_file(p, "x");
    test::write_file(dir.path() / "themes.json.corrupt", "first");
    auto outcome = state::set_aside_damaged_file(p);
    ASSERT_TRUE(std::holds_alternative<state::SetAsideMoved>(outcome));
    EXPECT_EQ(std::get<state::SetAsideMoved>(outcome).path, dir.path() / "themes.json.corrupt.1");

    test::write_file(p, "x");
    for (int n = 2; n <= 99; ++n)
        test::write_file(dir.path() / ("themes.json.corrupt." + std::to_string(n)), "");
    auto full = state::set_aside_damaged_file(p);
    ASSERT_TRUE(std::holds_alternative<state::SetAsideFailed>(full));
    EXPECT_EQ(std::get<state::SetAsideFailed>(full).message, "too many saved copies of a damaged config already exist");
    EXPECT_EQ(test::read_file(p), "x");
    EXPECT_FALSE(fs::exists(dir.path() / "themes.json.corrupt.100"));
}
