// The start-up check and the daily task, with the release check and the
// clocks injected: what they log, record and offer.
#include "libs/online/update_checks.h"

#include "libs/online/online_support.h"
#include "state/app.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <vector>

namespace online = libs::online;
using state::AutoUpdateConfig;

namespace {

constexpr std::int64_t NOW = 1'800'000'000;

online::UpdateInfo offer(const std::string& version, bool newer, std::optional<std::string> url)
{
    online::UpdateInfo info;
    info.current_version = "3.5.11";
    info.latest_version = version;
    info.download_url = std::move(url);
    info.update_available = newer;
    return info;
}

class UpdateChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        online::reset_update_state_for_tests();
        context.settings = settings.settings();
        context.services = test::local_services("https://site.example");
        context.now_seconds = [this] { return now; };
        context.check = [this]() -> online::Outcome<online::UpdateInfo, online::UpdateError> {
            ++checks;
            return answer;
        };
        online::init_update_state(context.settings, context.services);
    }
    void TearDown() override { online::reset_update_state_for_tests(); }

    void last_checked(std::optional<std::uint64_t> at, std::optional<std::string> version = {})
    {
        AutoUpdateConfig record;
        record.last_check = at;
        record.available_version = std::move(version);
        settings.set(record);
    }

    test::TempDir dir;
    test::TestSettings settings { dir / "data" };
    online::CheckContext context;
    std::int64_t now = NOW;
    int checks = 0;
    online::Outcome<online::UpdateInfo, online::UpdateError> answer = offer("3.6.0", true, "https://dl/a.AppImage");
};

} // namespace

