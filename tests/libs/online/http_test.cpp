// The HTTP client's safety rules against local servers: https verified,
// http refused except to 127.0.0.1 in this test build, redirects to http
// refused, caps and time-outs.
#include "libs/online/http.h"
#include "libs/online/http_module/http_module.h"
#include "libs/online/services.h"
#include "platform/module.h"

#include "libs/online/local_server.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using Outcome = libs::online::Response::Outcome;

namespace {

libs::online::Options quick(std::uint64_t cap = 1 << 20)
{
    libs::online::Options options;
    options.user_agent = "Clackwave/3.5.11";
    options.connect_timeout = std::chrono::milliseconds(2000);
    options.total_timeout = std::chrono::milliseconds(1500);
    options.stall_timeout = std::chrono::milliseconds(0);
    options.max_body_bytes = cap;
    return options;
}

struct Collected {
    libs::online::Response response;
    std::string body;
};

Collected fetch(const std::string& url, const libs::online::Options& options)
{
    Collected out;
    out.response = libs::online::get(url, options, [&](std::string_view piece) {
        out.body.append(piece);
        return true;
    });
    return out;
}

// Holds a handler until the test lets it go (bounded), standing for a
// server that stops answering.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    void wait()
    {
        std::unique_lock guard(lock);
        changed.wait_for(guard, std::chrono::seconds(20), [&] { return open; });
    }
    void release()
    {
        {
            std::lock_guard guard(lock);
            open = true;
        }
        changed.notify_all();
    }
};

} // namespace

TEST(Http, AddressesThisBuildMayRequest)
{
    struct Case {
        const char* url;
        bool allowed;
    };
    const std::vector<Case> cases = {
        { "https://example.org/x", true },
        { "HTTPS://example.org/x", true },
        { "http://127.0.0.1:8080/x", true }, // test build only
        { "http://127.0.0.1/x", true },
        { "http://127.0.0.1:8080@evil.example/x", false },
        { "http://127.0.0.1.evil.example/x", false },
        { "http://localhost:8080/x", false },
        { "http://example.org/x", false },
        { "ftp://example.org/x", false },
        { "file:///etc/passwd", false },
        { "https://", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(libs::online::is_allowed_url(c.url), c.allowed);
    }
    auto refused = fetch("http://example.org/", quick());
    EXPECT_EQ(refused.response.outcome, Outcome::NoResponse);
    EXPECT_NE(refused.response.error.find("only https"), std::string::npos);
}

TEST(Http, StatusBodyUserAgentAndCaps)
{
    test::LocalServer server;
    std::string seen_agent;
    server.routes().Get("/ok", [&](const httplib::Request& request, httplib::Response& response) {
        seen_agent = request.get_header_value("User-Agent");
        response.set_content(std::string(1000, 'x'), "text/plain");
    });
    server.routes().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content(std::string(5000, 'e'), "text/plain");
    });
    server.routes().Get("/chunked", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
            for (int i = 0; i < 20; ++i)
                sink.write(std::string(100, 'c').data(), 100);
            sink.done();
            return true;
        });
    });
    server.start();

    auto ok = fetch(server.base() + "/ok", quick());
    EXPECT_TRUE(ok.response.success());
    EXPECT_EQ(ok.body.size(), 1000u);
    EXPECT_EQ(seen_agent, "Clackwave/3.5.11");

    // Exactly at the cap is fine; one byte under it is not.
    EXPECT_TRUE(fetch(server.base() + "/ok", quick(1000)).response.success());
    auto declared = fetch(server.base() + "/ok", quick(999));
    EXPECT_EQ(declared.response.outcome, Outcome::TooLarge);
    EXPECT_TRUE(declared.body.empty());

    // Without a declared length the running count stops it.
    auto counted = fetch(server.base() + "/chunked", quick(1500));
    EXPECT_EQ(counted.response.outcome, Outcome::TooLarge);
    EXPECT_LE(counted.body.size(), 1500u);

    // An error status is an answer; its body is not handed on.
    auto missing = fetch(server.base() + "/missing", quick(100));
    EXPECT_EQ(missing.response.outcome, Outcome::Done);
    EXPECT_EQ(missing.response.status, 404);
    EXPECT_FALSE(missing.response.success());
    EXPECT_TRUE(missing.body.empty());

    EXPECT_EQ(libs::online::status_text(403), "403 Forbidden");
    EXPECT_EQ(libs::online::status_text(599), "599 <unknown status code>");
}

