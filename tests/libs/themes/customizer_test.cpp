#include "libs/themes/customizer.h"

#include "libs/themes/theme_file.h"
#include "libs/themes/theme_fixtures.h"
#include "libs/themes/theme_stores.h"
#include "support/temp_dir.h"
#include "utils/notice.h"

#include <gtest/gtest.h>

using namespace libs::themes;
using namespace state;
using test::Stores;
using test::TempDir;

namespace {

std::string read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void edit_with(Stores& s, const utils::Result<LookEdit>& edit)
{
    ASSERT_TRUE(edit.is_ok()) << edit.error().message();
    update_look(s.stores, edit.value());
}

const std::string PNG_NAME = "/custom-images/img-0123456789abcdef0123456789abcdef.png";

} // namespace

TEST(CustomizerLookEdits, EachNamedFieldReachesItsRecord)
{
    Stores s;
    edit_with(s, look_text_edit(LookPart::Logo, "border_color", "#ff0000"));
    EXPECT_TRUE(s.config.enable_logo_customization) << "the first edit turns the logo on";
    EXPECT_EQ(s.config.logo_customization.border_color, "#ff0000");
    EXPECT_EQ(s.config.logo_customization.text_color, "var(--color-primary)") << "started from the preset";
    edit_with(s, look_text_edit(LookPart::Logo, "muted_background_image", PNG_NAME));
    edit_with(s, look_flag_edit(LookPart::Logo, "use_muted_background_image", true));
    edit_with(s, look_flag_edit(LookPart::Logo, "dimmed_when_muted", false));
    EXPECT_EQ(s.config.logo_customization.muted_background_image, PNG_NAME);
    EXPECT_TRUE(s.config.logo_customization.use_muted_background_image);
    EXPECT_FALSE(s.config.logo_customization.dimmed_when_muted);
    edit_with(s, look_text_edit(LookPart::Logo, "muted_background_image", std::nullopt));
    EXPECT_FALSE(s.config.logo_customization.muted_background_image);

    edit_with(s, look_flag_edit(LookPart::Background, "use_image", false));
    EXPECT_TRUE(s.config.enable_background_customization) << "also an edit that changes nothing";
    edit_with(s, look_text_edit(LookPart::Background, "background_color", "var(--color-base-200)"));
    edit_with(s, look_text_edit(LookPart::Background, "background_image", "https://example.com/a.png"));
    EXPECT_EQ(s.config.background_customization.background_color, "var(--color-base-200)");
    EXPECT_EQ(s.config.background_customization.background_image, "https://example.com/a.png");

    update_look(s.stores, look_enabled_edit(LookPart::Background, false));
    EXPECT_FALSE(s.config.enable_background_customization);
    EXPECT_EQ(s.config.background_customization.background_color, "var(--color-base-200)") << "the record stays";
    update_look(s.stores, look_reset_edit(LookPart::Logo));
    EXPECT_FALSE(s.config.enable_logo_customization);
    EXPECT_EQ(s.config.logo_customization, LogoCustomization {});
    EXPECT_TRUE(look_save_pending()) << "every edit waits for the automatic save";
}

