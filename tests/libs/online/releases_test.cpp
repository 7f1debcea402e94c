// Release discovery against a local release host: the REST list, its
// failures, and the release pages it falls back to.
#include "libs/online/auto_updater.h"

#include "libs/online/local_server.h"
#include "libs/online/online_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace online = libs::online;

namespace {

const std::string LIST_PATH = "/repos/quillbright/clackwave/releases";
const std::string PAGES = "/quillbright/clackwave/releases/";

std::string release_json(const std::string& tag, bool prerelease, const std::string& extra = {})
{
    return R"({"tag_name":")" + tag + R"(","name":"Release )" + tag
        + R"(","body":"notes","published_at":"2026-11-02T08:00:00Z","prerelease":)" + (prerelease ? "true" : "false")
        + R"(,"assets":[{"name":"Clackwave-)" + tag + R"(-x64.AppImage","browser_download_url":"https://dl.example/)"
        + tag + R"(/Clackwave-x64.AppImage","content_type":"application/octet-stream","size":123}])" + extra + "}";
}

// A release host whose list answer the test sets; the release pages answer
// only when `pages_tag` is set.
struct ReleaseHost {
    test::LocalServer server;
    int list_status = 200;
    std::string list_body = "[]";
    std::string pages_tag;
    std::atomic<int> page_requests { 0 };

    ReleaseHost()
    {
        server.routes().Get(LIST_PATH, [this](const httplib::Request&, httplib::Response& response) {
            response.status = list_status;
            response.set_content(list_body, "application/json");
        });
        server.routes().Get(PAGES + "latest", [this](const httplib::Request&, httplib::Response& response) {
            ++page_requests;
            if (pages_tag.empty()) {
                response.status = 404;
                return;
            }
            response.set_redirect("https://site.example" + PAGES + "tag/" + pages_tag);
        });
        server.routes().Get(PAGES + "expanded_assets/v3.6.0", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<a href=\"" + PAGES
                    + "download/v3.6.0/Clackwave-3.6.0-x64.AppImage\">x</a>"
                      "<a href=\""
                    + PAGES + "download/v3.6.0/SHA256SUMS.txt\">s</a>",
                "text/html");
        });
        server.start();
    }

    online::Services services() const { return test::local_services(server.base()); }
};

} // namespace

