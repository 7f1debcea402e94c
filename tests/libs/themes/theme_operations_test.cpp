#include "libs/themes/theme_operations.h"

#include "libs/themes/theme_fixtures.h"
#include "libs/themes/theme_stores.h"
#include "support/temp_dir.h"
#include "utils/notice.h"

#include <gtest/gtest.h>

using namespace libs::themes;
using namespace state;
using namespace std::chrono_literals;
using state::SavedThemes;
using state::SavedThemesStore;
using test::TempDir;

namespace {

using test::Stores;

const Clock::time_point T0 = Clock::time_point {} + 1000s;

LookEdit dark = [](AppConfig& c) { c.theme = Theme::built_in(BuiltInTheme::Dark); };

} // namespace

TEST(LookSave, StartUpRecordsNothingForTheDefaultLook)
{
    Stores s;
    record_look_at_startup(s.stores);
    EXPECT_TRUE(s.themes().empty());
    EXPECT_FALSE(s.config.active_theme_id);
}

TEST(LookSave, OneSavePerBurstAfterThreeHundredMilliseconds)
{
    Stores s;
    for (int i = 0; i < 10; ++i)
        s.edit(dark, T0 + i * 100ms);
    EXPECT_FALSE(look_save_tick(s.stores, T0 + 900ms + 299ms));
    EXPECT_TRUE(look_save_tick(s.stores, T0 + 900ms + 300ms));
    EXPECT_FALSE(look_save_tick(s.stores, T0 + 2000ms)) << "the slot is empty after the save";
    auto themes = s.themes();
    ASSERT_EQ(themes.size(), 1u);
    EXPECT_EQ(themes[0].name, "Default (my copy)") << "the burst began on the Default look";
    EXPECT_EQ(themes[0].kind, ThemeKind::Mine);
    EXPECT_EQ(s.config.active_theme_id, themes[0].id);

    // An edit while a mine theme is on changes it in place.
    s.edit([](AppConfig& c) { c.theme = Theme::built_in(BuiltInTheme::Nord); }, T0 + 5s);
    ASSERT_FALSE(flush_pending_look_save(s.stores));
    auto updated = s.themes();
    ASSERT_EQ(updated.size(), 1u);
    EXPECT_EQ(updated[0].id, themes[0].id);
    EXPECT_EQ(updated[0].colors, (SharedColors { SharedColors::BuiltIn { BuiltInTheme::Nord } }));

    // Back to the Default look: the theme stays, the active id goes.
    s.edit([](AppConfig& c) { c.theme = Theme {}; }, T0 + 6s);
    ASSERT_FALSE(flush_pending_look_save(s.stores));
    EXPECT_EQ(s.themes().size(), 1u);
    EXPECT_EQ(s.config.active_theme_id, themes[0].id) << "a mine theme is updated, not cleared";
}

TEST(LookSave, NewNamesAndTheLatestMatchAtStartUp)
{
    Stores s;
    s.config.theme = Theme::built_in(BuiltInTheme::Dark);
    s.config.active_theme_id = "gone";
    ASSERT_FALSE(save_look_on_screen(s.stores, false, std::nullopt));
    ASSERT_EQ(s.themes().size(), 1u);
    EXPECT_EQ(s.themes()[0].name, "My theme");

    Stores two(R"({"format": 1, "themes": [
        {"id": "old", "name": "A", "kind": "mine", "colors": {"built_in": "Dark"}, "updated_at": "2020-01-01T00:00:00Z"},
        {"id": "new", "name": "B", "kind": "mine", "colors": {"built_in": "Dark"}, "updated_at": "2024-01-01T00:00:00Z"}]})");
    two.config.theme = Theme::built_in(BuiltInTheme::Dark);
    ASSERT_FALSE(save_look_on_screen(two.stores, false, std::nullopt));
    EXPECT_EQ(two.config.active_theme_id, "new");
    EXPECT_EQ(two.themes().size(), 2u);
}

TEST(LookSave, UnusableLookIsNotSaved)
{
    Stores s;
    s.config.enable_background_customization = true;
    s.config.background_customization.background_image = "bare-name.png";
    ASSERT_FALSE(save_look_on_screen(s.stores, false, std::nullopt));
    EXPECT_TRUE(s.themes().empty());
    s.config.background_customization.background_image = "https://example.com/a.png";
    ASSERT_FALSE(save_look_on_screen(s.stores, false, std::nullopt));
    EXPECT_EQ(s.themes().size(), 1u) << "a web image on the user's own look is accepted";
}