TEST(CustomizerLookEdits, RefusedNamesAndValues)
{
    struct Case {
        LookPart part;
        std::string field;
        std::optional<std::string> value;
        std::string error;
    };
    const std::string unusable(UNUSABLE_VALUE);
    const std::vector<Case> cases {
        { LookPart::Logo, "nope", "x", "There is no look setting \"nope\"." },
        { LookPart::Background, "border_color", "x", "There is no look setting \"border_color\"." },
        { LookPart::Logo, "text_color", std::nullopt, "The look setting \"text_color\" needs a text." },
        { LookPart::Logo, "text_color", "red\nblue", unusable },
        { LookPart::Logo, "text_color", std::string(MAX_LOOK_VALUE + 1, 'a'), unusable },
        { LookPart::Logo, "background_image", "/etc/passwd", unusable },
        { LookPart::Logo, "background_image", "file:///etc/passwd", unusable },
        { LookPart::Background, "background_image", "/custom-images/../secret.png", unusable },
        { LookPart::Background, "background_image", "http://example.com/a.png", unusable },
    };
    for (const auto& c : cases) {
        auto edit = look_text_edit(c.part, c.field, c.value);
        ASSERT_TRUE(edit.is_error()) << c.field;
        EXPECT_EQ(edit.error().message(), c.error) << c.field;
    }
    EXPECT_TRUE(look_text_edit(LookPart::Logo, "text_color", std::string(MAX_LOOK_VALUE, 'a')).is_ok());
    EXPECT_TRUE(look_text_edit(LookPart::Background, "background_image", "").is_ok()) << "blank: no image";
    EXPECT_EQ(look_flag_edit(LookPart::Background, "dimmed_when_muted", true).error().message(),
        "There is no look setting \"dimmed_when_muted\".");
    EXPECT_EQ(look_part("title").error().message(), "There is no part of the look called \"title\".");
    EXPECT_EQ(colors_choice("built_in", "Caramellatte").value(), Theme::built_in(BuiltInTheme::Caramellatte));
    EXPECT_EQ(colors_choice("built_in", "caramellatte").error().message(),
        "There is no built-in theme \"caramellatte\".");
    EXPECT_EQ(colors_choice("custom", "abc").value(), Theme::custom("abc"));
    EXPECT_TRUE(colors_choice("saved", "abc").is_error());
}

TEST(CustomizerColors, EditorInputChecks)
{
    EXPECT_EQ(check_colors_input(" \u3000 ", "--color-primary: red;").error().message(), "Give it a name first.");
    EXPECT_EQ(check_colors_input("A", "/* only a comment */").error().message(), std::string(NO_COLORS_HERE));
    auto kept = check_colors_input("  Sea  ", "--color-primary:red;;  stray ;\n/* x */ --radius-box: 0.5rem");
    ASSERT_TRUE(kept.is_ok());
    EXPECT_EQ(kept->name, "Sea");
    EXPECT_EQ(kept->css, "--color-primary: red;\n--radius-box: 0.5rem;");
    EXPECT_TRUE(kept->lines_left_out) << "\"stray\" is no declaration";
    EXPECT_FALSE(check_colors_input("Sea", "--color-primary: red; --color-secondary: blue;")->lines_left_out);
}

TEST(CustomizerColors, NewColoursArePutOnEditsKeepTheirId)
{
    Stores s;
    auto made = save_colors(s.stores, std::nullopt, " Ocean ", "--color-primary: #123456; nonsense;");
    ASSERT_TRUE(made.is_ok()) << made.error().message();
    EXPECT_EQ(made->css, "--color-primary: #123456;");
    EXPECT_EQ(s.config.theme, Theme::custom(made->id)) << "new colours are put on";
    auto list = s.colors.snapshot();
    ASSERT_EQ(list.custom_themes.size(), 1u);
    EXPECT_EQ(list.custom_themes.at(made->id).name, "Ocean");
    EXPECT_NE(read(s.dir / "themes.json").find("#123456"), std::string::npos);

    EXPECT_EQ(save_colors(s.stores, std::nullopt, "OCEAN", "--color-primary: red;").error().message(),
        "You already have one with this name. Pick another name.");
    EXPECT_EQ(save_colors(s.stores, std::string("gone"), "Sky", "--color-primary: red;").error().message(),
        "Theme not found");

    s.config.theme = Theme::built_in(BuiltInTheme::Dark);
    auto edited = save_colors(s.stores, made->id, "ocean", "--color-secondary: blue;");
    ASSERT_TRUE(edited.is_ok()) << "its own name in another case is allowed";
    EXPECT_EQ(edited->id, made->id);
    EXPECT_EQ(s.colors.snapshot().custom_themes.at(made->id).css, "--color-secondary: blue;");
    EXPECT_EQ(s.config.theme, Theme::built_in(BuiltInTheme::Dark)) << "an edit puts nothing on";
    EXPECT_TRUE(look_save_pending()) << "but is recorded as a look edit";
}

