#include "libs/shell/theme_drop.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(ThemeDrop, FirstLocalThemeFileOfAUriList)
{
    struct Case {
        const char* name;
        std::string list;
        std::optional<fs::path> file;
    };
    const std::vector<Case> cases = {
        { "one file", "file:///home/u/Look.kxtheme\r\n", "/home/u/Look.kxtheme" },
        { "percent-encoded", "file:///home/u/My%20Look%C3%A9.kxtheme\r\n", "/home/u/My Looké.kxtheme" },
        { "upper-case extension and scheme", "FILE:///tmp/LOOK.KXTHEME", "/tmp/LOOK.KXTHEME" },
        { "localhost", "file://localhost/tmp/a.kxtheme\r\n", "/tmp/a.kxtheme" },
        { "several: the first theme file in order",
            "file:///tmp/photo.png\r\nfile:///tmp/b.kxtheme\r\nfile:///tmp/a.kxtheme\r\n", "/tmp/b.kxtheme" },
        { "plain line breaks", "file:///tmp/x.txt\nfile:///tmp/c.kxtheme\n", "/tmp/c.kxtheme" },
        { "comments passed over", "# file:///tmp/hidden.kxtheme\r\nfile:///tmp/d.kxtheme\r\n", "/tmp/d.kxtheme" },
        { "wrong extension", "file:///tmp/a.kxtheme.zip\r\nfile:///tmp/a.txt\r\n", std::nullopt },
        { "web address", "https://example.org/a.kxtheme\r\n", std::nullopt },
        { "launch link", "clackwave://theme/a.kxtheme\r\n", std::nullopt },
        { "other machine", "file://server/share/a.kxtheme\r\n", std::nullopt },
        { "bare path is no URI", "/tmp/a.kxtheme\r\n", std::nullopt },
        { "encoded NUL", "file:///tmp/a%00.kxtheme\r\n", std::nullopt },
        { "non-file entries before a file", "https://x/a.kxtheme\r\nfile:///tmp/e.kxtheme", "/tmp/e.kxtheme" },
        { "empty", "", std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(libs::shell::first_theme_file(c.list), c.file);
    }
}

struct Recorder {
    std::vector<std::string> told;
    std::vector<fs::path> queued;
    libs::shell::ThemeDrop drop {
        [this](libs::shell::Phase phase) { told.emplace_back(libs::shell::phase_name(phase)); },
        [this](fs::path file) {
            told.emplace_back("queued");
            queued.push_back(std::move(file));
        },
    };
};

TEST(ThemeDrop, OnlyADragWithAThemeFileIsTakenAndShown)
{
    Recorder r;
    EXPECT_FALSE(r.drop.offered("file:///tmp/a.png\r\nhttps://x/b.kxtheme\r\n"));
    EXPECT_TRUE(r.told.empty());
    r.drop.left();
    EXPECT_FALSE(r.drop.dropped("file:///tmp/a.png\r\n"));
    EXPECT_TRUE(r.queued.empty());
    EXPECT_EQ(r.told, (std::vector<std::string> { "leave", "drop" }));

    r.told.clear();
    EXPECT_TRUE(r.drop.offered("file:///tmp/a.png\r\nfile:///tmp/b.KXTHEME\r\n"));
    EXPECT_EQ(r.told, (std::vector<std::string> { "over" }));
}

TEST(ThemeDrop, ADropHidesTheOverlayThenQueuesOnlyTheFirstThemeFile)
{
    Recorder r;
    ASSERT_TRUE(r.drop.offered("file:///tmp/one.kxtheme\r\n"));
    r.drop.left();
    EXPECT_TRUE(r.drop.dropped("file:///tmp/one.kxtheme\r\nfile:///tmp/two.kxtheme\r\nfile:///tmp/three.kxtheme\r\n"));
    EXPECT_EQ(r.told, (std::vector<std::string> { "over", "leave", "drop", "queued" }));
    EXPECT_EQ(r.queued, (std::vector<fs::path> { "/tmp/one.kxtheme" }));
}

} // namespace
