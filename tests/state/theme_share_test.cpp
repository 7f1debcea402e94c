#include "state/theme_share.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace state;

TEST(CleanName, CollapsesCutsAndTrims)
{
    struct Case {
        const char* name;
        std::string input;
        std::size_t max;
        std::optional<std::string> expected;
    } cases[] = {
        { "outer and inner runs", "  Dusk   at  \u3000 sea  ", 64, "Dusk at sea" },
        { "line break joins", "Rainy\nCafe", 64, "RainyCafe" },
        { "only blanks, tabs, breaks", " \t\r\n ", 64, std::nullopt },
        { "70 letters keep 64", std::string(70, 'a'), 64, std::string(64, 'a') },
        { "cut before a blank is trimmed", std::string(63, 'a') + " bcd", 64, std::string(63, 'a') },
        { "two no-break spaces", "a\u00A0\u00A0b", 64, "a b" },
        { "ideographic space", "a\u3000b", 64, "a b" },
        { "characters, not bytes", "\u00e9\u00e9\u00e9", 2, "\u00e9\u00e9" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clean_name(c.input, c.max), c.expected);
    }
}

TEST(CleanName, DescriptionKeepsWordsAroundBreaksApart)
{
    EXPECT_EQ(clean_description("Rainy\nCafe"), "Rainy Cafe");
    EXPECT_EQ(clean_name("Rainy\nCafe", 64), "RainyCafe");
    EXPECT_EQ(clean_description(std::string(600, 'x'))->size(), 500u);
    EXPECT_EQ(clean_description("\n\t "), std::nullopt);
}

