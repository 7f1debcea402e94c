#include "libs/shell/covers.h"
#include "libs/shell/resources.h"

#include "platform/image_codec.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using libs::shell::Response;

// A PNG whose left half is red and right half blue.
std::string two_halves(int width, int height)
{
    platform::Image image { width, height, 3, std::vector<std::uint8_t>(std::size_t(width * height * 3)) };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            auto* pixel = &image.pixels[std::size_t((y * width + x) * 3)];
            pixel[x < width / 2 ? 0 : 2] = 255;
        }
    return platform::encode("png", image).value();
}

// A one-pixel GIF (every GIF counts as one that may move).
const std::string GIF = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                                    "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
    35);

class Covers : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::write_file(pack / "big.png", two_halves(128, 96));
        test::write_file(pack / "wide.png", two_halves(128, 64));
        test::write_file(pack / "small.png", two_halves(32, 32));
        test::write_file(pack / "moving.gif", GIF);
        roots.soundpack_dir = [this](std::string_view id) { return dir / "packs" / std::string(id); };
        roots.covers = std::make_shared<libs::shell::CoverCache>(1u << 20);
    }

    Response serve(std::string_view path) { return libs::shell::serve("app://main" + std::string(path), roots); }
    std::string file(std::string_view name) { return test::read_file(pack / std::string(name)); }

    test::TempDir dir;
    fs::path pack = dir / "packs/keyboard/oreo";
    libs::shell::Roots roots;
};

TEST_F(Covers, ServesTheMiddleSquareAtTheSizeAsked)
{
    auto response = serve("/soundpack-images/keyboard/oreo/wide.png?size=32");
    ASSERT_EQ(response.status, 200);
    EXPECT_EQ(response.content_type, "image/png");
    auto cover = platform::decode("png", response.body).value();
    EXPECT_EQ(cover.width, 32);
    EXPECT_EQ(cover.height, 32);
    // Columns 32 to 96 of the 128: red on the left of the cover, blue on its right.
    auto pixel = [&](int x, int y) { return &cover.pixels[std::size_t((y * 32 + x) * cover.channels)]; };
    EXPECT_GT(pixel(4, 16)[0], 240);
    EXPECT_LT(pixel(4, 16)[2], 15);
    EXPECT_GT(pixel(28, 16)[2], 240);
    EXPECT_LT(pixel(28, 16)[0], 15);
    EXPECT_LT(response.body.size(), file("wide.png").size());
}

TEST_F(Covers, SendsTheFileAsItIsUnlessASmallerCoverIsAsked)
{
    struct Case {
        const char* path;
        const char* file;
    } cases[] = {
        { "/soundpack-images/keyboard/oreo/big.png", "big.png" },
        { "/soundpack-images/keyboard/oreo/big.png?v=1", "big.png" },
        { "/soundpack-images/keyboard/oreo/big.png?size=abc", "big.png" },
        { "/soundpack-images/keyboard/oreo/big.png?size=4096", "big.png" },
        { "/soundpack-images/keyboard/oreo/big.png?size=128", "big.png" },
        { "/soundpack-images/keyboard/oreo/big.png#size=32", "big.png" },
        { "/soundpack-images/keyboard/oreo/small.png?size=64", "small.png" },
        { "/soundpack-images/keyboard/oreo/moving.gif?size=16", "moving.gif" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto response = serve(c.path);
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body, file(c.file));
    }
    EXPECT_EQ(serve("/soundpack-images/keyboard/oreo/moving.gif?size=16").content_type, "image/gif");
    // The segment rules hold whatever the query.
    EXPECT_EQ(serve("/soundpack-images/keyboard/oreo/a..b.png?size=32").status, 400);
    EXPECT_EQ(serve("/soundpack-images/keyboard/oreo/none.png?size=32").status, 404);
    EXPECT_EQ(platform::decode("png", serve("/soundpack-images/keyboard/oreo/big.png?v=2&size=64").body)->width, 64);
}

TEST_F(Covers, MadeOnceAndKeptUntilTheFileChanges)
{
    auto first = serve("/soundpack-images/keyboard/oreo/big.png?size=32");
    auto modified = fs::last_write_time(pack / "big.png");
    // The same length and time but other bytes: the kept cover is served, so
    // the file was not read again.
    auto bytes = file("big.png");
    std::string other(bytes.size(), 'x');
    test::write_file(pack / "big.png", other);
    fs::last_write_time(pack / "big.png", modified);
    EXPECT_EQ(serve("/soundpack-images/keyboard/oreo/big.png?size=32").body, first.body);
    EXPECT_EQ(serve("/soundpack-images/keyboard/oreo/big.png").body, other);
    // Once its time changes, the file is read again.
    fs::last_write_time(pack / "big.png", modified + std::chrono::seconds(5));
    EXPECT_EQ(serve("/soundpack-images/keyboard/oreo/big.png?size=32").body, other);
    // Without a cache every ask is made afresh.
    test::write_file(pack / "big.png", bytes);
    roots.covers.reset();
    EXPECT_EQ(serve("/soundpack-images/keyboard/oreo/big.png?size=32").body, first.body);
}

TEST(CoverCache, DropsTheLeastRecentlyAskedBeyondItsBudget)
{
    libs::shell::CoverCache cache(100);
    libs::shell::FileStamp stamp { fs::file_time_type {}, 1 };
    auto cover = [](char c, std::size_t length) { return libs::shell::Cover { "image/png", std::string(length, c) }; };
    cache.keep("/a", 32, stamp, cover('a', 40));
    cache.keep("/b", 32, stamp, cover('b', 40));
    ASSERT_NE(cache.find("/a", 32, stamp), nullptr);
    cache.keep("/c", 32, stamp, cover('c', 40));
    EXPECT_EQ(cache.find("/b", 32, stamp), nullptr);
    EXPECT_EQ(cache.find("/a", 32, stamp)->bytes, std::string(40, 'a'));
    EXPECT_EQ(cache.find("/c", 32, stamp)->bytes, std::string(40, 'c'));
    EXPECT_EQ(cache.bytes(), 80u);
    // Sizes are kept apart; a stamp that differs is no match.
    EXPECT_EQ(cache.find("/a", 64, stamp), nullptr);
    EXPECT_EQ(cache.find("/a", 32, libs::shell::FileStamp { fs::file_time_type {}, 2 }), nullptr);
    // Kept again: replaced, not counted twice; one larger than the budget is not kept.
    cache.keep("/a", 32, stamp, cover('A', 10));
    EXPECT_EQ(cache.bytes(), 50u);
    cache.keep("/d", 32, stamp, cover('d', 101));
    EXPECT_EQ(cache.find("/d", 32, stamp), nullptr);
    EXPECT_EQ(cache.bytes(), 50u);
}

TEST(CoverSize, ReadsTheSizeKeyOfTheQuery)
{
    struct Case {
        const char* query;
        std::optional<int> size;
    } cases[] = {
        { "size=64", 64 },
        { "v=1&size=32", 32 },
        { "size=16", 16 },
        { "size=256", 256 },
        { "size=15", std::nullopt },
        { "size=257", std::nullopt },
        { "size=6a", std::nullopt },
        { "size=-32", std::nullopt },
        { "size=", std::nullopt },
        { "sizes=64", std::nullopt },
        { "", std::nullopt },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(libs::shell::size_asked(c.query), c.size);
    }
}

} // namespace