TEST(CustomizerColors, DeletingTheColoursInUseGoesBackToSystem)
{
    Stores s;
    auto a = save_colors(s.stores, std::nullopt, "A", "--color-primary: red;").value();
    auto b = save_colors(s.stores, std::nullopt, "B", "--color-primary: blue;").value();
    ASSERT_EQ(s.config.theme, Theme::custom(b.id));
    delete_colors(s.stores, a.id);
    EXPECT_EQ(s.config.theme, Theme::custom(b.id)) << "another set in use stays";
    delete_colors(s.stores, b.id);
    EXPECT_EQ(s.config.theme, Theme::built_in(BuiltInTheme::System));
    EXPECT_TRUE(s.colors.snapshot().custom_themes.empty());
    delete_colors(s.stores, "never-there");
    EXPECT_EQ(s.config.theme, Theme::built_in(BuiltInTheme::System));
}

TEST(CustomizerThemes, CardsNameTheirTheme)
{
    Stores s(R"({"format": 1, "themes": [
        {"id": "t1", "name": "Mine", "kind": "mine", "colors": {"built_in": "Dark"}, "updated_at": "2024-01-01T00:00:00Z"}]})");
    EXPECT_EQ(find_theme_ref(s.stores, "default", "").value().kind, ThemeRef::Kind::Default);
    EXPECT_EQ(find_theme_ref(s.stores, "saved", "t1").value().saved->name, "Mine");
    EXPECT_EQ(find_theme_ref(s.stores, "starter", "rgb-night").value().starter->id, "rgb-night");
    EXPECT_EQ(find_theme_ref(s.stores, "saved", "t2").error().message(), std::string(THEME_GONE));
    EXPECT_EQ(find_theme_ref(s.stores, "starter", "starter:rgb-night").error().message(), std::string(THEME_GONE));
    EXPECT_TRUE(find_theme_ref(s.stores, "library", "t1").is_error());
}

TEST(CustomizerShare, ProposedFileNames)
{
    EXPECT_EQ(share_file_name("Default"), "Default.kxtheme");
    EXPECT_EQ(share_file_name("A/B: C"), "A-B- C.kxtheme");
    EXPECT_EQ(share_file_name("Dusk: Blue?"), "Dusk- Blue-.kxtheme");
    EXPECT_EQ(share_file_name("\"*<>\\|\t."), "------\t..kxtheme") << "other characters stay";
}

