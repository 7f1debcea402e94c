#include "state/themes_config.h"

#include "platform/file.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "utils/notice.h"

#include <gtest/gtest.h>

using namespace state;
using test::TempDir;

namespace {

std::atomic<std::uint32_t> generation { 0 };

SharedColors custom(std::string css)
{
    return SharedColors { SharedColors::Custom { std::move(css) } };
}

} // namespace

TEST(ColorsListFile, MissingOrDamagedGivesAWrittenEmptyList)
{
    TempDir dir;
    ThemesConfigStore fresh(dir / "themes.json", generation);
    EXPECT_TRUE(fresh.snapshot().custom_themes.empty());
    EXPECT_TRUE(std::filesystem::exists(dir / "themes.json"));

    TempDir damaged;
    test::write_file(damaged / "themes.json", R"({"version": "1.0.0", "custom_themes": {}})");
    utils::take_notices();
    ThemesConfigStore store(damaged / "themes.json", generation);
    EXPECT_EQ(test::read_file(damaged / "themes.json.corrupt"), R"({"version": "1.0.0", "custom_themes": {}})");
    EXPECT_TRUE(
        ThemesConfig::deserialize(utils::json::parse(test::read_file(damaged / "themes.json")).value()).is_ok());
    auto notices = utils::take_notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].message,
        "Your colors list was damaged. A copy was kept at " + (damaged / "themes.json.corrupt").string() + ".");
}

TEST(ColorsListFile, UnreadableFileIsLeftAloneAndSavesRefused)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "themes.json");
    utils::take_notices();
    ThemesConfigStore store(dir / "themes.json", generation);
    auto notices = utils::take_notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].message, COLORS_LIST_UNREADABLE);
    auto refused = store.update([](ThemesConfig& list) { (void)add_custom_colors(list, "A", "", "--depth: 1;"); });
    ASSERT_TRUE(refused.is_error());
    EXPECT_EQ(refused.error().message(), COLORS_LIST_UNREADABLE);
    EXPECT_TRUE(store.snapshot().custom_themes.empty()) << "put back after the refused save";
    EXPECT_TRUE(std::filesystem::is_directory(dir / "themes.json"));
}

TEST(ColorsListFile, FailedSaveLeavesOldFileWhole)
{
    TempDir dir;
    ThemesConfigStore store(dir / "themes.json", generation);
    ASSERT_TRUE(
        store.update([](ThemesConfig& list) { (void)add_custom_colors(list, "A", "", "--depth: 1;"); }).is_ok());
    std::string saved = test::read_file(dir / "themes.json");
    auto before = generation.load();
    {
        test::FileSizeLimit limit(1);
        EXPECT_TRUE(
            store.update([](ThemesConfig& list) { (void)add_custom_colors(list, "B", "", "--depth: 0;"); }).is_error());
    }
    EXPECT_EQ(test::read_file(dir / "themes.json"), saved);
    EXPECT_EQ(store.snapshot().custom_themes.size(), 1u);
    EXPECT_EQ(generation.load(), before);
}

TEST(ColorsListEntries, NamesAndFindOrAdd)
{
    ThemesConfig list = new_themes_config();
    auto a = add_custom_colors(list, "Dusk", "", "--color-primary: red;");
    ASSERT_TRUE(a.is_ok());
    EXPECT_EQ(add_custom_colors(list, "DUSK", "", "x").error().message(),
        "You already have one with this name. Pick another name.");
    EXPECT_EQ(add_custom_colors(list, "  ", "", "x").error().message(), "Give it a name first.");
    EXPECT_TRUE(update_custom_colors(list, a.value(), "dusk", "", "--color-primary: red;").is_ok())
        << "its own name in other letters";
    EXPECT_EQ(update_custom_colors(list, "nope", "Other", "", "").error().message(), "Theme not found");
    auto before = list.last_updated;
    EXPECT_EQ(delete_custom_colors(list, "nope").error().message(), "Theme not found");
    EXPECT_EQ(list.last_updated, before);

    auto reused = find_or_add_custom_colors(custom("/* c */--color-primary:red"), "Anything", list);
    ASSERT_TRUE(reused.is_ok());
    EXPECT_EQ(reused.value(), Theme::custom(a.value()));
    ASSERT_TRUE(add_custom_colors(list, "Night (2)", "", "--depth: 1;").is_ok());
    ASSERT_TRUE(add_custom_colors(list, "night", "", "--depth: 0;").is_ok());
    auto added = find_or_add_custom_colors(custom("--color-accent: blue"), "Night", list);
    ASSERT_TRUE(added.is_ok());
    const auto& id = std::get<Theme::Custom>(added.value().value).name;
    EXPECT_EQ(list.custom_themes.at(id).name, "Night (3)");
    EXPECT_EQ(list.custom_themes.at(id).css, "--color-accent: blue;");
    EXPECT_EQ(find_or_add_custom_colors(custom("--spacing: 1px"), "X", list).error().message(),
        "These colors have nothing this app can use.");
    EXPECT_EQ(find_or_add_custom_colors(SharedColors {}, "X", list).value(), Theme {});
}
