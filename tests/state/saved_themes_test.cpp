#include "state/saved_themes.h"

#include "platform/file.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "utils/notice.h"

#include <gtest/gtest.h>

#include <regex>

using namespace state;
using state::SharedColors;
using state::ThemeLook;
using test::TempDir;

namespace {

const char* ONE_THEME = R"({
  "format": 1,
  "note": {"kept": true},
  "themes": [
    {"id": "t1", "name": "Night", "kind": "mine", "colors": {"built_in": "Dark"},
     "logo": {"border_color": "red", "text_color": "red", "shadow_color": "red", "background_color": "red",
              "use_background_image": false, "muted_background": "red", "use_muted_background_image": false,
              "dimmed_when_muted": false, "sparkle": 3}},
    42,
    {"id": "t2", "name": "Untouched   name", "kind": "mine", "colors": {"built_in": "Light"}, "zz": [1]}
  ]
})";

std::atomic<std::uint64_t> changes { 0 };

utils::json::Value read_json(const std::filesystem::path& path)
{
    return utils::json::parse(test::read_file(path)).value();
}

ThemeLook built_in_look(state::BuiltInTheme theme)
{
    ThemeLook look;
    look.colors = SharedColors { SharedColors::BuiltIn { theme } };
    return look;
}

} // namespace

TEST(SavedThemesFile, MissingFileIsUsableAndEmpty)
{
    TempDir dir;
    utils::take_notices();
    SavedThemesStore store(dir / "saved_themes.json", changes);
    auto snapshot = store.snapshot();
    EXPECT_EQ(snapshot.state, SavedThemesState::Usable);
    EXPECT_TRUE(snapshot.entries.empty());
    EXPECT_TRUE(utils::take_notices().empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "saved_themes.json"));
}

TEST(SavedThemesFile, DamagedFileIsSetAsideNeverOverAnExistingCopy)
{
    for (std::string content : { std::string("{}"), std::string(R"({"format": 1})"),
             std::string("\xEF\xBB\xBF{\"themes\": []}"), std::string("not json"), std::string("[]") }) {
        SCOPED_TRACE(content);
        TempDir dir;
        test::write_file(dir / "saved_themes.json", content);
        test::write_file(dir / "saved_themes.json.corrupt", "an older copy");
        utils::take_notices();
        SavedThemesStore store(dir / "saved_themes.json", changes);
        auto snapshot = store.snapshot();
        EXPECT_EQ(snapshot.state, SavedThemesState::Usable);
        EXPECT_TRUE(snapshot.entries.empty());
        EXPECT_EQ(snapshot.damaged_copy, dir / "saved_themes.json.corrupt.1");
        EXPECT_EQ(test::read_file(dir / "saved_themes.json.corrupt"), "an older copy");
        EXPECT_EQ(test::read_file(dir / "saved_themes.json.corrupt.1"), content);
        auto notices = utils::take_notices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].message,
            "Your saved themes were damaged. A copy was kept at " + (dir / "saved_themes.json.corrupt.1").string()
                + ".");
    }
}

TEST(SavedThemesFile, NoFreeCopyNameLeavesTheFileAndRefusesChanges)
{
    TempDir dir;
    test::write_file(dir / "saved_themes.json", "{}");
    test::write_file(dir / "saved_themes.json.corrupt", "x");
    for (int n = 1; n < 100; ++n)
        test::write_file(dir / ("saved_themes.json.corrupt." + std::to_string(n)), "x");
    SavedThemesStore store(dir / "saved_themes.json", changes);
    EXPECT_EQ(store.snapshot().state, SavedThemesState::CouldNotOpen);
    EXPECT_EQ(test::read_file(dir / "saved_themes.json"), "{}");
    auto refused = store.update([](SavedThemes& s) {
        push_new_saved_theme(s.entries, new_saved_theme("A", built_in_look({}), ThemeKind::Mine, {}));
    });
    ASSERT_TRUE(refused.is_error());
    EXPECT_EQ(refused.error().message(), COULD_NOT_OPEN_MESSAGE);
}

TEST(SavedThemesFile, NewerFormatIsListedAndNeverWritten)
{
    for (const char* format : { "2", "1.0", "-1", "\"1\"" }) {
        SCOPED_TRACE(format);
        TempDir dir;
        std::string content = std::string(R"({"format": )") + format
            + R"(, "themes": [{"id": "a", "name": "A", "kind": "mine", "colors": {"built_in": "Dark"}}]})";
        test::write_file(dir / "saved_themes.json", content);
        SavedThemesStore store(dir / "saved_themes.json", changes);
        auto snapshot = store.snapshot();
        EXPECT_EQ(snapshot.state, SavedThemesState::Newer);
        EXPECT_EQ(snapshot.entries.size(), 1u);
        auto refused = store.update([](SavedThemes& s) { remove_saved_theme_by_id(s.entries, "a"); });
        ASSERT_TRUE(refused.is_error());
        EXPECT_EQ(refused.error().message(), NEWER_MESSAGE);
        EXPECT_EQ(test::read_file(dir / "saved_themes.json"), content);
    }
}

