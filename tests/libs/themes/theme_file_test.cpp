#include "libs/themes/theme_file.h"

#include "libs/themes/custom_images.h"
#include "libs/themes/image_codec.h"
#include "libs/themes/theme_fixtures.h"
#include "state/theme_manifest.h"
#include "state/theme_share.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace libs::themes;
using namespace state;
using test::TempDir;
using test::ZipEntry;
namespace fs = std::filesystem;

namespace {

const char* DARK = R"({"built_in": "Dark"})";

std::string logo_json(std::string_view image_field)
{
    return std::string(R"("logo": {"border_color": "", "text_color": "red", "shadow_color": "red",
        "background_color": "red", "use_background_image": true, "muted_background": "red",
        "use_muted_background_image": true, "dimmed_when_muted": false)")
        + std::string(image_field) + "}";
}

std::string theme_with(std::string manifest, std::vector<ZipEntry> more = {})
{
    std::vector<ZipEntry> entries { { "theme.json", std::move(manifest) } };
    for (auto& e : more)
        entries.push_back(std::move(e));
    return test::zip(entries);
}

std::string message_of(const utils::Result<ThemeFile>& result)
{
    return result.is_ok() ? std::string("(read)") : result.error().message();
}

} // namespace

TEST(ThemeFileReading, RefusalsInTheOrderOfTheChecks)
{
    std::string png = test::picture("png", 8, 8);
    struct Case {
        const char* name;
        std::string file;
        std::string message;
    } cases[] = {
        { "not a zip", "hello", std::string(NOT_A_THEME) },
        { "no manifest", test::zip({ { "other.txt", "x" } }), std::string(NOT_A_THEME) },
        { "manifest in other case", test::zip({ { "Theme.json", test::manifest(DARK) } }), std::string(NOT_A_THEME) },
        { "manifest in a folder", test::zip({ { "a/theme.json", test::manifest(DARK) } }), std::string(NOT_A_THEME) },
        { "format missing", theme_with(R"({"name": "A", "colors": {"built_in": "Dark"}})"), std::string(NOT_A_THEME) },
        { "format as string", theme_with(R"({"format": "1", "name": "A", "colors": {"built_in": "Dark"}})"),
            std::string(NOT_A_THEME) },
        { "format negative", theme_with(R"({"format": -1, "name": "A", "colors": {"built_in": "Dark"}})"),
            std::string(NOT_A_THEME) },
        { "format with fraction", theme_with(R"({"format": 1.0, "name": "A", "colors": {"built_in": "Dark"}})"),
            std::string(NOT_A_THEME) },
        { "top level array", theme_with("[1]"), std::string(NOT_A_THEME) },
        { "byte-order mark", theme_with("\xEF\xBB\xBF" + test::manifest(DARK)), std::string(NOT_A_THEME) },
        { "trailing text", theme_with(test::manifest(DARK) + "x"), std::string(NOT_A_THEME) },
        { "format 2", theme_with(R"({"format": 2, "name": "A", "colors": {"built_in": "Dark"}})"),
            std::string(NEWER_THEME) },
        { "no colors", theme_with(R"({"format": 1, "name": "A"})"), std::string(DAMAGED) },
        { "name twice", theme_with(R"({"format": 1, "name": "A", "name": "B", "colors": {"built_in": "Dark"}})"),
            std::string(DAMAGED) },
        { "name of blanks", theme_with(R"({"format": 1, "name": " \t ", "colors": {"built_in": "Dark"}})"),
            std::string(DAMAGED) },
        { "built-in in lower case", theme_with(test::manifest(R"({"built_in": "dark"})")), std::string(DAMAGED) },
        { "both colour kinds", theme_with(test::manifest(R"({"built_in": "Dark", "custom": {"css": "x"}})")),
            std::string(DAMAGED) },
        { "colours as string", theme_with(test::manifest(R"("built_in")")), std::string(DAMAGED) },
        { "css of comments", theme_with(test::manifest(R"({"custom": {"css": "/* a */"}})")),
            std::string(NO_USABLE_COLORS) },
        { "logo without dimmed flag",
            theme_with(test::manifest(DARK,
                R"("logo": {"border_color": "", "text_color": "", "shadow_color": "", "background_color": "", "use_background_image": false, "muted_background": "", "use_muted_background_image": false})")),
            std::string(DAMAGED) },
        { "logo colour calling url",
            theme_with(test::manifest(DARK,
                R"~("logo": {"border_color": "url(x)", "text_color": "", "shadow_color": "", "background_color": "", "use_background_image": false, "muted_background": "", "use_muted_background_image": false, "dimmed_when_muted": false})~")),
            std::string(UNUSABLE_COLOR_MESSAGE) },
        { "image with folder part",
            theme_with(test::manifest(DARK, logo_json(R"(, "background_image": "a/logo.png")")),
                { { "a/logo.png", png } }),
            std::string(IMAGE_UNREADABLE) },
        { "image with parent part", theme_with(test::manifest(DARK, logo_json(R"(, "background_image": "..")"))),
            std::string(IMAGE_UNREADABLE) },
        { "image named like a device",
            theme_with(test::manifest(DARK, logo_json(R"(, "background_image": "con.png")")), { { "con.png", png } }),
            std::string(IMAGE_UNREADABLE) },
        { "image is the manifest", theme_with(test::manifest(DARK, logo_json(R"(, "background_image": "theme.json")"))),
            std::string(IMAGE_UNREADABLE) },
        { "image missing", theme_with(test::manifest(DARK, logo_json(R"(, "background_image": "logo.png")"))),
            std::string(IMAGE_UNREADABLE) },
        { "text under an image name",
            theme_with(test::manifest(DARK, logo_json(R"(, "background_image": "logo.png")")),
                { { "logo.png", "<html>" } }),
            std::string(IMAGE_UNREADABLE) },
        { "image lying about its type",
            theme_with(test::manifest(DARK, logo_json(R"(, "background_image": "logo.png")")),
                { { "logo.png", "\x89PNG\r\n\x1a\n" + std::string(100, 'x') } }),
            std::string(IMAGE_UNREADABLE) },
        { "zip slip name", theme_with(test::manifest(DARK), { { "../evil.png", png } }), std::string(DAMAGED) },
        { "absolute name", theme_with(test::manifest(DARK), { { "/etc/evil", "x" } }), std::string(DAMAGED) },
        // The ZIP reader turns a backslash in entry names into "/"; a reference with one is no plain name.
        { "backslash reference",
            theme_with(test::manifest(DARK, logo_json(R"(, "background_image": "a\\\\b.png")")),
                { { "a\\b.png", png } }),
            std::string(IMAGE_UNREADABLE) },
        { "symbolic link entry", theme_with(test::manifest(DARK), { { "link", "/etc/passwd", true, false, true } }),
            std::string(DAMAGED) },
        { "duplicate entries",
            theme_with(test::manifest(DARK), { { "theme.json", test::manifest(R"({"built_in": "Light"})") } }),
            std::string(DAMAGED) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(message_of(import_theme_file(c.file)), c.message);
    }
}

TEST(ThemeFileReading, CapsCountInflatedBytes)
{
    std::string at_cap = test::manifest(DARK);
    at_cap.insert(at_cap.size() - 1, ", \"pad\": \"" + std::string(MAX_MANIFEST - at_cap.size() - 11, 'p') + "\"");
    ASSERT_EQ(at_cap.size(), MAX_MANIFEST);
    EXPECT_EQ(message_of(import_theme_file(theme_with(at_cap))), "(read)");
    std::string over = at_cap;
    over.insert(over.size() - 2, "p");
    EXPECT_EQ(message_of(import_theme_file(theme_with(over))), TOO_LARGE);

    // A bomb: 10 MiB + 1 of zeros deflates to a few kilobytes.
    std::string bomb(MAX_IMAGE + 1, '\0');
    auto file = theme_with(test::manifest(DARK, logo_json(R"(, "background_image": "logo.png")")),
        { { "logo.png", bomb } });
    EXPECT_LT(file.size(), 100'000u);
    EXPECT_EQ(message_of(import_theme_file(file)), TOO_LARGE);

    // Unreferenced entries are never unpacked, whatever they hold.
    EXPECT_EQ(message_of(import_theme_file(theme_with(test::manifest(DARK), { { "junk.bin", bomb } }))), "(read)");
    EXPECT_EQ(message_of(import_theme_file(std::string(MAX_THEME_FILE + 1, 'x'))), TOO_LARGE);
}

TEST(ThemeFileReading, ReadsCleanedValues)
{
    std::string png = test::picture("png", 8, 8);
    auto file = theme_with(R"({"format": 0, "name": "  Rainy\nCafe   at  night ", "author": null, "description": "a\nb",
        "version": 7, "colors": {"custom": {"css": "--color-primary:red; --spacing: 1px", "extra": 1}},
        "logo": {"border_color": "", "text_color": " #fff ", "shadow_color": "red", "background_color": "red",
                 "background_image": "logo.png", "use_background_image": true, "muted_background": "red",
                 "muted_background_image": "logo.png", "use_muted_background_image": true, "dimmed_when_muted": true,
                 "sparkle": 1},
        "background": {"background_color": "", "use_image": true}})",
        { { "logo.png", png, false } });
    auto read = import_theme_file(file);
    ASSERT_TRUE(read.is_ok()) << read.error().message();
    const ThemeFile& theme = read.value();
    EXPECT_EQ(theme.name, "RainyCafe at night");
    EXPECT_FALSE(theme.author);
    EXPECT_EQ(theme.description, "a b");
    EXPECT_EQ(std::get<SharedColors>(theme.look.colors),
        (SharedColors { SharedColors::Custom { "--color-primary: red;" } }));
    EXPECT_EQ(theme.look.logo->border_color, "var(--color-base-content)");
    EXPECT_EQ(theme.look.logo->text_color, "#fff");
    EXPECT_EQ(theme.images.size(), 1u) << "one image referred to twice is held once";
    EXPECT_FALSE(theme.look.background->use_image) << "no image: its switch goes off";
    EXPECT_EQ(theme.look.background->background_color, "var(--color-base-100)");
}