TEST(ThemeOperations, PutOnAStarterThemeAndUndo)
{
    Stores s;
    const StarterTheme* starter = find_starter_theme("retro-beige");
    ASSERT_TRUE(starter);
    LookSettings before = s.config.look_settings();
    auto changed = put_on_theme(s.stores, ThemeRef::of(*starter));
    ASSERT_TRUE(changed.is_ok()) << changed.error().message();
    EXPECT_TRUE(changed.value());
    EXPECT_EQ(s.config.active_theme_id, "starter:retro-beige");
    ASSERT_TRUE(std::holds_alternative<Theme::Custom>(s.config.theme.value));
    auto colors = s.colors.snapshot();
    ASSERT_EQ(colors.custom_themes.size(), 1u);
    EXPECT_EQ(colors.custom_themes.begin()->second.name, "Retro Beige");
    EXPECT_TRUE(s.config.enable_logo_customization);
    EXPECT_TRUE(is_theme_on(ThemeRef::of(*starter), s.config));
    EXPECT_FALSE(put_on_theme(s.stores, ThemeRef::of(*starter)).value()) << "already on";
    auto on = current_theme_if_unchanged(s.stores);
    ASSERT_TRUE(on);
    EXPECT_EQ(on->kind, ThemeRef::Kind::Starter);

    auto undo = take_look_undo(s.config.look_settings());
    ASSERT_TRUE(undo);
    EXPECT_EQ(*undo, before);
    EXPECT_FALSE(take_look_undo(s.config.look_settings())) << "taken once";

    // Editing while a starter theme is on saves a copy of the user's own.
    s.edit([](AppConfig& c) { c.logo_customization.text_color = "red"; }, T0);
    ASSERT_FALSE(flush_pending_look_save(s.stores));
    auto themes = s.themes();
    ASSERT_EQ(themes.size(), 1u);
    EXPECT_EQ(themes[0].name, "Retro Beige (my copy)");
    EXPECT_EQ(s.config.active_theme_id, themes[0].id);
    auto current = current_theme_if_unchanged(s.stores);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->kind, ThemeRef::Kind::Saved);
}

TEST(ThemeOperations, UndoOnlyWhileTheLookIsUnchanged)
{
    LookSettings a;
    LookSettings b = a;
    b.active_theme_id = "x";
    EXPECT_TRUE(remember_look_undo(a, b));
    EXPECT_FALSE(remember_look_undo(b, b)) << "no change keeps the older pair";
    EXPECT_EQ(take_look_undo(b), a);
    EXPECT_TRUE(remember_look_undo(a, b));
    LookSettings edited = b;
    edited.enable_logo_customization = true;
    EXPECT_FALSE(take_look_undo(edited));
    EXPECT_FALSE(take_look_undo(b)) << "dropped when the look had changed";
}