TEST(CustomizerShare, WrittenFilesReadBackAsTheLook)
{
    TempDir dir;
    auto folder = dir / "custom_images";
    std::string png = test::picture("png", 8, 8);
    test::write_file(folder / "img-aa.png", png);

    const StarterTheme* starter = find_starter_theme("retro-beige");
    ASSERT_TRUE(starter);
    auto starter_file = write_shared_theme(ShareSource { starter }, dir / "retro", folder);
    ASSERT_TRUE(starter_file.is_ok()) << starter_file.error().message();
    EXPECT_EQ(starter_file.value(), dir / "retro.kxtheme");
    EXPECT_EQ(read(starter_file.value()), std::string(starter->bytes)) << "byte for byte";
    EXPECT_EQ(write_shared_theme(ShareSource { starter }, dir / "retro", folder).error().message(),
        "There is already a file called \"retro.kxtheme\". Share again and pick another name.");
    EXPECT_TRUE(write_shared_theme(ShareSource { starter }, dir / "retro.KXTHEME", folder).is_ok())
        << "our extension: the dialog already asked";

    SharedLook shared { state::default_look(), "  My \u00a0 Look  " };
    shared.look.colors = SharedColors { SharedColors::Custom { "--color-primary: #123456;" } };
    LogoCustomization logo;
    logo.background_image = "/custom-images/img-aa.png"; // switched off: not carried
    logo.muted_background_image = "/custom-images/img-aa.png";
    logo.use_muted_background_image = true;
    shared.look.logo = logo;
    shared.look.background = BackgroundCustomization { "red", "/custom-images/img-aa.png", true };
    auto written = write_shared_theme(ShareSource { shared }, dir / "mine", folder);
    ASSERT_TRUE(written.is_ok()) << written.error().message();
    auto back = libs::themes::read_theme_file_at(written.value());
    ASSERT_TRUE(back.is_ok()) << back.error().message();
    EXPECT_EQ(back->name, "My Look");
    EXPECT_EQ(back->look.colors, shared.look.colors);
    ASSERT_TRUE(back->look.logo);
    EXPECT_FALSE(back->look.logo->background_image);
    EXPECT_FALSE(back->look.logo->use_background_image);
    EXPECT_EQ(back->look.logo->muted_background_image, "logo-muted.png");
    EXPECT_EQ(back->look.background->background_image, "background.png");
    EXPECT_EQ(back->images.size(), 2u);

    SharedLook missing { state::default_look(), "Gone" };
    missing.look.colors = state::MissingColors { "x" };
    EXPECT_EQ(write_shared_theme(ShareSource { missing }, dir / "gone", folder).error().message(),
        "The selected theme is missing. Pick a theme and try again.");
    EXPECT_EQ(write_shared_theme(ShareSource { SharedLook { state::default_look(), " \n " } }, dir / "blank", folder)
                  .error()
                  .message(),
        "Give the theme a name first.");
    shared.look.background->background_image = "/custom-images/img-missing.png";
    EXPECT_TRUE(write_shared_theme(ShareSource { shared }, dir / "broken", folder).is_error());
    EXPECT_FALSE(std::filesystem::exists(dir / "broken.kxtheme")) << "nothing written for a failed image";
}

TEST(CustomizerShare, TheRowSharesTheThemeOnScreenOrItsLook)
{
    Stores s;
    EXPECT_EQ(current_share_source(s.stores).name(), "Default");
    s.config.theme = Theme::built_in(BuiltInTheme::Nord);
    auto saved = current_share_source(s.stores);
    EXPECT_EQ(saved.name(), "My theme") << "the look on screen was saved first, then shared as that theme";
    ASSERT_EQ(s.themes().size(), 1u);

    const StarterTheme* starter = find_starter_theme("midnight-blue");
    ASSERT_TRUE(put_on_theme(s.stores, ThemeRef::of(*starter)).is_ok());
    auto on = current_share_source(s.stores);
    ASSERT_TRUE(std::holds_alternative<const StarterTheme*>(on.what));
    EXPECT_EQ(on.name(), "Midnight Blue");

    // Saved themes that cannot change: the look itself, named after its colours.
    Stores newer(R"({"format": 9, "themes": []})");
    newer.config.theme = Theme::built_in(BuiltInTheme::Nord);
    newer.config.enable_logo_customization = true;
    auto look = current_share_source(newer.stores);
    EXPECT_EQ(look.name(), "My Nord theme");
    ASSERT_TRUE(std::get<SharedLook>(look.what).look.logo);
    newer.config.theme = Theme::custom("deleted");
    auto missing = current_share_source(newer.stores);
    EXPECT_EQ(missing.name(), "My theme");
    EXPECT_TRUE(std::holds_alternative<state::MissingColors>(std::get<SharedLook>(missing.what).look.colors));
}

TEST(CustomizerShare, OutcomeNotices)
{
    utils::take_notices();
    report_share(utils::Result<std::filesystem::path>(std::filesystem::path("/tmp/a.kxtheme")));
    report_share(
        utils::Result<std::filesystem::path>(utils::Error("Could not save the file: No space left on device")));
    auto notices = utils::take_notices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].message, "Saved. Your friend can double-click the file to use it.");
    EXPECT_EQ(notices[0].action, utils::NoticeAction(utils::ShowFile { "/tmp/a.kxtheme" }));
    EXPECT_EQ(notices[1].kind, utils::NoticeKind::Error);
    EXPECT_FALSE(notices[1].action);
}