TEST(Http, RedirectsStayOnHttps)
{
    test::TempDir dir;
    test::TestCa ca(dir.path(), "IP:127.0.0.1");
    test::LocalServer plain;
    plain.routes().Get("/target",
        [](const httplib::Request&, httplib::Response& response) { response.set_content("plain", "text/plain"); });
    plain.routes().Get("/hop",
        [&](const httplib::Request&, httplib::Response& response) { response.set_redirect(plain.base() + "/target"); });
    plain.start();
    test::LocalServer secure(ca);
    secure.routes().Get("/target",
        [](const httplib::Request&, httplib::Response& response) { response.set_content("secure", "text/plain"); });
    secure.routes().Get("/to-https", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(secure.base() + "/target");
    });
    secure.routes().Get("/to-http",
        [&](const httplib::Request&, httplib::Response& response) { response.set_redirect(plain.base() + "/target"); });
    secure.start();

    auto options = quick();
    options.ca_file = ca.ca_file();
    auto followed = fetch(secure.base() + "/to-https", options);
    EXPECT_TRUE(followed.response.success());
    EXPECT_EQ(followed.body, "secure");

    for (const std::string& url : { secure.base() + "/to-http", plain.base() + "/hop" }) {
        SCOPED_TRACE(url);
        auto refused = fetch(url, options);
        EXPECT_EQ(refused.response.outcome, Outcome::NoResponse);
        EXPECT_TRUE(refused.body.empty());
    }

    // Redirects off: the answer and its own Location.
    options.follow_redirects = false;
    auto kept = fetch(secure.base() + "/to-http", options);
    EXPECT_EQ(kept.response.outcome, Outcome::Done);
    EXPECT_EQ(kept.response.status, 302);
    EXPECT_EQ(kept.response.location, plain.base() + "/target");
}

TEST(Http, CertificatesAreVerified)
{
    test::TempDir dir;
    test::TestCa right(dir.path() / "right", "IP:127.0.0.1");
    test::TestCa wrong_host(dir.path() / "host", "DNS:wrong.example");
    test::TestCa other(dir.path() / "other", "IP:127.0.0.1");

    test::LocalServer good(right);
    test::LocalServer misnamed(wrong_host);
    for (auto* server : { &good, &misnamed }) {
        server->routes().Get("/",
            [](const httplib::Request&, httplib::Response& response) { response.set_content("hello", "text/plain"); });
        server->start();
    }

    auto trusted = quick();
    trusted.ca_file = right.ca_file();
    EXPECT_TRUE(fetch(good.base() + "/", trusted).response.success());

    auto untrusted = quick();
    untrusted.ca_file = other.ca_file();
    auto refused = fetch(good.base() + "/", untrusted);
    EXPECT_EQ(refused.response.outcome, Outcome::NoResponse);
    EXPECT_TRUE(refused.body.empty());

    auto system_store = fetch(good.base() + "/", quick());
    EXPECT_EQ(system_store.response.outcome, Outcome::NoResponse);

    auto host_check = quick();
    host_check.ca_file = wrong_host.ca_file();
    auto mismatch = fetch(misnamed.base() + "/", host_check);
    EXPECT_EQ(mismatch.response.outcome, Outcome::NoResponse);
    EXPECT_TRUE(mismatch.body.empty());
}

TEST(Http, SilentServersTimeOut)
{
    Gate gate;
    test::LocalServer server;
    server.routes().Get("/silent", [&](const httplib::Request&, httplib::Response& response) {
        gate.wait();
        response.set_content("late", "text/plain");
    });
    server.routes().Get("/stalls", [&](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/plain", [&](size_t offset, httplib::DataSink& sink) {
            if (offset == 0) {
                sink.write("first", 5);
                return true;
            }
            gate.wait();
            sink.done();
            return true;
        });
    });
    server.start();

    auto silent = fetch(server.base() + "/silent", quick());
    EXPECT_EQ(silent.response.outcome, Outcome::NoResponse);
    EXPECT_FALSE(silent.response.error.empty());

    auto stalls = fetch(server.base() + "/stalls", quick());
    EXPECT_EQ(stalls.response.outcome, Outcome::Interrupted);
    EXPECT_EQ(stalls.body, "first");
    gate.release();
}

TEST(Http, TheTransportIsThePrivateModule)
{
    // What the requests above went through: the staged module, beside the
    // program (bin/lib links to the stage's lib/).
    auto dir = platform::module_dir();
    ASSERT_TRUE(dir.is_ok()) << dir.error().message();
    auto module = platform::Module::open(libs::online::http_module::MODULE_FILE);
    ASSERT_TRUE(module.is_ok()) << module.error().message();
    auto entry = module.value().function<const libs::online::http_module::Functions*()>(
        libs::online::http_module::ENTRY);
    ASSERT_TRUE(entry.is_ok()) << entry.error().message();
    EXPECT_NE(entry.value()()->perform, nullptr);
}