TEST(ThemeOperations, DeleteDuplicateRename)
{
    Stores s(R"({"format": 1, "themes": [
        {"id": "t1", "name": "Night", "kind": "mine", "colors": {"built_in": "Dark"}, "updated_at": "2024-01-01T00:00:00Z"}]})");
    ASSERT_TRUE(put_on_theme(s.stores, ThemeRef::of(s.themes()[0])).value());
    EXPECT_EQ(s.config.theme, Theme::built_in(BuiltInTheme::Dark));

    ASSERT_TRUE(duplicate_theme(s.stores, ThemeRef::of(s.themes()[0])).is_ok());
    ASSERT_TRUE(duplicate_theme(s.stores, ThemeRef::of(s.themes()[0])).is_ok());
    ASSERT_TRUE(duplicate_theme(s.stores, ThemeRef::default_look()).is_ok());
    auto themes = s.themes();
    ASSERT_EQ(themes.size(), 4u);
    EXPECT_EQ(themes[1].name, "Night (copy)");
    EXPECT_EQ(themes[2].name, "Night (copy 2)");
    EXPECT_EQ(themes[3].name, "Default (copy)");
    EXPECT_EQ(s.config.active_theme_id, "t1") << "a copy is not put on";

    auto updated_at = themes[1].updated_at;
    ASSERT_TRUE(rename_saved_theme(s.stores, themes[1].id, "Moon").is_ok());
    EXPECT_EQ(s.themes()[1].name, "Moon");
    EXPECT_EQ(s.themes()[1].updated_at, updated_at);

    // An id that names no saved theme is refused and changes nothing.
    auto before = test::read_file(s.dir / "saved_themes.json");
    for (const std::string& absent : { std::string("absent"), std::string(900'000, 'k'), std::string("<b>t1</b>") }) {
        SCOPED_TRACE(absent.substr(0, 10));
        auto deleted = delete_saved_theme(s.stores, absent);
        ASSERT_TRUE(deleted.is_error());
        EXPECT_EQ(deleted.error().message(), UNKNOWN_SAVED_THEME);
        auto renamed = rename_saved_theme(s.stores, absent, "Moon");
        ASSERT_TRUE(renamed.is_error());
        EXPECT_EQ(renamed.error().message(), UNKNOWN_SAVED_THEME);
    }
    EXPECT_EQ(test::read_file(s.dir / "saved_themes.json"), before);
    EXPECT_EQ(s.config.active_theme_id, "t1");
    ASSERT_TRUE(delete_saved_theme(s.stores, "t1").is_ok());
    EXPECT_FALSE(s.config.active_theme_id);
    EXPECT_EQ(s.config.theme, Theme {});
    EXPECT_EQ(s.themes().size(), 3u);
}

TEST(ThemeOperations, NewerStoreRefusesButTheActiveIdFollows)
{
    std::string content = R"({"format": 3, "themes": [
        {"id": "t1", "name": "Night", "kind": "imported", "colors": {"built_in": "Dark"}}]})";
    Stores s(content);
    utils::take_notices();
    auto refused = delete_saved_theme(s.stores, "t1");
    ASSERT_TRUE(refused.is_error());
    EXPECT_TRUE(refused.error().message().starts_with("Your saved themes come from a newer"));
    auto notices = utils::take_notices();
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().message, refused.error().message());
    EXPECT_TRUE(duplicate_theme(s.stores, ThemeRef::default_look()).is_error());

    s.edit(dark, T0);
    ASSERT_FALSE(flush_pending_look_save(s.stores));
    EXPECT_EQ(s.config.active_theme_id, "t1") << "switched to the matching theme";
    s.edit([](AppConfig& c) { c.theme = Theme::built_in(BuiltInTheme::Nord); }, T0 + 1s);
    ASSERT_FALSE(flush_pending_look_save(s.stores));
    EXPECT_EQ(s.themes().size(), 1u);
    EXPECT_EQ(test::read_file(s.dir / "saved_themes.json"), content);
}

TEST(ThemeOperations, MissingColoursArePutBack)
{
    Stores s(R"({"format": 1, "themes": [
        {"id": "t1", "name": "Dusk", "kind": "mine", "colors": {"custom": {"css": "--color-primary: red;"}}}]})");
    s.config.theme = Theme::custom("deleted-entry");
    s.config.active_theme_id = "t1";
    auto before = test::colors_generation.load();
    ASSERT_FALSE(save_look_on_screen(s.stores, true, std::nullopt));
    auto list = s.colors.snapshot();
    ASSERT_EQ(list.custom_themes.size(), 1u);
    EXPECT_EQ(list.custom_themes.begin()->second.css, "--color-primary: red;");
    EXPECT_EQ(s.config.theme, Theme::custom(list.custom_themes.begin()->first));
    EXPECT_EQ(s.themes().size(), 1u) << "the second pass finds the active theme matching";
    EXPECT_GT(test::colors_generation.load(), before);
}

TEST(ThemeOperations, ImportingTheSameThemeTwiceGivesOneEntry)
{
    Stores s;
    state::ThemeFile file;
    file.name = "Gift";
    file.look.colors = SharedColors { SharedColors::Custom { "--color-primary: blue;" } };
    file.look.background = BackgroundCustomization { "red", std::nullopt, false };
    state::ImportedSource source { "f1" };
    auto first = save_imported_theme(s.stores, file, {}, { true, false, true }, source);
    ASSERT_TRUE(first.is_ok()) << first.error().message();
    auto second = save_imported_theme(s.stores, file, {}, { true, false, true }, source);
    ASSERT_TRUE(second.is_ok());
    EXPECT_EQ(first.value().id, second.value().id);
    EXPECT_EQ(s.themes().size(), 1u);
    EXPECT_EQ(s.colors.snapshot().custom_themes.size(), 1u);
    EXPECT_TRUE(first.value().colors);
    EXPECT_TRUE(first.value().theme.look.background);

    state::ThemeFile nothing = file;
    nothing.look.colors = SharedColors { SharedColors::Custom { "/* none */" } };
    TempDir images;
    test::write_file(images / "img-created.png", "x");
    auto refused = save_imported_theme(s.stores, nothing, { images / "img-created.png" }, { true, true, true },
        state::ImportedSource { "f2" });
    ASSERT_TRUE(refused.is_error());
    EXPECT_EQ(refused.error().message(), "These colors have nothing this app can use.");
    EXPECT_FALSE(std::filesystem::exists(images / "img-created.png")) << "the import's images are deleted";
}