TEST(Releases, FirstFullReleaseOfTheList)
{
    struct Case {
        const char* name;
        std::string list;
        std::string latest;
        bool newer;
    };
    const std::vector<Case> cases = {
        { "newer pre-release before the newer full release",
            "[" + release_json("v4.0.0-rc.1", true) + "," + release_json("v3.6.0", false) + "]", "3.6.0", true },
        { "the running version", "[" + release_json("v3.5.11", false) + "]", "3.5.11", false },
        { "an older one", "[" + release_json("v3.4.0", false) + "]", "3.4.0", false },
        { "unknown keys such as draft are skipped",
            "[" + release_json("v3.7.0", false, R"(,"draft":true,"author":{"login":"x"})") + "]", "3.7.0", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseHost host;
        host.list_body = c.list;
        test::LogWatch log;
        auto result = online::check_for_updates(host.services());
        ASSERT_TRUE(result.is_ok()) << result.error().display();
        const auto& info = result.value();
        EXPECT_EQ(info.current_version, "3.5.11");
        EXPECT_EQ(info.latest_version, c.latest);
        EXPECT_EQ(info.update_available, c.newer);
        EXPECT_FALSE(info.is_prerelease);
        EXPECT_EQ(info.download_url, "https://dl.example/v" + c.latest + "/Clackwave-x64.AppImage");
        EXPECT_EQ(info.release_url, host.server.base() + PAGES + "tag/v" + c.latest);
        EXPECT_TRUE(log.has(
            "Latest release: v" + c.latest + " (Release v" + c.latest + "), published at 2026-11-02T08:00:00Z"));
        EXPECT_EQ(host.page_requests.load(), 0);
    }
}

TEST(Releases, PagesStandInWhenTheListFails)
{
    struct Case {
        const char* name;
        int status;
        std::string list;
        std::string logged; // the list's error in the fallback line
    };
    const std::vector<Case> cases = {
        { "pre-releases only", 200, "[" + release_json("v4.0.0-rc.1", true) + "]", "No releases found" },
        { "empty list", 200, "[]", "No releases found" },
        { "a null body", 200,
            R"([{"tag_name":"v3.6.0","name":"x","body":null,"published_at":"","prerelease":false,"assets":[]}])",
            "Parse error: " },
        { "rate limit", 403, R"({"message":"API rate limit exceeded"})", "Network error: HTTP 403 Forbidden" },
        { "server error", 500, "oops", "Network error: HTTP 500 Internal Server Error" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseHost host;
        host.list_status = c.status;
        host.list_body = c.list;
        host.pages_tag = "v3.6.0";
        test::LogWatch log;
        auto result = online::check_for_updates(host.services());
        ASSERT_TRUE(result.is_ok()) << result.error().display();
        EXPECT_EQ(result.value().latest_version, "3.6.0");
        EXPECT_TRUE(result.value().update_available);
        EXPECT_EQ(result.value().download_url,
            host.server.base() + PAGES + "download/v3.6.0/Clackwave-3.6.0-x64.AppImage");
        EXPECT_FALSE(result.value().published_at.has_value());
        EXPECT_TRUE(log.has_containing("Release API unavailable (" + c.logged));
        EXPECT_TRUE(log.has("Latest release: v3.6.0 (v3.6.0), published at "));
    }
}

TEST(Releases, TheListsErrorWhenThePagesGiveNothing)
{
    struct Case {
        const char* name;
        int status;
        std::string list;
        online::UpdateError::Kind kind;
        std::string display_start;
    };
    const std::vector<Case> cases = {
        { "rate limit", 403, "{}", online::UpdateError::Kind::Network, "Network error: HTTP 403 Forbidden" },
        { "not an array", 200, R"({"tag_name":"v3.6.0"})", online::UpdateError::Kind::Parse, "Parse error: " },
        { "size not a whole number", 200,
            R"([{"tag_name":"v3.6.0","name":"x","body":"","published_at":"","prerelease":false,"assets":[{"name":"a","browser_download_url":"u","content_type":"t","size":1.5}]}])",
            online::UpdateError::Kind::Parse, "Parse error: " },
        { "a key twice", 200,
            R"([{"tag_name":"v3.6.0","tag_name":"v3.7.0","name":"x","body":"","published_at":"","prerelease":false,"assets":[]}])",
            online::UpdateError::Kind::Parse, "Parse error: " },
        { "oversized", 200, "[" + std::string(online::RELEASE_LIST_MAX_BYTES, ' ') + "]",
            online::UpdateError::Kind::Parse, "Parse error: " },
        { "empty", 200, "[]", online::UpdateError::Kind::NoReleases, "No releases found" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseHost host;
        host.list_status = c.status;
        host.list_body = c.list;
        auto result = online::check_for_updates(host.services());
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error().kind, c.kind);
        EXPECT_TRUE(result.error().display().starts_with(c.display_start)) << result.error().display();
        EXPECT_EQ(host.page_requests.load(), 1);
    }
}

TEST(Releases, AnUnreadableTagIsTheAnswer)
{
    ReleaseHost host;
    host.list_body = "[" + release_json("V3.6.0", false) + "]";
    host.pages_tag = "v3.6.0";
    auto result = online::check_for_updates(host.services());
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error().kind, online::UpdateError::Kind::InvalidVersion);
    EXPECT_EQ(host.page_requests.load(), 0);
}

TEST(Releases, AHostThatDoesNotAnswer)
{
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    test::LocalServer server;
    server.routes().Get(".*", [&](const httplib::Request&, httplib::Response& response) {
        std::unique_lock guard(lock);
        changed.wait_for(guard, std::chrono::seconds(20), [&] { return done; });
        response.status = 500;
    });
    server.start();
    auto result = online::check_for_updates(test::local_services(server.base()));
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error().kind, online::UpdateError::Kind::Network);
    {
        std::lock_guard guard(lock);
        done = true;
    }
    changed.notify_all();
}

TEST(Releases, LatestPageWithoutAUsableLocation)
{
    for (std::string location :
        { "https://site.example" + PAGES, std::string("https://site.example/x\x7f/releases/tag/v3.6.0") }) {
        SCOPED_TRACE(location);
        test::LocalServer server;
        server.routes().Get(LIST_PATH,
            [](const httplib::Request&, httplib::Response& response) { response.status = 503; });
        server.routes().Get(PAGES + "latest", [&](const httplib::Request&, httplib::Response& response) {
            response.status = 302;
            response.set_header("Location", location);
        });
        server.start();
        auto result = online::check_for_updates(test::local_services(server.base()));
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error().display(), "Network error: HTTP 503 Service Unavailable");
    }
}
