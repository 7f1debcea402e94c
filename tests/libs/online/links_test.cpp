// Launch links to the dialogs' queues, from the arguments and from a second
// launch's hand-over, and on to the library.
#include "libs/online/library_flows.h"
#include "libs/shell/deep_link.h"
#include "utils/sha256.h"

#include "libs/online/local_server.h"
#include "libs/online/online_support.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

const std::string PACK_ID = "kx-0123456789abcdef0123456789abcdef";
const std::string THEME_ID = "th-fedcba9876543210fedcba9876543210";

// The receivers exist once per process; this file takes all three.
struct Queues {
    utils::Receiver<std::string> packs = *libs::shell::take_pack_install_receiver();
    utils::Receiver<std::string> themes = *libs::shell::take_theme_link_receiver();
    utils::Receiver<std::filesystem::path> files = *libs::shell::take_theme_file_receiver();

    void drain()
    {
        while (packs.try_recv() || themes.try_recv() || files.try_recv()) {}
    }
};

Queues& queues()
{
    static Queues taken;
    return taken;
}

struct Delivered {
    std::optional<std::string> pack;
    std::optional<std::string> theme;
    std::optional<std::filesystem::path> file;
    bool warned = false;
};

Delivered dispatch(const std::string& text)
{
    auto& q = queues();
    q.drain();
    test::LogWatch log;
    libs::shell::dispatch_deep_link(text);
    return { q.packs.try_recv(), q.themes.try_recv(), q.files.try_recv(),
        log.has_containing("⚠️  Ignoring a link that is not a sound pack or theme link, or a theme file: ") };
}

} // namespace

TEST(Links, ReceiversAreTakenOnce)
{
    queues();
    EXPECT_FALSE(libs::shell::take_pack_install_receiver().has_value());
    EXPECT_FALSE(libs::shell::take_theme_link_receiver().has_value());
    EXPECT_FALSE(libs::shell::take_theme_file_receiver().has_value());
}

TEST(Links, EachLinkReachesItsQueueOrIsIgnored)
{
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> pack;
        std::optional<std::string> theme;
    };
    std::string upper_hex = "kx-0123456789ABCDEF0123456789abcdef";
    const std::vector<Case> cases = {
        { "install link", "clackwave://install/" + PACK_ID, PACK_ID, std::nullopt },
        { "scheme in capitals", "CLACKWAVE://install/" + PACK_ID, PACK_ID, std::nullopt },
        { "white space around", "  clackwave://install/" + PACK_ID + "\n", PACK_ID, std::nullopt },
        { "one trailing slash", "clackwave://install/" + PACK_ID + "/", PACK_ID, std::nullopt },
        { "theme link with query", "clackwave://theme/" + THEME_ID + "?from=web", std::nullopt, THEME_ID },
        { "theme link with fragment", "clackwave://theme/" + THEME_ID + "#x", std::nullopt, THEME_ID },
        { "host in capitals", "clackwave://INSTALL/" + PACK_ID, std::nullopt, std::nullopt },
        { "upper-case hex", "clackwave://install/" + upper_hex, std::nullopt, std::nullopt },
        { "34 characters", "clackwave://install/" + PACK_ID.substr(0, 34), std::nullopt, std::nullopt },
        { "36 characters", "clackwave://install/" + PACK_ID + "0", std::nullopt, std::nullopt },
        { "two trailing slashes", "clackwave://install/" + PACK_ID + "//", std::nullopt, std::nullopt },
        { "extra path", "clackwave://install/" + PACK_ID + "/more", std::nullopt, std::nullopt },
        { "no slashes", "clackwave:install/" + PACK_ID, std::nullopt, std::nullopt },
        { "host without path", "clackwave://install", std::nullopt, std::nullopt },
        { "pack id on the theme host", "clackwave://theme/" + PACK_ID, std::nullopt, std::nullopt },
        { "theme id on the install host", "clackwave://install/" + THEME_ID, std::nullopt, std::nullopt },
        { "web address", "https://example.org/install/" + PACK_ID, std::nullopt, std::nullopt },
        { "other scheme", "mailto:someone@example.org", std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = dispatch(c.text);
        EXPECT_EQ(got.pack, c.pack);
        EXPECT_EQ(got.theme, c.theme);
        EXPECT_FALSE(got.file.has_value());
        EXPECT_EQ(got.warned, !c.pack && !c.theme);
    }
}

