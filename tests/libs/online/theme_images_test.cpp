// A theme export's image downloads go through the online services' client:
// its user agent, its https-only rule (plain http only to 127.0.0.1 in a build
// with test hooks), its cap on the body.
#include "libs/themes/theme_file.h"
#include "utils/version.h"

#include "libs/online/local_server.h"

#include <gtest/gtest.h>

namespace {

TEST(ThemeImageDownload, GoesThroughTheOnlineClient)
{
    test::LocalServer server;
    std::string agent;
    server.routes().Get("/logo.png", [&](const httplib::Request& request, httplib::Response& response) {
        agent = request.get_header_value("User-Agent");
        response.set_content("picture bytes", "image/png");
    });
    server.routes().Get("/huge.png", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(libs::themes::MAX_IMAGE + 1, 'x'), "image/png");
    });
    server.routes().Get("/at-cap.png", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(libs::themes::MAX_IMAGE, 'x'), "image/png");
    });
    server.start();

    auto got = libs::themes::download_theme_image(server.base() + "/logo.png");
    ASSERT_TRUE(got.is_ok()) << got.error().message();
    EXPECT_EQ(got.value(), "picture bytes");
    EXPECT_EQ(agent, "Clackwave/" + std::string(utils::APP_VERSION));
    EXPECT_EQ(libs::themes::download_theme_image(server.base() + "/at-cap.png")->size(), libs::themes::MAX_IMAGE);

    std::string huge = server.base() + "/huge.png";
    EXPECT_EQ(libs::themes::download_theme_image(huge).error().message(),
        "The image " + huge + " is larger than 10 MB. Use a smaller one.");
    for (const std::string& url : { server.base() + "/missing.png", std::string("ftp://127.0.0.1/logo.png"),
             "http://localhost:" + std::to_string(server.port()) + "/logo.png" }) {
        SCOPED_TRACE(url);
        EXPECT_EQ(libs::themes::download_theme_image(url).error().message(),
            "Could not download the image " + url + ". Check your connection, or pick the image from your computer.");
    }
}

} // namespace