TEST(LookSave, PreferencesAmongThemesHoldingTheLook)
{
    // The starter theme midnight-blue's colours, also held by an imported and
    // a mine theme.
    const StarterTheme* starter = find_starter_theme("midnight-blue");
    ASSERT_TRUE(starter);
    SharedColors colors = state::colors_of(starter->file.look);
    std::string css = std::get<SharedColors::Custom>(colors.value).css;
    auto escaped = utils::json::to_pretty_string(utils::json::Value(css));
    std::string logo = utils::json::to_pretty_string(starter->file.look.logo->serialize());
    Stores s(R"({"format": 1, "themes": [
        {"id": "mine", "name": "M", "kind": "mine", "colors": {"custom": {"css": )"
        + escaped + R"(}}, "logo": )" + logo + R"(},
        {"id": "imp", "name": "I", "kind": "imported", "colors": {"custom": {"css": )"
        + escaped + R"(}}, "logo": )" + logo + R"(}]})");
    ASSERT_EQ(s.themes().size(), 2u);
    ASSERT_TRUE(put_on_theme(s.stores, ThemeRef::of(*starter)).is_ok());
    s.config.active_theme_id.reset();
    s.edit([](AppConfig&) {}, T0);
    ASSERT_FALSE(flush_pending_look_save(s.stores));
    EXPECT_EQ(s.config.active_theme_id, "imp") << "after an edit: imported before starter, mine left out";

    // The Default look while the imported theme is on: the id goes, nothing is saved.
    s.edit(
        [](AppConfig& c) {
            c.theme = Theme {};
            c.enable_logo_customization = false;
        },
        T0 + 1s);
    ASSERT_FALSE(flush_pending_look_save(s.stores));
    EXPECT_FALSE(s.config.active_theme_id);
    EXPECT_EQ(s.themes().size(), 2u);
}

namespace {

state::ThemeFile gift_theme()
{
    state::ThemeFile file;
    file.name = "Gift";
    file.look.colors = SharedColors { SharedColors::Custom { "--color-primary: #123456;" } };
    file.look.background = BackgroundCustomization { "red", "bg.png", true };
    file.images["bg.png"] = test::picture("png", 6, 4);
    return file;
}

} // namespace

TEST(ImportFlow, PutsTheChosenPartsOnAndUndoPutsTheLookBack)
{
    Stores s;
    AppConfig before = s.config;
    state::LookParts all { true, true, true };
    state::ImportedSource source { "print-1" };
    ASSERT_TRUE(import_theme_flow(s.stores, gift_theme(), source, all).is_ok());

    auto themes = s.themes();
    ASSERT_EQ(themes.size(), 1u);
    EXPECT_EQ(themes[0].kind, ThemeKind::Imported);
    EXPECT_EQ(themes[0].fingerprint, "print-1");
    auto saved_file = test::read_file(s.dir / "saved_themes.json");
    EXPECT_NE(saved_file.find("\"print-1\""), std::string::npos) << "written to saved_themes.json";
    auto colors = s.colors.snapshot();
    ASSERT_EQ(colors.custom_themes.size(), 1u);
    EXPECT_NE(test::read_file(s.dir / "themes.json").find("#123456"), std::string::npos);

    EXPECT_EQ(s.config.active_theme_id, themes[0].id);
    EXPECT_EQ(s.config.theme, Theme::custom(colors.custom_themes.begin()->first));
    EXPECT_TRUE(s.config.enable_background_customization);
    ASSERT_TRUE(s.config.background_customization.background_image);
    const std::string& image = *s.config.background_customization.background_image;
    ASSERT_TRUE(image.starts_with("/custom-images/")) << image;
    EXPECT_TRUE(std::filesystem::exists(s.dir / "custom_images" / image.substr(15))) << "the carried image is kept";

    // The same file again reuses its entry.
    ASSERT_TRUE(import_theme_flow(s.stores, gift_theme(), source, all).is_ok());
    EXPECT_EQ(s.themes().size(), 1u);

    utils::take_notices();
    undo_theme_import(s.stores);
    EXPECT_EQ(s.config.look_settings(), before.look_settings()) << "the look from before the import";
    EXPECT_TRUE(utils::take_notices().empty());
    EXPECT_EQ(s.themes().size(), 1u) << "undo keeps the imported theme";

    undo_theme_import(s.stores);
    auto notices = utils::take_notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].message, "Nothing to undo. The look changed since.");
    EXPECT_EQ(s.config.look_settings(), before.look_settings());
}

TEST(ImportFlow, UndoAfterAnotherChangeDoesNothing)
{
    Stores s;
    ASSERT_TRUE(
        import_theme_flow(s.stores, gift_theme(), state::ImportedSource { "p" }, { true, false, false }).is_ok());
    EXPECT_FALSE(s.config.enable_background_customization) << "only the colours were chosen";
    s.config.theme = Theme::built_in(BuiltInTheme::Nord);
    utils::take_notices();
    undo_theme_import(s.stores);
    EXPECT_EQ(s.config.theme, Theme::built_in(BuiltInTheme::Nord));
    EXPECT_EQ(utils::take_notices().size(), 1u);
}

TEST(ImportFlow, LogoOnlyLeavesTheColoursListAlone)
{
    Stores s;
    auto file = gift_theme();
    file.look.logo = LogoCustomization {};
    file.look.logo->border_color = "#ff0000";
    ASSERT_TRUE(import_theme_flow(s.stores, file, state::ImportedSource { "p" }, { false, true, false }).is_ok());
    EXPECT_TRUE(s.colors.snapshot().custom_themes.empty());
    EXPECT_TRUE(s.config.enable_logo_customization);
    EXPECT_EQ(s.config.logo_customization.border_color, "#ff0000");
    EXPECT_EQ(s.config.theme, Theme {});

    // The logo alone makes a look no theme has: it is saved as one of the
    // user's own, and Undo still puts the look from before back.
    ASSERT_FALSE(look_save_pending());
    auto themes = s.themes();
    ASSERT_EQ(themes.size(), 2u);
    EXPECT_EQ(s.config.active_theme_id, themes[1].kind == ThemeKind::Mine ? themes[1].id : themes[0].id);
    utils::take_notices();
    undo_theme_import(s.stores);
    EXPECT_TRUE(utils::take_notices().empty()) << "the undo was taken";
    EXPECT_FALSE(s.config.enable_logo_customization);
    EXPECT_FALSE(s.config.active_theme_id);
}

TEST(ImportFlow, ANewerStoreIsRefusedAndLeftWhole)
{
    std::string content = R"({"format": 3, "themes": []})";
    Stores s(content);
    AppConfig before = s.config;
    auto refused = import_theme_flow(s.stores, gift_theme(), state::ImportedSource { "p" }, { true, true, true });
    ASSERT_TRUE(refused.is_error());
    EXPECT_EQ(refused.error().message(),
        "Your saved themes come from a newer Clackwave. Update Clackwave to change them.");
    EXPECT_EQ(test::read_file(s.dir / "saved_themes.json"), content);
    EXPECT_TRUE(s.config.eq(before));
    EXPECT_FALSE(std::filesystem::exists(s.dir / "custom_images")) << "no image stored before the refusal";
}

TEST(ImportFlow, AnImageThatIsNoImageIsRefusedBeforeAnythingIsStored)
{
    Stores s;
    auto file = gift_theme();
    file.images["bg.png"] = "<svg xmlns='http://www.w3.org/2000/svg'/>";
    auto refused = import_theme_flow(s.stores, file, state::ImportedSource { "p" }, { true, true, true });
    ASSERT_TRUE(refused.is_error());
    EXPECT_TRUE(refused.error().message().starts_with("Could not save the theme's images. "))
        << refused.error().message();
    EXPECT_EQ(refused.error().message().find("Could not save the theme's images.", 1), std::string::npos)
        << "said once: " << refused.error().message();
    EXPECT_TRUE(s.themes().empty());
    EXPECT_TRUE(s.colors.snapshot().custom_themes.empty());
}

TEST(LookSave, DueTimeFollowsTheLastEdit)
{
    Stores s;
    EXPECT_FALSE(look_save_due());
    s.edit(dark, T0);
    s.edit(dark, T0 + 200ms);
    ASSERT_TRUE(look_save_due());
    EXPECT_EQ(*look_save_due(), T0 + 500ms);
    EXPECT_TRUE(look_save_tick(s.stores, *look_save_due()));
    EXPECT_FALSE(look_save_due());
}
