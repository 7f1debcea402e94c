#include "state/theme_look.h"

#include <gtest/gtest.h>

using namespace state;
using state::BuiltInTheme;
using state::CustomThemeData;

namespace {

AppConfig base_config()
{
    return AppConfig {};
}

SharedColors built_in(BuiltInTheme theme)
{
    return SharedColors { SharedColors::BuiltIn { theme } };
}

ThemeLook look_of(LookColors colors)
{
    ThemeLook look;
    look.colors = std::move(colors);
    return look;
}

ListedTheme listed(std::string name)
{
    ListedTheme theme;
    theme.name = std::move(name);
    return theme;
}

} // namespace

TEST(LookOnScreen, ResolvesColoursAndSwitches)
{
    AppConfig config = base_config();
    ThemesConfig colors;
    config.theme = Theme::custom("abc");
    config.logo_customization.text_color = "red";
    EXPECT_EQ(look_on_screen(config, colors).colors, LookColors(MissingColors { "abc" }));
    EXPECT_FALSE(look_on_screen(config, colors).logo) << "logo switch off";

    colors.custom_themes["abc"] = CustomThemeData { "abc", "A", "", "--color-primary: red;", {}, {}, false };
    config.enable_logo_customization = true;
    auto look = look_on_screen(config, colors);
    EXPECT_EQ(look.colors, LookColors(SharedColors { SharedColors::Custom { "--color-primary: red;" } }));
    ASSERT_TRUE(look.logo);
    EXPECT_EQ(look.logo->text_color, "red");
    EXPECT_EQ(state::data_theme_value(config.theme, colors), "custom-abc");
    EXPECT_EQ(state::data_theme_value(Theme::custom("zzz"), colors), "light");
    EXPECT_EQ(state::data_theme_name(BuiltInTheme::System), "light");
    EXPECT_EQ(state::data_theme_name(BuiltInTheme::Caramellatte), "caramellatte");
}

TEST(LookOnScreen, ApplyWithoutPartLeavesStoredRecord)
{
    AppConfig config = base_config();
    config.enable_logo_customization = true;
    config.logo_customization.text_color = "red";
    apply_theme_look(default_look(), Theme::built_in(BuiltInTheme::Dark), config);
    EXPECT_FALSE(config.enable_logo_customization);
    EXPECT_EQ(config.logo_customization.text_color, "red");
    EXPECT_EQ(config.theme, Theme::built_in(BuiltInTheme::Dark));
}

TEST(LookParts, MergeApplyDescribeKeep)
{
    ThemeLook current = default_look();
    current.colors = MissingColors { "gone" };
    current.logo = LogoCustomization {};
    current.logo->text_color = "mine";
    ThemeLook offered { built_in(BuiltInTheme::Dark), std::nullopt, std::nullopt };
    auto merged = merge_look_parts(current, offered, { true, true, true });
    EXPECT_EQ(merged.colors, offered.colors);
    EXPECT_EQ(merged.logo, current.logo) << "a part the offer lacks never removes the user's";
    EXPECT_EQ(merge_look_parts(current, offered, { false, false, false }).colors, current.colors);

    ThemeFile file;
    file.look = offered;
    file.look.logo = LogoCustomization {};
    file.look.logo->use_muted_background_image = true;
    AppConfig config = base_config();
    apply_look_parts(file, std::nullopt, { true, true, false }, config);
    EXPECT_EQ(config.theme, Theme {}) << "colours chosen but no Theme given";
    EXPECT_TRUE(config.enable_logo_customization);

    auto rows = describe_theme_parts(file, config);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].title, "Colors: Dark");
    EXPECT_EQ(rows[1].title, "Logo with images");
    EXPECT_EQ(rows[1].note, "Replaces your logo");
    EXPECT_EQ(rows[2].title, "Background");
    EXPECT_EQ(rows[2].note, "Not in this theme. Yours stays as it is.");
    EXPECT_FALSE(rows[2].present);

    file.look.logo->background_image = "shared.png";
    file.look.logo->muted_background_image = "logo-only.png";
    file.look.background = BackgroundCustomization { "red", "shared.png", true };
    file.images = { { "shared.png", "a" }, { "logo-only.png", "b" }, { "unused.png", "c" } };
    keep_chosen_parts(file, { true, false, true });
    EXPECT_FALSE(file.look.logo);
    EXPECT_EQ(file.images.size(), 1u);
    EXPECT_TRUE(file.images.contains("shared.png"));
}

TEST(LookCheck, ImageReferences)
{
    struct Case {
        std::optional<std::string> reference;
        bool strict;
        bool usable;
    } cases[] = {
        { std::nullopt, true, true },
        { "", true, true },
        { "/custom-images/img-abc.png", true, true },
        { "/custom-images/.png", false, false },
        { "/custom-images/a.b.png", false, false },
        { "/custom-images/abc", false, false },
        { "/custom-images/a b.png", false, false },
        { "/custom-images/../x.png", false, false },
        { "/custom-images/con.png", false, false },
        { "https://example.com/a.png", true, false },
        { "https://example.com/a.png", false, true },
        { "http://example.com/a.png", false, false },
        { "/home/me/a.png", false, true },
        { "a.png", false, false },
        { "https://x/a');b", false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference.value_or("(none)") + (c.strict ? " strict" : ""));
        EXPECT_EQ(is_usable_image_ref(c.reference, c.strict), c.usable);
    }
}

