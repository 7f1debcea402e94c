// What the start-up update check and the launch ping cost the thread that
// starts them (the window's, once it exists), against a release host and a
// web service that answer at once and against ones that do not answer for
// seconds. Both run on threads of their own, so the two figures should not
// differ beyond noise. Prints figures; asserts nothing.
#include "libs/online/telemetry.h"
#include "libs/online/update_checks.h"
#include "state/config.h"

#include "libs/online/local_server.h"
#include "support/temp_dir.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace online = libs::online;
using Clock = std::chrono::steady_clock;

namespace {

struct Host {
    test::LocalServer server;
    std::mutex lock;
    std::condition_variable changed;
    bool released = false;

    Host(const test::TestCa& ca, bool slow) : server(ca)
    {
        auto answer = [this, slow](const httplib::Request&, httplib::Response& response) {
            if (slow) {
                std::unique_lock guard(lock);
                changed.wait_for(guard, std::chrono::seconds(5), [&] { return released; });
            }
            response.set_content("[]", "application/json");
        };
        server.routes().Get(".*", answer);
        server.routes().Post(".*", answer);
        server.start();
    }
    ~Host()
    {
        {
            std::lock_guard guard(lock);
            released = true;
        }
        changed.notify_all();
    }
};

double median_us(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::vector<double> measure(const test::TestCa& ca, const std::filesystem::path& data, bool slow)
{
    Host host(ca, slow);
    online::Services services;
    services.releases_api_base = host.server.base();
    services.releases_site_base = host.server.base();
    services.web_service_base = host.server.base();
    services.ca_file = ca.ca_file();
    std::atomic<std::uint64_t> generation { 0 };
    state::ConfigStore store(state::ConfigFile(data, nullptr), generation, [](std::string) {});

    std::vector<double> samples;
    for (int i = 0; i < 30; ++i) {
        online::CheckContext context;
        context.settings = { [&] { return store.current(); },
            [&](const state::ConfigChange& change) { return store.update(change); } };
        context.services = services;
        context.check = [services] { return online::check_for_updates(services); };
        context.now_seconds = [] { return std::int64_t(1'800'000'000); };
        auto start = Clock::now();
        online::spawn_startup_update_check(std::move(context));
        libs::online::send_launch_ping(true, services);
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return samples;
}

} // namespace

int main()
{
    test::TempDir dir;
    test::TestCa ca(dir.path() / "ca", "IP:127.0.0.1");
    std::filesystem::create_directories(dir.path() / "fast");
    std::filesystem::create_directories(dir.path() / "slow");
    auto fast = measure(ca, dir.path() / "fast", false);
    auto slow = measure(ca, dir.path() / "slow", true);
    fmt::print("starting the start-up check and the launch ping, on the calling thread (30 starts each)\n");
    fmt::print("  host answering at once:     median {:.1f} us, max {:.1f} us\n", median_us(fast),
        *std::max_element(fast.begin(), fast.end()));
    fmt::print("  host silent for 5 s:        median {:.1f} us, max {:.1f} us\n", median_us(slow),
        *std::max_element(slow.begin(), slow.end()));
    return 0;
}