TEST(ThemeFileReading, FromAPath)
{
    TempDir dir;
    EXPECT_EQ(message_of(read_theme_file_at(dir.path())), NOT_A_THEME);
    EXPECT_TRUE(message_of(read_theme_file_at(dir / "missing.kxtheme")).starts_with("Could not open the file: "));
    test::write_file(dir / "a.kxtheme", theme_with(test::manifest(DARK)));
    EXPECT_EQ(message_of(read_theme_file_at(dir / "a.kxtheme")), "(read)");
}

TEST(ThemeFileImages, KeptInTheStoreAndUndoneOnFailure)
{
    TempDir root;
    fs::path folder = root / "custom_images";
    fs::path owned = root / "owned-images.json";
    std::string first = test::picture("png", 8, 8, 10);
    std::string second = test::picture("png", 8, 8, 20);
    ThemeFile theme;
    theme.look.logo = LogoCustomization {};
    theme.look.logo->background_image = "a.png";
    theme.look.logo->muted_background_image = "missing.png";
    theme.look.background = BackgroundCustomization { "red", "b.png", true };
    theme.images = { { "a.png", first }, { "b.png", second } };

    ThemeFile failing = theme;
    // A folder where the second image's file goes makes its store fail.
    fs::create_directories(folder / libs::themes::custom_image_file_name(second).value());
    auto failed = keep_theme_file_images(failing, folder, owned);
    ASSERT_TRUE(failed.is_error());
    EXPECT_TRUE(failed.error().message().starts_with("Could not save the theme's images. Could not save the image: "));
    EXPECT_FALSE(fs::exists(folder / libs::themes::custom_image_file_name(first).value()))
        << "the file this call created is deleted";
    fs::remove(folder / libs::themes::custom_image_file_name(second).value());

    auto created = keep_theme_file_images(theme, folder, owned);
    ASSERT_TRUE(created.is_ok()) << created.error().message();
    EXPECT_EQ(created.value().size(), 2u);
    EXPECT_TRUE(theme.images.empty());
    EXPECT_EQ(theme.look.logo->background_image,
        "/custom-images/" + libs::themes::custom_image_file_name(first).value());
    EXPECT_FALSE(theme.look.logo->muted_background_image) << "a name with no image becomes absent";
}