TEST_F(UpdateChecks, StartupSkipsWithinTheHour)
{
    struct Case {
        const char* name;
        std::optional<std::uint64_t> last;
        bool checks;
        std::string logged;
    };
    const std::vector<Case> cases = {
        { "3599 s ago", NOW - 3599, false, "📅 Recently checked (59 minutes ago), skipping startup check" },
        { "59 s ago", NOW - 59, false, "📅 Recently checked (0 minutes ago), skipping startup check" },
        { "in the future", NOW + 500, false, "📅 Recently checked (0 minutes ago), skipping startup check" },
        { "3600 s ago", NOW - 3600, true, "📅 Last check was 1 hours ago, checking again" },
        { "never", std::nullopt, true, "📅 First time checking for updates" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        last_checked(c.last);
        checks = 0;
        test::LogWatch log;
        online::startup_update_check(context);
        EXPECT_TRUE(log.has("🔄 Checking for updates on startup..."));
        EXPECT_TRUE(log.has(c.logged));
        EXPECT_EQ(checks, c.checks ? 1 : 0);
        EXPECT_EQ(settings.record().last_check, c.checks ? std::optional<std::uint64_t>(NOW) : c.last);
    }
}

TEST_F(UpdateChecks, StartupRecordsWhatItFound)
{
    utils::DEBUG_LOGGING = true;
    struct Case {
        const char* name;
        online::UpdateInfo found;
        std::string logged;
    };
    const std::vector<Case> cases = {
        { "newer with installer", offer("3.6.0", true, "https://dl/a.AppImage"),
            "🆕 Startup check: Update available 3.5.11 -> 3.6.0" },
        { "newer without installer", offer("3.6.0", true, std::nullopt),
            "🆕 Startup check: Update available 3.5.11 -> 3.6.0" },
        { "current", offer("3.5.11", false, "https://dl/a.AppImage"), "✅ Startup check: No updates available" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        last_checked(std::nullopt, "3.9.0");
        online::set_update_info(offer("3.9.0", true, std::nullopt));
        answer = c.found;
        test::LogWatch log;
        online::startup_update_check(context);
        EXPECT_TRUE(log.has(c.logged));
        auto record = settings.record();
        EXPECT_EQ(record.last_check, std::uint64_t(NOW));
        if (c.found.update_available) {
            EXPECT_EQ(record.available_version, "3.6.0");
            EXPECT_EQ(record.available_download_url, c.found.download_url);
            EXPECT_EQ(online::get_update_info(), c.found);
            EXPECT_TRUE(log.has("🆕 Update available on startup: 3.6.0"));
        } else {
            EXPECT_FALSE(record.available_version.has_value());
            EXPECT_FALSE(record.available_download_url.has_value());
            EXPECT_FALSE(online::get_update_info().has_value());
        }
        EXPECT_TRUE(log.has("🔄 Startup update check completed"));
    }
}

TEST_F(UpdateChecks, StartupFailureChangesNothing)
{
    utils::DEBUG_LOGGING = true;
    last_checked(NOW - 7200, "3.7.0");
    answer = online::UpdateError { online::UpdateError::Kind::Network, "HTTP 403 Forbidden" };
    auto before = test::read_file(settings.path());
    test::LogWatch log;
    online::startup_update_check(context);
    EXPECT_TRUE(log.has("❌ Startup update check failed: Network error: HTTP 403 Forbidden"));
    EXPECT_TRUE(log.has("🆕 Update available on startup: 3.7.0"));
    EXPECT_EQ(test::read_file(settings.path()), before);
}

TEST_F(UpdateChecks, DailyPassNeedsAFullDay)
{
    struct Case {
        const char* name;
        std::optional<std::uint64_t> last;
        std::int64_t now;
        bool checks;
    };
    const std::vector<Case> cases = {
        { "never checked", std::nullopt, NOW, true },
        { "86399 s ago", NOW - 86'399, NOW, false },
        { "86400 s ago", NOW - 86'400, NOW, true },
        { "in the future", NOW + 10, NOW, false },
        { "clock before 1970", 5, -1, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        last_checked(c.last);
        now = c.now;
        checks = 0;
        test::LogWatch log;
        online::periodic_update_pass(context);
        EXPECT_EQ(checks, c.checks ? 1 : 0);
        EXPECT_EQ(log.has("🔄 Checking for updates..."), c.checks);
    }
}

TEST_F(UpdateChecks, DailyPassOutcomes)
{
    last_checked(NOW - 90'000, "3.9.0");
    answer = online::UpdateError { online::UpdateError::Kind::Parse, "bad" };
    auto before = test::read_file(settings.path());
    {
        test::LogWatch log;
        online::periodic_update_pass(context);
        EXPECT_TRUE(log.has("❌ Failed to check for updates: Parse error: bad"));
        EXPECT_EQ(test::read_file(settings.path()), before);
    }
    answer = offer("3.5.11", false, std::nullopt);
    online::set_update_info(offer("3.9.0", true, std::nullopt));
    {
        test::LogWatch log;
        online::periodic_update_pass(context);
        EXPECT_TRUE(log.has("✅ No updates available"));
        EXPECT_FALSE(online::get_update_info().has_value());
        EXPECT_EQ(settings.record().last_check, std::uint64_t(NOW));
        EXPECT_FALSE(settings.record().available_version.has_value());
    }
    last_checked(NOW - 90'000);
    answer = offer("3.6.0", true, std::nullopt);
    {
        test::LogWatch log;
        online::periodic_update_pass(context);
        EXPECT_TRUE(log.has("🆕 Update available: 3.5.11 -> 3.6.0"));
        EXPECT_EQ(online::get_update_info(), answer.value());
        EXPECT_EQ(settings.record().available_version, "3.6.0");
        EXPECT_FALSE(settings.record().available_download_url.has_value());
    }
}

TEST_F(UpdateChecks, DailyScheduleIsFixedFromTheFirstTick)
{
    // A fake clock: the wall clock moves with the deadlines the task waits
    // for; a pass that runs late does not shift the later ticks.
    auto start = std::chrono::steady_clock::time_point {};
    std::vector<std::chrono::seconds> deadlines;
    last_checked(std::nullopt);
    online::run_periodic_update_task(context, start, [&](std::chrono::steady_clock::time_point deadline) {
        deadlines.push_back(std::chrono::duration_cast<std::chrono::seconds>(deadline - start));
        if (deadlines.size() > 4)
            return false;
        // Each pass happens a day and a bit later on the wall clock.
        now = NOW + std::int64_t(deadlines.size() - 1) * 86'400 + 5;
        return true;
    });
    ASSERT_EQ(deadlines.size(), 5u);
    for (std::size_t i = 0; i < deadlines.size(); ++i)
        EXPECT_EQ(deadlines[i].count(), std::int64_t(i) * 86'400);
    // First tick at once (never checked), then each one a day after the last.
    EXPECT_EQ(checks, 4);
}

TEST_F(UpdateChecks, ManualCheckRecordsAndOffers)
{
    struct Case {
        const char* name;
        online::UpdateInfo found;
        std::optional<std::uint64_t> checked_at;
        bool offered;
    };
    const std::vector<Case> cases = {
        { "newer", offer("3.6.0", true, "https://dl/a.AppImage"), NOW, true },
        { "newer without installer", offer("3.6.0", true, std::nullopt), NOW, true },
        { "the running version", offer("3.5.11", false, "https://dl/a.AppImage"), NOW, false },
        { "clock before 1970", offer("3.6.0", true, "https://dl/a.AppImage"), std::nullopt, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        last_checked(NOW - 50, "3.9.0");
        online::set_update_info(offer("3.9.0", true, std::nullopt));
        std::uint32_t refresh = state::REFRESH_COUNTER.load();
        auto settled = online::settle_update_check(context, c.checked_at, c.found);
        ASSERT_TRUE(settled.is_ok());
        EXPECT_EQ(*settled, c.found);
        EXPECT_EQ(state::REFRESH_COUNTER.load(), refresh + 1);
        auto record = settings.record();
        EXPECT_EQ(record.last_check, c.checked_at);
        if (c.offered) {
            EXPECT_EQ(online::get_update_info(), c.found);
            EXPECT_EQ(record.available_version, "3.6.0");
            EXPECT_EQ(record.available_download_url, c.found.download_url);
        } else {
            // The older offer from before goes, in memory and in the settings.
            EXPECT_FALSE(online::get_update_info().has_value());
            EXPECT_FALSE(record.available_version.has_value());
            EXPECT_FALSE(record.available_download_url.has_value());
        }
    }
}

TEST_F(UpdateChecks, AFailedManualCheckWritesNothingAndClearsTheOffer)
{
    last_checked(NOW - 7200, "3.7.0");
    online::set_update_info(offer("3.7.0", true, std::nullopt));
    auto before = test::read_file(settings.path());
    std::uint32_t refresh = state::REFRESH_COUNTER.load();
    online::UpdateError error { online::UpdateError::Kind::Network, "HTTP 500 Internal Server Error" };
    auto settled = online::settle_update_check(context, NOW, utils::Error(error.display()));
    ASSERT_TRUE(settled.is_error());
    EXPECT_EQ(settled.error().message(), "Failed to check for updates: Network error: HTTP 500 Internal Server Error");
    EXPECT_EQ(test::read_file(settings.path()), before);
    EXPECT_FALSE(online::get_update_info().has_value());
    EXPECT_EQ(state::REFRESH_COUNTER.load(), refresh + 1);
}