TEST(Links, ThemeFilesReachTheirQueueAsAbsolutePaths)
{
    auto absolute = dispatch("/home/someone/Look.KXTHEME");
    EXPECT_EQ(absolute.file, std::filesystem::path("/home/someone/Look.KXTHEME"));
    auto relative = dispatch("look.kxtheme");
    EXPECT_EQ(relative.file, std::filesystem::current_path() / "look.kxtheme");
    auto url = dispatch("file://localhost/tmp/a%20b.kxtheme");
    EXPECT_EQ(url.file, std::filesystem::path("/tmp/a b.kxtheme"));
    EXPECT_TRUE(dispatch("file://elsewhere/tmp/a.kxtheme").warned);
    EXPECT_TRUE(dispatch("/tmp/look.zip").warned);

    auto& q = queues();
    libs::shell::queue_theme_file("/tmp/dropped.kxtheme");
    EXPECT_EQ(q.files.try_recv(), std::filesystem::path("/tmp/dropped.kxtheme"));
}

TEST(Links, ASecondLaunchHandsItsLinkOver)
{
    test::TempDir dir;
    auto& q = queues();
    q.drain();
    // The second instance writes, the running one takes and dispatches.
    ASSERT_TRUE(libs::shell::hand_over_deep_link_in(dir.path(), "clackwave://theme/" + THEME_ID).is_ok());
    auto taken = libs::shell::take_pending_deep_link_in(dir.path(), std::chrono::system_clock::now());
    ASSERT_TRUE(taken.has_value());
    libs::shell::dispatch_deep_link(*taken);
    EXPECT_EQ(q.themes.try_recv(), THEME_ID);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "pending-deep-link"));

    // A stale hand-over is dropped and nothing is sent.
    ASSERT_TRUE(libs::shell::hand_over_deep_link_in(dir.path(), "clackwave://install/" + PACK_ID).is_ok());
    auto stale = libs::shell::take_pending_deep_link_in(dir.path(),
        std::chrono::system_clock::now() + std::chrono::seconds(121));
    EXPECT_FALSE(stale.has_value());
    EXPECT_FALSE(q.packs.try_recv().has_value());
}

TEST(Links, AnInstallLinkReachesTheLibrary)
{
    test::LocalServer server;
    std::string asked;
    server.routes().Get(R"(/api/sound-packs/([^/]+))",
        [&](const httplib::Request& request, httplib::Response& response) {
            asked = request.matches[1];
            response.set_content(R"({"pack":{"id":")" + asked
                    + R"(","name":"Lib","category":"mouse","revision":3,"checksum":"c","zipSize":5}})",
                "application/json");
        });
    server.start();

    auto& q = queues();
    q.drain();
    libs::shell::dispatch_deep_link("clackwave://install/" + PACK_ID);
    auto id = q.packs.recv_for(std::chrono::seconds(10));
    ASSERT_TRUE(id.has_value());

    test::TempDir dir;
    libs::online::LibraryFlowContext flow;
    flow.library = { test::local_services(server.base()), dir.path() };
    flow.install_state = [](std::string_view, bool mouse, std::uint64_t) {
        EXPECT_TRUE(mouse);
        return state::soundpack_library::InstalledVersion {};
    };
    auto offer = libs::online::look_up_pack(flow, *id);
    ASSERT_TRUE(offer.is_ok()) << offer.error().message();
    EXPECT_EQ(asked, PACK_ID);
    EXPECT_EQ(offer->pack.name, "Lib");
}
