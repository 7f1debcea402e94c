#include "state/soundpack_library/pack_files.h"
#include "platform/file.h"

#include "pack_test_util.h"
#include "state/json_store.h"

#include <gtest/gtest.h>

using namespace state::soundpack_library;
using namespace packs_test;
namespace fs = std::filesystem;

TEST(PackFiles, AtomicWritesKeepTheOldFileOnFailure)
{
    struct Case {
        const char* name;
        bool folder_at_temp;   // the temp file cannot be created
        bool folder_at_target; // the rename over the target fails
        std::string error_prefix;
    } cases[] = {
        { "replaces", false, false, "" },
        { "temp file cannot be created", true, false, "Failed to write file '" },
        { "target cannot be replaced", false, true, "Failed to replace file '" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto target = dir / "config.json";
        if (c.folder_at_target) {
            write_file(target / "inside", "keep");
        } else {
            write_file(target, "old");
        }
        auto temp = platform::temp_path_for(target);
        if (c.folder_at_temp)
            write_file(temp / "inside", "x");
        auto written = write_file_atomic(target, "new");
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
        if (!c.folder_at_temp) {
            EXPECT_FALSE(fs::exists(temp));
        }
    }
}

TEST(PackFiles, CopyReadsTheWholeSource)
{
    TempDir dir;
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
