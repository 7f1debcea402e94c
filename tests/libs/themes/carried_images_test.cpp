#include "libs/themes/carried_images.h"

#include "libs/themes/image_codec.h"
#include "libs/themes/starter_themes.h"
#include "libs/themes/theme_fixtures.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

using namespace libs::themes;
using namespace state;

namespace {

ThemeFile theme_with_images(std::string logo_name, std::string logo_bytes)
{
    ThemeFile theme;
    theme.name = "Dusk";
    theme.look.colors = SharedColors { SharedColors::BuiltIn { state::BuiltInTheme::Dark } };
    theme.look.logo = LogoCustomization {};
    theme.look.logo->background_image = logo_name;
    theme.look.logo->use_background_image = true;
    theme.images[logo_name] = std::move(logo_bytes);
    return theme;
}

std::string base64_decode(std::string_view text)
{
    gsize size = 0;
    guchar* bytes = g_base64_decode(std::string(text).c_str(), &size);
    std::string out(reinterpret_cast<char*>(bytes), size);
    g_free(bytes);
    return out;
}

Picture picture_of_data_url(const std::string& url, std::string_view type)
{
    std::string prefix = "data:" + std::string(type) + ";base64,";
    EXPECT_TRUE(url.starts_with(prefix)) << url.substr(0, 40);
    return decode_picture(base64_decode(std::string_view(url).substr(prefix.size())));
}

} // namespace

TEST(CarriedImages, ReferencesRewritten)
{
    std::string png = test::picture("png", 8, 8);
    ThemeFile theme = theme_with_images("logo.png", png);
    theme.look.logo->muted_background_image = "https://example.com/a.png";
    ThemeLook custom = look_with_custom_image_urls(theme);
    EXPECT_TRUE(custom.logo->background_image->starts_with("/custom-images/img-"));
    EXPECT_EQ(custom.logo->muted_background_image, "https://example.com/a.png") << "names no carried image";
    EXPECT_EQ(look_with_starter_image_urls("rgb-night", theme).logo->background_image,
        "/starter-themes/rgb-night/logo.png");

    ThemeFile twice = theme;
    twice.images["other.png"] = png;
    twice.look.logo->muted_background_image = "other.png";
    ThemeLook both = look_with_custom_image_urls(twice);
    EXPECT_EQ(both.logo->background_image, both.logo->muted_background_image) << "equal bytes, one stored image";

    ThemeFile broken = theme_with_images("logo.png", "not an image");
    EXPECT_FALSE(look_with_custom_image_urls(broken).logo->background_image);
}

TEST(CarriedImages, FingerprintFollowsContentNotNames)
{
    std::string png = test::picture("png", 8, 8);
    std::string fingerprint = theme_fingerprint(theme_with_images("logo.png", png));
    EXPECT_EQ(fingerprint.size(), 64u);
    EXPECT_EQ(theme_fingerprint(theme_with_images("other-name.png", png)), fingerprint);
    EXPECT_NE(theme_fingerprint(theme_with_images("logo.png", test::picture("png", 8, 8, 1))), fingerprint);
    ThemeFile renamed = theme_with_images("logo.png", png);
    renamed.name = "Dawn";
    EXPECT_NE(theme_fingerprint(renamed), fingerprint);
    ThemeFile switched = theme_with_images("logo.png", png);
    switched.look.logo->dimmed_when_muted = true;
    EXPECT_NE(theme_fingerprint(switched), fingerprint);
}

TEST(CarriedImages, PreviewsAreSmallDataUrls)
{
    ThemeFile opaque = theme_with_images("logo.png", test::picture("png", 8, 8));
    auto jpeg = preview_image_data_url(opaque, true, opaque.look.logo->background_image, LOGO_PREVIEW);
    ASSERT_TRUE(jpeg);
    EXPECT_TRUE(picture_of_data_url(*jpeg, "image/jpeg"));
    EXPECT_FALSE(preview_image_data_url(opaque, false, opaque.look.logo->background_image, LOGO_PREVIEW));

    ThemeFile clear = theme_with_images("logo.png", test::picture("png", 8, 8, 200, 128));
    auto png = preview_image_data_url(clear, true, clear.look.logo->background_image, LOGO_PREVIEW);
    ASSERT_TRUE(png);
    EXPECT_TRUE(picture_of_data_url(*png, "image/png"));

    ThemeFile square = theme_with_images("bg.jpg", test::noisy_jpeg(1000, 1000, 90));
    auto background = preview_image_data_url(square, true, std::string("bg.jpg"), BACKGROUND_PREVIEW);
    ASSERT_TRUE(background);
    Picture shown = picture_of_data_url(*background, "image/jpeg");
    EXPECT_EQ(shown.width(), 360);
    EXPECT_EQ(shown.height(), 628);

    ThemeLook preview = theme_file_preview_look(opaque);
    EXPECT_TRUE(preview.logo->background_image->starts_with("data:image/jpeg;base64,"));
    EXPECT_FALSE(preview.logo->muted_background_image);
}

TEST(StarterThemes, FourBuiltInThemesInTableOrder)
{
    const auto& starters = libs::themes::starter_themes();
    ASSERT_EQ(starters.size(), 4u);
    const char* ids[] = { "retro-beige", "midnight-blue", "rgb-night", "rainy-cafe" };
    const char* names[] = { "Retro Beige", "Midnight Blue", "RGB Night", "Rainy Cafe" };
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(starters[i].id, ids[i]);
        EXPECT_EQ(starters[i].file.name, names[i]);
        SharedColors colors = colors_of(starters[i].file.look);
        std::string css = std::get<SharedColors::Custom>(colors.value).css;
        EXPECT_EQ(std::count(css.begin(), css.end(), '\n'), 28) << "all 29 declarations kept";
        EXPECT_FALSE(starters[i].file.look.background);
        EXPECT_TRUE(starters[i].file.images.empty());
    }
    EXPECT_TRUE(starters[1].file.look.logo->dimmed_when_muted);
    EXPECT_FALSE(starters[0].file.look.logo->dimmed_when_muted);
    EXPECT_EQ(starters[2].file.look.logo->shadow_color, "var(--color-accent)");
    EXPECT_FALSE(libs::themes::starter_theme_image("rgb-night", "logo.png"));
    EXPECT_FALSE(libs::themes::find_starter_theme("Retro-Beige"));
}