TEST(LookCheck, CleansOrRefuses)
{
    ThemeLook look { SharedColors { SharedColors::Custom { "/* c */ --color-primary:red" } }, LogoCustomization {},
        std::nullopt };
    look.logo->border_color = "  ";
    auto cleaned = clean_look(look, true);
    ASSERT_TRUE(cleaned);
    EXPECT_EQ(std::get<SharedColors>(cleaned->colors),
        (SharedColors { SharedColors::Custom { "--color-primary: red;" } }));
    EXPECT_EQ(cleaned->logo->border_color, "var(--color-base-content)");

    look.logo->text_color = "url(x)";
    EXPECT_FALSE(clean_look(look, false));
    EXPECT_FALSE(clean_look(look_of(SharedColors { SharedColors::Custom { "/* only */" } }), false));
    EXPECT_FALSE(clean_look(look_of(MissingColors { "x" }), false));
    ThemeLook bad = look_of(MissingColors { "x" });
    EXPECT_FALSE(look_matches_theme(bad, bad)) << "unusable looks match nothing";
    ThemeLook spaced = default_look();
    spaced.background = BackgroundCustomization { " red ", std::nullopt, false };
    ThemeLook plain = default_look();
    plain.background = BackgroundCustomization { "red", std::nullopt, false };
    EXPECT_TRUE(look_matches_theme(spaced, plain)) << "compared in cleaned form";
}

TEST(LookEdits, StartingRecordRule)
{
    AppConfig config = base_config();
    edit_logo(config, [](LogoCustomization& logo) { logo.text_color = "red"; });
    EXPECT_TRUE(config.enable_logo_customization);
    EXPECT_EQ(config.logo_customization.text_color, "red");
    EXPECT_EQ(config.logo_customization.border_color, "var(--color-primary)");
    EXPECT_TRUE(config.logo_customization.dimmed_when_muted);

    AppConfig customised = base_config();
    customised.logo_customization.shadow_color = "blue";
    edit_logo(customised, [](LogoCustomization& logo) { logo.text_color = "red"; });
    EXPECT_EQ(customised.logo_customization.shadow_color, "blue");
    EXPECT_EQ(customised.logo_customization.border_color, "var(--color-base-content)");

    AppConfig spaced = base_config();
    spaced.background_customization.background_color = "var(--color-base-100) ";
    edit_background(spaced, [](BackgroundCustomization& b) { b.use_image = true; });
    EXPECT_EQ(spaced.background_customization.background_color, "var(--color-base-100) ");

    reset_logo(config);
    EXPECT_TRUE(is_default_look_on(config));
    config.active_theme_id = "x";
    EXPECT_FALSE(is_default_look_on(config));
    config.enable_logo_customization = true;
    clear_active_theme_if_deleted(config, "y");
    EXPECT_EQ(config.active_theme_id, "x");
    clear_active_theme_if_deleted(config, "x");
    EXPECT_TRUE(is_default_look_on(config));
}

TEST(ThemeNames, CopiesAndNewThemes)
{
    std::vector<ListedTheme> themes { listed("Night"), listed("night (COPY)") };
    EXPECT_EQ(unique_copy_name("Night", "copy", themes), "Night (copy 2)");
    EXPECT_EQ(unique_copy_name("Default", "my copy", themes), "Default (my copy)");
    std::string long_base = std::string(56, 'a') + "  bcdefgh";
    EXPECT_EQ(unique_copy_name(long_base, "copy", {}), std::string(56, 'a') + " (copy)");
    EXPECT_EQ(unique_copy_name(std::string(64, 'x'), "copy", {}).size(), 64u);

    EXPECT_EQ(next_my_theme_name({}), "My theme");
    EXPECT_EQ(next_my_theme_name({ listed("MY THEME") }), "My theme 2");
    EXPECT_EQ(next_my_theme_name({ listed("My theme"), listed("my theme 2") }), "My theme 3");
    EXPECT_EQ(lower_name("ΟΔΟΣ"), "οδος");

    AppConfig config = base_config();
    config.active_theme_id = "gone";
    EXPECT_EQ(current_theme_name(config, themes), "Default");
    config.enable_background_customization = true;
    EXPECT_EQ(current_theme_name(config, themes), std::nullopt);
}

TEST(ColorsList, RoundTripAndStrictReading)
{
    ThemesConfig list;
    list.last_updated = { 1700000000, 5 };
    list.custom_themes["id1"] = CustomThemeData { "id1", "Dusk", "", "--color-primary: red;", { 1, 0 }, { 2, 0 },
        false };
    auto back = ThemesConfig::deserialize(list.serialize());
    ASSERT_TRUE(back.is_ok()) << back.error().message();
    EXPECT_EQ(back.value(), list);

    auto without_updated = utils::json::parse(R"({"version": "1.0.0", "custom_themes": {}})");
    EXPECT_TRUE(ThemesConfig::deserialize(without_updated.value()).is_error());
    auto twice = utils::json::parse(
        R"({"version": "1", "version": "2", "custom_themes": {}, "last_updated": "2024-01-01T00:00:00Z"})");
    EXPECT_TRUE(ThemesConfig::deserialize(twice.value()).is_error());
}