TEST(SavedThemesFile, WriteKeepsWhatItDoesNotUnderstand)
{
    TempDir dir;
    test::write_file(dir / "saved_themes.json", ONE_THEME);
    SavedThemesStore store(dir / "saved_themes.json", changes);
    auto snapshot = store.snapshot();
    ASSERT_EQ(snapshot.entries.size(), 3u);
    EXPECT_TRUE(snapshot.some_unreadable);
    EXPECT_EQ(snapshot.entries[2].record->name, "Untouched name");

    auto before = changes.load();
    auto renamed = store.update([](SavedThemes& s) { rename_saved_theme(s.entries, "t1", "Day"); });
    ASSERT_TRUE(renamed.is_ok()) << renamed.error().message();
    EXPECT_TRUE(renamed.value());
    EXPECT_EQ(changes.load(), before + 1);

    std::string text = test::read_file(dir / "saved_themes.json");
    EXPECT_LT(text.find("\"format\""), text.find("\"note\""));
    EXPECT_LT(text.find("\"note\""), text.find("\"themes\""));
    auto file = read_json(dir / "saved_themes.json");
    const auto& themes = file.find("themes")->items();
    ASSERT_EQ(themes.size(), 3u);
    EXPECT_EQ(themes[0].find("name")->as_string(), "Day");
    EXPECT_EQ(themes[0].find("logo")->find("sparkle")->as_double(), 3.0) << "unknown logo key survives";
    EXPECT_EQ(themes[0].find("created_at")->as_string(), "1970-01-01T00:00:00Z");
    EXPECT_EQ(themes[1], utils::json::parse("42").value()) << "unreadable entry in its position";
    EXPECT_EQ(themes[2].find("name")->as_string(), "Untouched   name") << "untouched entry as it was read";
    EXPECT_EQ(file.find("note")->find("kept")->as_bool(), true);
    EXPECT_EQ(file.find("format")->as_u64_bits(), 1u);
}

TEST(SavedThemesFile, NoChangeWritesNothing)
{
    TempDir dir;
    test::write_file(dir / "saved_themes.json", ONE_THEME);
    SavedThemesStore store(dir / "saved_themes.json", changes);
    auto before = changes.load();
    auto result = store.update([](SavedThemes& s) { remove_saved_theme_by_id(s.entries, "absent"); });
    ASSERT_TRUE(result.is_ok());
    EXPECT_FALSE(result.value());
    EXPECT_EQ(changes.load(), before);
    EXPECT_EQ(test::read_file(dir / "saved_themes.json"), ONE_THEME);
}

TEST(SavedThemesFile, RefusedOrFailedChangeLeavesStoreAndFileWhole)
{
    TempDir dir;
    test::write_file(dir / "saved_themes.json", ONE_THEME);
    SavedThemesStore store(dir / "saved_themes.json", changes);
    auto before = store.snapshot();
    utils::take_notices();

    ThemeLook nothing_usable;
    nothing_usable.colors = SharedColors { SharedColors::Custom { "/* only a comment */" } };
    auto refused = store.update([&](SavedThemes& s) { replace_theme_look(s.entries, "t1", nothing_usable, {}); });
    ASSERT_TRUE(refused.is_error());
    EXPECT_EQ(refused.error().message(), "Its colors have nothing this app can use.");
    auto notices = utils::take_notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].message, "Could not save your theme. Its colors have nothing this app can use.");

    ThemeLook web_image = built_in_look(state::BuiltInTheme::Dark);
    web_image.background = state::BackgroundCustomization { "red", "https://example.com/a.png", true };
    auto strict = store.update([&](SavedThemes& s) {
        push_new_saved_theme(s.entries, new_saved_theme("Imp", web_image, ThemeKind::Imported, {}));
    });
    ASSERT_TRUE(strict.is_error());
    EXPECT_EQ(strict.error().message(), "It has a color or image this app cannot use.");

    {
        // The temporary file cannot be written.
        test::FileSizeLimit limit(1);
        auto failed = store.update([](SavedThemes& s) { rename_saved_theme(s.entries, "t1", "Day"); });
        EXPECT_TRUE(failed.is_error());
    }
    EXPECT_EQ(store.snapshot(), before);
    EXPECT_EQ(test::read_file(dir / "saved_themes.json"), ONE_THEME);
}

TEST(SavedThemesRecords, NewIdsImportsAndLibraryInstalls)
{
    auto theme = new_saved_theme("A", built_in_look({}), ThemeKind::Mine, utils::utc_now());
    EXPECT_TRUE(
        std::regex_match(theme.id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    EXPECT_FALSE(saved_theme_from_look("A", ThemeLook { state::MissingColors { "x" }, {}, {} }, {}));

    std::vector<state::SavedThemeEntry> entries;
    auto first = add_imported_or_library_theme(entries, "One", built_in_look({}), ImportedSource { "f" }, {});
    auto again = add_imported_or_library_theme(entries, "Other", built_in_look({}), ImportedSource { "f" }, {});
    EXPECT_EQ(first, again);
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].record->name, "One");

    auto lib = add_imported_or_library_theme(entries, "L1", built_in_look({}), LibrarySource { "th-1", "c1" }, {});
    auto lib2 = add_imported_or_library_theme(entries, "L2", built_in_look(state::BuiltInTheme::Dark),
        LibrarySource { "th-1", "c2" }, { 5, 0 });
    EXPECT_EQ(lib, lib2);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].record->name, "L2");
    EXPECT_EQ(entries[1].record->library_checksum, "c2");
    EXPECT_EQ(entries[1].record->updated_at.seconds, 5);
}