TEST(ThemeFileExport, RoundTripAndWriterRules)
{
    TempDir dir;
    ThemeFile theme;
    theme.name = "Dusk";
    theme.author = "Me";
    theme.look.colors = SharedColors { SharedColors::Custom { "--color-primary: red;" } };
    theme.look.logo = LogoCustomization {};
    theme.look.logo->background_image = "logo.png";
    theme.look.logo->use_background_image = true;
    theme.look.background = BackgroundCustomization { "blue", "background.jpg", true };
    theme.images = { { "logo.png", test::picture("png", 8, 8) }, { "background.jpg", test::picture("png", 6, 6) },
        { "aaa.png", test::picture("png", 4, 4) } };

    auto built = build_theme_archive(theme, 1'700'000'000);
    ASSERT_TRUE(built.is_ok()) << built.error().message();
    auto archive = ThemeArchive::open(built.value());
    ASSERT_TRUE(archive.is_ok());
    // theme.json first, then the images by name; the background's content
    // decides its extension.
    std::string bytes = built.value();
    EXPECT_LT(bytes.find("theme.json"), bytes.find("aaa.png"));
    EXPECT_LT(bytes.find("aaa.png"), bytes.find("background.png"));
    EXPECT_LT(bytes.find("background.png"), bytes.find("logo.png"));

    ASSERT_TRUE(export_theme_file(theme, dir / "dusk.kxtheme").is_ok());
    auto back = read_theme_file_at(dir / "dusk.kxtheme");
    ASSERT_TRUE(back.is_ok()) << back.error().message();
    EXPECT_EQ(back.value().name, "Dusk");
    EXPECT_EQ(back.value().author, "Me");
    EXPECT_EQ(back.value().look.colors, theme.look.colors);
    EXPECT_EQ(back.value().look.background->background_image, "background.png");
    EXPECT_EQ(back.value().images.size(), 2u) << "only referenced images are read back";
    EXPECT_EQ(back.value().images.at("logo.png"), theme.images.at("logo.png")) << "a small PNG stays as it came";

    ThemeFile missing = theme;
    missing.look.colors = MissingColors { "gone" };
    EXPECT_TRUE(build_theme_archive(missing, 0).is_error());

    auto manifest = ManifestV1::deserialize(archive.value().read_capped("theme.json", MAX_MANIFEST).value().value());
    ASSERT_TRUE(manifest.is_ok());
    EXPECT_FALSE(manifest.value().description);
    EXPECT_EQ(ManifestV1::deserialize(manifest.value().serialize()).value(), manifest.value());
}

TEST(ThemeFileExport, ImagesAreShrunkOnlyWhenThatSavesBytes)
{
    std::string big = test::noisy_jpeg(1200, 900, 100);
    std::string logo = shrink_theme_image(big, false);
    ASSERT_LT(logo.size(), big.size());
    Picture shrunk = decode_picture(logo);
    EXPECT_EQ(shrunk.width(), 960);
    EXPECT_EQ(shrunk.height(), 720);

    Picture background = decode_picture(shrink_theme_image(test::noisy_jpeg(1000, 1000, 100), true));
    EXPECT_EQ(background.width(), 783) << "cut to 47:60";
    EXPECT_EQ(background.height(), 1000);

    std::string small = test::picture("png", 8, 8);
    EXPECT_EQ(shrink_theme_image(small, false), small);
    std::string gif = "GIF89a" + std::string(20, '\0');
    EXPECT_EQ(shrink_theme_image(gif, true), gif) << "animations are stored as they came";
}

TEST(ThemeFileExport, ProposedNames)
{
    AppConfig config;
    ThemesConfig colors;
    config.theme = Theme::built_in(state::BuiltInTheme::Dark);
    EXPECT_EQ(colors_display_name(config, colors), "My Dark theme");
    config.theme = Theme::custom("abc");
    EXPECT_EQ(colors_display_name(config, colors), "My theme");
    colors.custom_themes["abc"] = state::CustomThemeData { "abc", "Dusk", "", "", {}, {}, false };
    EXPECT_EQ(colors_display_name(config, colors), "Dusk");
}

TEST(ThemeFileExport, SavePathsAndImagesToCarry)
{
    TempDir dir;
    EXPECT_EQ(theme_file_save_path(dir / "a.KXTHEME").value().path, dir / "a.KXTHEME");
    auto appended = theme_file_save_path(dir / "b.txt");
    EXPECT_EQ(appended.value().path, dir / "b.txt.kxtheme");
    EXPECT_EQ(appended.value().base_name, "b.txt");
    test::write_file(dir / "c.kxtheme", "x");
    EXPECT_EQ(theme_file_save_path(dir / "c").error().message(),
        "There is already a file called \"c.kxtheme\". Share again and pick another name.");

    std::map<std::string, std::string> images;
    fs::path folder = dir / "custom_images";
    std::string png = test::picture("png", 8, 8);
    test::write_file(folder / "img-x.png", png);
    test::write_file(dir / "text.png", "just text");
    EXPECT_EQ(fetch_theme_image(" /custom-images/img-x.png ", "logo", true, images, folder).value(), "logo.png");
    EXPECT_EQ(images.at("logo.png"), png);
    EXPECT_FALSE(fetch_theme_image("/custom-images/img-x.png", "logo", false, images, folder).value());
    EXPECT_EQ(fetch_theme_image("/custom-images/../secret", "logo", true, images, folder).error().message(),
        "Could not read the image '/custom-images/../secret'.");
    auto text = (dir / "text.png").string();
    EXPECT_EQ(fetch_theme_image(text, "logo", true, images, folder).error().message(),
        "'" + text + "' is not a PNG, JPEG, GIF, WebP or BMP image.");
    auto offline = [](const std::string& url) -> utils::Result<std::string> { return utils::Error("down: " + url); };
    EXPECT_EQ(fetch_theme_image("https://x/a.png", "b", true, images, folder, offline).error().message(),
        "down: https://x/a.png");
}
