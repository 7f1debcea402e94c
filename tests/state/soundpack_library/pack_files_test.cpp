#include "state/soundpack_library/pack_files.h"
#include "platform/file.h"

#include "pack_test_util.h"
#include "state/json_store.h"
#include "support/file_size_limit.h"

#include <gtest/gtest.h>

#include <optional>

using namespace state::soundpack_library;
using namespace test;
namespace fs = std::filesystem;

TEST(PackFiles, AtomicWritesKeepTheOldFileOnFailure)
{
    struct Case {
        const char* name;
        bool write_fails;      // the temp file cannot be written
        bool folder_at_target; // the rename over the target fails
        std::string error_prefix;
    } cases[] = {
        { "replaces", false, false, "" },
        { "temp file cannot be written", true, false, "Failed to write file '" },
        { "target cannot be replaced", false, true, "Failed to replace file '" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Utf8TempDir dir;
        auto target = dir / "config.json";
        if (c.folder_at_target) {
            write_file(target / "inside", "keep");
        } else {
            write_file(target, "old");
        }
        std::optional<test::FileSizeLimit> limit;
        if (c.write_fails)
            limit.emplace(1);
        auto written = write_file_atomic(target, "new");
        limit.reset();
        if (c.error_prefix.empty()) {
            ASSERT_TRUE(written.is_ok()) << written.error().message();
            EXPECT_EQ(read_file(target), "new");
        } else {
            ASSERT_TRUE(written.is_error());
            EXPECT_TRUE(written.error().message().starts_with(c.error_prefix)) << written.error().message();
            if (c.folder_at_target) {
                EXPECT_EQ(read_file(target / "inside"), "keep");
            } else {
                EXPECT_EQ(read_file(target), "old");
            }
        }
        // No temporary file stays, whatever happened.
        for (const auto& entry : fs::directory_iterator(dir.path()))
            EXPECT_FALSE(platform::is_temp_file_name(entry.path().filename().string())) << entry.path();
    }
}

TEST(PackFiles, CopyReadsTheWholeSource)
{
    Utf8TempDir dir;
    std::string big(200'000, 'b');
    big += "end";
    write_file(dir / "from", big);
    write_file(dir / "to", "old");
    ASSERT_TRUE(copy_file_atomic(dir / "from", dir / "to").is_ok());
    EXPECT_EQ(read_file(dir / "to"), big);

    auto missing = copy_file_atomic(dir / "missing", dir / "to");
    ASSERT_TRUE(missing.is_error());
    EXPECT_EQ(missing.error().message(), "open: No such file or directory");
    EXPECT_EQ(read_file(dir / "to"), big);
}