TEST(CssColor, AcceptsColourExpressionsOnly)
{
    struct Case {
        const char* input;
        bool accepted;
    } cases[] = {
        { "#3b82f6", true },
        { "  VAR(--color-primary)  ", true },
        { "RGB(1 2 3)", true },
        { "oklch(from var(--color-primary) l c h / 0.05)", true },
        { "(1 + 2)", true },
        { "color-mix(in oklch, red 50%, blue)", true },
        { "rgb(1 2 3", false },
        { ")", false },
        { "red)", false },
        { "url(x.png)", false },
        { "image-set(a 1x)", false },
        { "expression(alert(1))", false },
        { "red /* x */", false },
        { "red */", false },
        { "\"red\"", false },
        { "red;", false },
        { "a<b", false },
        { "{}", false },
        { "a\\62", false },
        { "red\x01", false },
        { "", false },
        { "   ", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(check_css_color(c.input).has_value(), c.accepted);
    }
    EXPECT_EQ(check_css_color("  VAR(--x) "), "VAR(--x)");
    EXPECT_TRUE(check_css_color(std::string(200, 'a')));
    EXPECT_FALSE(check_css_color(std::string(201, 'a')));
}

TEST(CssColor, ThemeColourDefaultsBlankAndRefusesSeveralValues)
{
    EXPECT_EQ(check_theme_color("  #fff  ", "d").value(), "#fff");
    EXPECT_EQ(check_theme_color(" \t", "var(--color-base-100)").value(), "var(--color-base-100)");
    EXPECT_EQ(check_theme_color("rgb(1, 2, 3)", "d").value(), "rgb(1, 2, 3)");
    for (const char* refused : { "red blue", "red,blue", "url(a)" }) {
        auto result = check_theme_color(refused, "d");
        ASSERT_TRUE(result.is_error()) << refused;
        EXPECT_EQ(result.error().message(), "This theme file has a color this app cannot use.");
    }
}

TEST(CssText, CommentsAndDeclarationCounts)
{
    EXPECT_EQ(strip_css_comments("a/* x */b"), "a b");
    EXPECT_EQ(strip_css_comments("a/* never closed; b: c"), "a ");
    EXPECT_EQ(strip_css_comments("a */ b"), "a */ b");
    EXPECT_EQ(strip_css_comments("a/*/ still open */b"), "a b");
    EXPECT_EQ(count_css_declarations("a: 1;; b: 2;   "), 2u);
    EXPECT_EQ(count_css_declarations("/* only */"), 0u);
    EXPECT_EQ(tidy_css("--color-primary: red; --color-accent:#fff;--depth:1"),
        "--color-primary: red;\n--color-accent: #fff;\n--depth: 1;");
    EXPECT_EQ(tidy_css("/* a */ /* b */"), "");
    EXPECT_EQ(tidy_css("--spacing: 1px; --color-base-100: oklch(94% 0.03 85)"),
        "--color-base-100: oklch(94% 0.03 85);");
}

TEST(CssDeclaration, NamesValuesAndBounds)
{
    struct Case {
        const char* input;
        std::optional<std::string> expected;
    } cases[] = {
        { "--color-primary:#3b82f6", "--color-primary: #3b82f6;" },
        { "  --color-base-100 :  red ", "--color-base-100: red;" },
        { "--color-primary: red !important", std::nullopt },
        { "--color-primary: 1px solid red", std::nullopt },
        { "--color-: red", std::nullopt },
        { "--color-x_y: red", std::nullopt },
        { "--color-a: #ffffff00", std::nullopt },
        { "--color-a: #fff0", std::nullopt },
        { "--color-a: transparent", std::nullopt },
        { "--color-a: TRANSPARENT", std::nullopt },
        { "--color-a: rgb(0 0 0 / 0%)", std::nullopt },
        { "--color-a: rgba(0, 0, 0, 0)", std::nullopt },
        { "--color-a: hsl(0 0% 0% / var(--a))", std::nullopt },
        { "--color-a: rgb(0 0 0 / 50%)", "--color-a: rgb(0 0 0 / 50%);" },
        { "--color-a: rgba(0,0,0,0.5)", "--color-a: rgba(0,0,0,0.5);" },
        { "--color-a: oklch(from var(--color-primary) l c h / alpha)",
            "--color-a: oklch(from var(--color-primary) l c h / alpha);" },
        { "--border: 1px", "--border: 1px;" },
        { "--border: 0.125rem", "--border: 0.125rem;" },
        { "--border: 0.03rem", std::nullopt },
        { "--border: 3px", std::nullopt },
        { "--radius-box: 0", "--radius-box: 0;" },
        { "--radius-box: 0px", "--radius-box: 0px;" },
        { "--radius-box: 33px", std::nullopt },
        { "--size-field: 0", std::nullopt },
        { "--size-field: .25rem", "--size-field: .25rem;" },
        { "color-scheme: dark", "color-scheme: dark;" },
        { "color-scheme: Dark", std::nullopt },
        { "--depth: 2", std::nullopt },
        { "--noise: 0", "--noise: 0;" },
        { "--spacing: 1px", std::nullopt },
        { "no colon", std::nullopt },
        { "--color-a: url(evil)", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(check_css_declaration(c.input), c.expected);
    }
}

TEST(ImageBytes, KindFromFirstBytesAndPlainNumbers)
{
    using namespace std::string_literals;
    EXPECT_EQ(image_extension_of("BM"), "bmp");
    EXPECT_EQ(image_extension_of("\x89PNG\r\n\x1a"s), std::nullopt);
    EXPECT_EQ(image_extension_of("\x89PNG\r\n\x1a\n"s), "png");
    EXPECT_EQ(image_extension_of("\xFF\xD8\xFF"), "jpg");
    EXPECT_EQ(image_extension_of("GIF89a"), "gif");
    EXPECT_EQ(image_extension_of("GIF88a"), std::nullopt);
    EXPECT_EQ(image_extension_of("RIFF\0\0\0\0WEB"s), std::nullopt);
    EXPECT_EQ(image_extension_of("RIFF\0\0\0\0WEBP"s), "webp");
    for (const char* yes : { "12", "0.5", ".5" })
        EXPECT_TRUE(is_plain_number(yes)) << yes;
    for (const char* no : { "", "5.", "1.2.3", "-1", "1e3", " 1" })
        EXPECT_FALSE(is_plain_number(no)) << no;
}
