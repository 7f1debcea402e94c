#include "libs/shell/resources.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using libs::shell::Response;
namespace fs = std::filesystem;

const std::string PNG = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";

std::string header(const Response& response, std::string_view name)
{
    for (auto& h : response.headers)
        if (h.name == name)
            return h.value;
    return "";
}

class Resources : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::write_file(dir / "stage/ui/index.html", "<!doctype html>");
        test::write_file(dir / "stage/ui/assets/app.js", "export {}");
        test::write_file(dir / "stage/secret.txt", "secret");
        fs::create_symlink(dir / "stage/secret.txt", dir / "stage/ui/link-out.js");
        test::write_file(dir / "packs/keyboard/oreo/cover.png", PNG);
        test::write_file(dir / "packs/keyboard/oreo/cover.bmp", "BMxxxx");
        test::write_file(dir / "packs/keyboard/oreo/page.svg", "<svg><script>alert(1)</script></svg>");
        fs::create_symlink(dir / "stage/secret.txt", dir / "packs/keyboard/oreo/out.png");
        // A pack folder that is a link: out of the packs, or to a pack beside it.
        test::write_file(dir / "elsewhere/cover.png", PNG);
        fs::create_directory_symlink(dir / "elsewhere", dir / "packs/keyboard/linked-out");
        fs::create_directory_symlink(dir / "packs/keyboard/oreo", dir / "packs/keyboard/linked-in");
        test::write_file(dir / "images/img-a.PNG", PNG);
        test::write_file(dir / "images/noext", "GIF89a....");
        fs::create_symlink(dir / "stage/secret.txt", dir / "images/img-out.png");
        roots.ui_dir = dir / "stage/ui";
        roots.soundpack_dir = [this](std::string_view id) { return dir / "packs" / std::string(id); };
        roots.custom_images_dir = dir / "images";
        roots.icon = "ICO";
        roots.starter_image = [](std::string_view theme,
                                  std::string_view image) -> std::optional<libs::shell::StarterImage> {
            if (theme == "dusk" && image == "logo.png")
                return libs::shell::StarterImage { "PNGDATA", "image/png" };
            return std::nullopt;
        };
    }

    Response serve(std::string_view path) { return libs::shell::serve("app://main" + std::string(path), roots); }

    test::TempDir dir;
    libs::shell::Roots roots;
};

TEST_F(Resources, KeepsEveryPageRequestInsideItsFolder)
{
    struct Case {
        const char* path;
        int status;
        const char* body;
    } cases[] = {
        { "/", 200, "<!doctype html>" },
        { "/index.html?v=1#top", 200, "<!doctype html>" },
        { "/assets/app.js", 200, "export {}" },
        { "/assets/%61pp.js", 200, "export {}" },
        { "/missing.js", 404, "Not Found" },
        { "/settings", 200, "<!doctype html>" }, // a route of the page
        { "/assets/settings", 404, "Not Found" },
        { "/icon.ico", 200, "ICO" },
        { "/../secret.txt", 400, "" },
        { "/%2e%2e/secret.txt", 400, "" },
        { "/%2E%2E%2Fsecret.txt", 400, "" },
        { "/assets/..%2f..%2fsecret.txt", 400, "" },
        { "//etc/passwd", 404, "Not Found" }, // leading slashes count as one
        { "/assets//app.js", 400, "" },
        { "/assets/.", 400, "" },
        { "/a%5c..%5csecret.txt", 400, "" },
        { "/%zz", 400, "" },
        { "/a%00b", 400, "" },
        { "/a%2", 400, "" },
        { "/link-out.js", 403, "" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto response = serve(c.path);
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.body, c.body);
        EXPECT_EQ(header(response, "X-Content-Type-Options"), "nosniff");
        EXPECT_NE(header(response, "Content-Security-Policy").find("script-src 'self'"), std::string::npos);
    }
    EXPECT_EQ(serve("/assets/app.js").content_type, "text/javascript; charset=utf-8");
    EXPECT_EQ(libs::shell::serve("app://other/index.html", roots).status, 404);
}

TEST_F(Resources, PackImagesFollowTheirSegmentRules)
{
    struct Case {
        const char* path;
        int status;
        const char* type;
    } cases[] = {
        { "/soundpack-images/keyboard/oreo/cover.png", 200, "image/png" },
        { "/soundpack-images/keyboard/oreo/cover.png/extra", 200, "image/png" },
        { "/soundpack-images/keyboard/oreo", 404, "text/plain" },
        { "/soundpack-images/keyboard//cover.png", 400, "" },
        { "/soundpack-images/keyboard/oreo/a..b.png", 400, "" },
        { "/soundpack-images/keyboard/oreo%2f..%2f..%2fx/cover.png", 400, "" },
        { "/soundpack-images/C:/oreo/cover.png", 400, "" },
        { "/soundpack-images/keyboard/oreo/out.png", 403, "" },
        { "/soundpack-images/keyboard/linked-out/cover.png", 403, "" },
        { "/soundpack-images/keyboard/linked-in/cover.png", 200, "image/png" },
        { "/soundpack-images/keyboard/oreo/none.png", 404, "text/plain" },
        { "/soundpack-images/keyboard/oreo/cover.bmp", 200, "application/octet-stream" },
        // Markup or script never gets a type the page would run.
        { "/soundpack-images/keyboard/oreo/page.svg", 200, "application/octet-stream" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto response = serve(c.path);
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.content_type, c.type);
    }
    EXPECT_EQ(header(serve("/soundpack-images/keyboard/oreo/cover.png"), "Cache-Control"), "public, max-age=3600");
}

TEST_F(Resources, CustomAndStarterImages)
{
    struct Case {
        const char* path;
        int status;
        const char* type;
    } cases[] = {
        { "/custom-images/img-a.PNG", 200, "image/png" },
        { "/custom-images/noext", 200, "image/gif" },
        { "/custom-images/img-a.PNG/ignored", 200, "image/png" },
        { "/custom-images/a\\b.png", 400, "" },
        { "/custom-images/..", 400, "" },
        { "/custom-images/", 400, "" },
        { "/custom-images/img-out.png", 403, "" },
        { "/custom-images/none.png", 404, "text/plain" },
        { "/starter-themes/dusk/logo.png", 200, "image/png" },
        { "/starter-themes/dusk", 404, "text/plain" },
        { "/starter-themes/dusk/logo.png/x", 404, "text/plain" },
        { "/starter-themes/dawn/logo.png", 404, "text/plain" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto response = serve(c.path);
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.content_type, c.type);
    }
}

} // namespace
