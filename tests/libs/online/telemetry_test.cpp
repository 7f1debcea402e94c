// The launch ping: its body, its answers, and when nothing is sent.
#include "libs/online/telemetry.h"
#include "platform/os_info.h"

#include "libs/online/local_server.h"
#include "libs/online/online_support.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

struct PingServer {
    test::LocalServer server;
    int status = 204;
    std::mutex lock;
    std::condition_variable arrived;
    int pings = 0;
    std::string body;
    std::string content_type;
    std::string agent;

    PingServer()
    {
        server.routes().Post("/api/app/launch", [this](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard guard(lock);
                ++pings;
                body = request.body;
                content_type = request.get_header_value("Content-Type");
                agent = request.get_header_value("User-Agent");
            }
            arrived.notify_all();
            response.status = status;
        });
        server.start();
    }
    bool wait_for_ping()
    {
        std::unique_lock guard(lock);
        return arrived.wait_for(guard, std::chrono::seconds(10), [&] { return pings > 0; });
    }
};

} // namespace

TEST(Telemetry, LocaleNames)
{
    struct Case {
        const char* posix;
        const char* name;
    };
    const std::vector<Case> cases = {
        { "en_US.UTF-8", "en-US" },
        { "de_DE@euro", "de-DE" },
        { "fr", "fr" },
        { "C", "" },
        { "C.UTF-8", "" },
        { "POSIX", "" },
        { "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.posix);
        EXPECT_EQ(libs::online::locale_name(c.posix), c.name);
    }
}

TEST(Telemetry, BodyHasExactlyTheFiveFields)
{
    utils::DEBUG_LOGGING = true;
    test::ScopedEnv env({ { "LC_ALL", nullptr }, { "LC_MESSAGES", "" }, { "LANG", "pt_BR.UTF-8" } });
    PingServer ping;
    test::LogWatch log;
    libs::online::launch_ping_thread(test::local_services(ping.server.base()));
    ASSERT_EQ(ping.pings, 1);
    std::string version = platform::os_info().version;
    EXPECT_EQ(ping.body,
        R"({"os":"Linux","osVersion":")" + version + R"(","appVersion":"3.5.11","locale":"pt-BR","debug":false})");
    EXPECT_EQ(ping.content_type, "application/json");
    EXPECT_EQ(ping.agent, "Clackwave/3.5.11");
    EXPECT_TRUE(log.has("📊 Telemetry launch -> HTTP 204"));
}

TEST(Telemetry, AnyStatusIsAnAnswerAndSilenceIsSkipped)
{
    utils::DEBUG_LOGGING = true;
    PingServer ping;
    ping.status = 500;
    {
        test::LogWatch log;
        libs::online::launch_ping_thread(test::local_services(ping.server.base()));
        EXPECT_TRUE(log.has("📊 Telemetry launch -> HTTP 500"));
    }
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    test::LocalServer silent;
    silent.routes().Post("/api/app/launch", [&](const httplib::Request&, httplib::Response&) {
        std::unique_lock guard(lock);
        changed.wait_for(guard, std::chrono::seconds(20), [&] { return done; });
    });
    silent.start();
    {
        test::LogWatch log;
        libs::online::launch_ping_thread(test::local_services(silent.base()));
        EXPECT_TRUE(log.has_containing("📊 Telemetry skipped: "));
    }
    {
        std::lock_guard guard(lock);
        done = true;
    }
    changed.notify_all();
}

TEST(Telemetry, SentOnItsOwnThreadOnlyWhenAllowed)
{
    utils::DEBUG_LOGGING = true;
    PingServer ping;
    auto services = test::local_services(ping.server.base());
    libs::online::send_launch_ping(false, services);
    auto none = services;
    none.web_service_base.reset();
    {
        test::LogWatch log;
        libs::online::send_launch_ping(true, none);
        EXPECT_TRUE(log.has("📊 Telemetry skipped: the launch ping is not available in this build"));
    }

    libs::online::send_launch_ping(true, services);
    ASSERT_TRUE(ping.wait_for_ping());
    // The allowed ping is the only one that arrived.
    std::lock_guard guard(ping.lock);
    EXPECT_EQ(ping.pings, 1);
}
