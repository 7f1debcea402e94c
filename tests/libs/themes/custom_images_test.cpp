#include "libs/themes/custom_images.h"

#include "libs/themes/theme_fixtures.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <regex>

using namespace libs::themes;
using test::TempDir;
namespace fs = std::filesystem;

namespace {

struct Store {
    TempDir root;
    fs::path folder = root / "custom_images";
    fs::path owned = root / "data" / "owned-images.json";
    fs::path config = root / "data" / "config.json";
    fs::path saved = root / "data" / "saved_themes.json";

    StoredImage store(std::string_view bytes)
    {
        auto stored = store_custom_image(folder, owned, bytes);
        EXPECT_TRUE(stored.is_ok()) << (stored.is_ok() ? "" : stored.error().message());
        return stored.is_ok() ? stored.value() : StoredImage {};
    }
    OwnedMarks marks() { return std::get<OwnedList>(load_owned_images(owned)).images; }
    std::vector<fs::path> clean(utils::UtcTime now)
    {
        return remove_unused_images(folder, owned, config, saved, root / "data", 604'800, now);
    }
};

constexpr std::int64_t WEEK = 604'800;

} // namespace

TEST(CustomImageStore, NamedByContentStoredOnce)
{
    Store s;
    std::string png = test::picture("png", 8, 8);
    auto first = s.store(png);
    EXPECT_TRUE(std::regex_match(first.file_name, std::regex("img-[0-9a-f]{32}\\.png")));
    EXPECT_TRUE(first.created);
    EXPECT_EQ(test::read_file(s.folder / first.file_name), png);
    EXPECT_EQ(s.marks(), (OwnedMarks { { first.file_name, std::nullopt } }));

    auto again = s.store(png);
    EXPECT_EQ(again.file_name, first.file_name);
    EXPECT_FALSE(again.created);
    for (const auto& entry : fs::directory_iterator(s.folder))
        EXPECT_FALSE(entry.path().string().ends_with(".partial")) << "no temporary file left";
}

TEST(CustomImageStore, RealTypeDecidesAndLiesAreRefused)
{
    Store s;
    std::string jpeg = test::picture("jpeg", 8, 8);
    EXPECT_TRUE(s.store(jpeg).file_name.ends_with(".jpg"));
    EXPECT_TRUE(s.store(test::picture("ico", 16, 16)).file_name.ends_with(".ico"));
    for (std::string lie : { std::string("<svg onload='alert(1)'/>"), std::string("BM<html>"), jpeg.substr(0, 40) }) {
        auto refused = store_custom_image(s.folder, s.owned, lie);
        ASSERT_TRUE(refused.is_error());
        EXPECT_EQ(refused.error().message(), NOT_AN_IMAGE);
    }
}

TEST(CustomImageStore, ExistingFileOfOtherLengthOrKind)
{
    Store s;
    std::string png = test::picture("png", 8, 8);
    std::string name = custom_image_file_name(png).value();
    test::write_file(s.folder / name, "short");
    auto replaced = s.store(png);
    EXPECT_FALSE(replaced.created);
    EXPECT_EQ(test::read_file(s.folder / name), png);
    EXPECT_FALSE(fs::exists(s.owned)) << "a file that existed before is never added";

    std::string other = test::picture("png", 9, 9);
    fs::create_directories(s.folder / custom_image_file_name(other).value());
    auto failed = store_custom_image(s.folder, s.owned, other);
    ASSERT_TRUE(failed.is_error());
    EXPECT_TRUE(failed.error().message().starts_with("Could not save the image: ")) << failed.error().message();
}

TEST(CustomImageStore, DamagedOwnedListIsSetAside)
{
    Store s;
    test::write_file(s.owned, "{not json");
    std::string png = test::picture("png", 8, 8);
    auto stored = s.store(png);
    EXPECT_TRUE(stored.created);
    EXPECT_EQ(test::read_file(s.owned.string() + ".corrupt"), "{not json");
    EXPECT_EQ(s.marks().size(), 1u) << "a new list holding only the new image";

    EXPECT_TRUE(deserialize_owned_images("{}").is_ok());
    EXPECT_TRUE(deserialize_owned_images(R"({"images": {"a": 1}})").is_error());
    EXPECT_TRUE(deserialize_owned_images(R"({"images": {}, "images": {}})").is_error());
    EXPECT_TRUE(deserialize_owned_images(R"({"images": {"a": "2024-01-01T00:00:00Z"}, "other": 1})").is_ok());
}

TEST(CustomImageCleanUp, MarksThenDeletesAfterAWeek)
{
    Store s;
    auto used_by_look = s.store(test::picture("png", 8, 8, 1));
    auto used_by_saved = s.store(test::picture("png", 8, 8, 2));
    auto used_by_copy = s.store(test::picture("png", 8, 8, 3));
    auto unused = s.store(test::picture("png", 8, 8, 4));
    auto only_in_colors_list = s.store(test::picture("png", 8, 8, 5));
    test::write_file(s.config, "{\"logo\": \"/custom-images/" + used_by_look.file_name + "\"}");
    test::write_file(s.saved, "{\"themes\": [\"" + used_by_saved.file_name + "\"]}");
    test::write_file(s.root / "data" / "saved_themes.json.corrupt", used_by_copy.file_name);
    test::write_file(s.root / "data" / "themes.json", only_in_colors_list.file_name);

    utils::UtcTime t0 { 1'700'000'000, 500 };
    EXPECT_TRUE(s.clean(t0).empty());
    auto marks = s.marks();
    EXPECT_EQ(marks.at(unused.file_name), t0);
    EXPECT_EQ(marks.at(only_in_colors_list.file_name), t0) << "the colours list is not a reference file";
    EXPECT_FALSE(marks.at(used_by_look.file_name));

    EXPECT_TRUE(s.clean({ t0.seconds + WEEK, 500 }).empty()) << "exactly a week: kept";
    EXPECT_EQ(s.marks().at(unused.file_name), t0) << "the first mark stays";
    auto deleted = s.clean({ t0.seconds + WEEK + 1, 0 });
    ASSERT_EQ(deleted.size(), 2u);
    EXPECT_FALSE(fs::exists(s.folder / unused.file_name));
    EXPECT_TRUE(fs::exists(s.folder / used_by_saved.file_name));
    EXPECT_TRUE(fs::exists(s.folder / used_by_copy.file_name));
    EXPECT_FALSE(s.marks().contains(unused.file_name));

    // Storing the same bytes again clears a mark.
    auto mark_again = s.store(test::picture("png", 8, 8, 4));
    s.clean({ t0.seconds + 2 * WEEK, 0 });
    EXPECT_TRUE(s.marks().at(mark_again.file_name));
    s.store(test::picture("png", 8, 8, 4));
    EXPECT_FALSE(s.marks().at(mark_again.file_name));
}

TEST(CustomImageCleanUp, LeavesWhatItMustNotTouch)
{
    Store s;
    TempDir outside;
    test::write_file(outside / "precious.png", "keep me");
    fs::create_directories(s.folder);
    std::string link_name = "img-" + std::string(32, 'a') + ".png";
    std::string folder_name = "img-" + std::string(32, 'b') + ".png";
    std::string odd_name = "img-" + std::string(32, 'C') + ".png";
    fs::create_symlink(outside / "precious.png", s.folder / link_name);
    fs::create_directories(s.folder / folder_name);
    test::write_file(s.folder / odd_name, "x");
    utils::UtcTime old { 1000, 0 };
    save_owned_images(s.owned,
        { { link_name, old }, { folder_name, old }, { odd_name, old }, { "img-gone.png", old } });

    EXPECT_TRUE(s.clean({ 1000 + 2 * WEEK, 0 }).empty());
    EXPECT_EQ(test::read_file(outside / "precious.png"), "keep me");
    EXPECT_TRUE(fs::is_symlink(s.folder / link_name));
    EXPECT_TRUE(fs::is_directory(s.folder / folder_name));
    EXPECT_TRUE(fs::exists(s.folder / odd_name));
    auto marks = s.marks();
    EXPECT_TRUE(marks.contains(folder_name));
    EXPECT_FALSE(marks.contains("img-gone.png")) << "a name whose file is gone leaves the list";

    // An unreadable reference file stops the run before anything changes.
    fs::create_directories(s.config);
    std::string before = test::read_file(s.owned);
    EXPECT_TRUE(s.clean({ 1000 + 3 * WEEK, 0 }).empty());
    EXPECT_EQ(test::read_file(s.owned), before);
}

TEST(CustomImageReferences, OnlyPlainNamesInsideTheFolder)
{
    fs::path folder = "/x/custom_images";
    EXPECT_EQ(custom_image_path(folder, "/custom-images/img-a.png"), folder / "img-a.png");
    EXPECT_FALSE(custom_image_path(folder, "/custom-images/../config.json"));
    EXPECT_FALSE(custom_image_path(folder, "/custom-images/a/b.png"));
    EXPECT_FALSE(custom_image_path(folder, "/custom-images/"));
    EXPECT_FALSE(custom_image_path(folder, "/elsewhere/a.png"));
}
