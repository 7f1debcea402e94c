// The offer, the download state and the start-up steps that settle the
// updater's record: stale offers cleared, staged installers restored or
// discarded.
#include "libs/online/update_state.h"
#include "utils/sha256.h"

#include "libs/online/online_support.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace online = libs::online;
using state::AutoUpdateConfig;
using state::StagedUpdate;

namespace {

class UpdateState : public ::testing::Test {
protected:
    void SetUp() override { online::reset_update_state_for_tests(); }
    void TearDown() override { online::reset_update_state_for_tests(); }

    online::Services services() { return test::local_services("https://site.example"); }

    // An installer in the test's folder and its record.
    StagedUpdate stage(const std::string& version, const std::string& content)
    {
        auto path = dir / ("Clackwave-" + version + "-x64.AppImage");
        test::write_file(path, content);
        test::write_file(path.string() + ".partial", "left over");
        return { version, path.string(), utils::sha256_hex(content) };
    }

    test::TempDir dir;
    test::TestSettings settings { dir / "data" };
};

} // namespace

TEST_F(UpdateState, OfferCellExistsOnlyAfterInit)
{
    online::UpdateInfo info;
    info.latest_version = "3.6.0";
    online::set_update_info(info);
    EXPECT_FALSE(online::get_update_info().has_value());

    online::init_update_state(settings.settings(), services());
    online::set_update_info(info);
    EXPECT_EQ(online::get_update_info(), info);
    online::set_update_info(std::nullopt);
    EXPECT_FALSE(online::get_update_info().has_value());
}

TEST_F(UpdateState, SavedNewerVersionIsOfferedAtOnce)
{
    AutoUpdateConfig record;
    record.last_check = 100;
    record.available_version = "3.6.0";
    settings.set(record);
    test::LogWatch log;
    online::init_update_state(settings.settings(), services());
    auto offer = online::get_update_info();
    ASSERT_TRUE(offer.has_value());
    EXPECT_EQ(offer->latest_version, "3.6.0");
    EXPECT_FALSE(offer->download_url.has_value());
    EXPECT_EQ(offer->release_url, "https://site.example/quillbright/clackwave/releases/tag/v3.6.0");
    EXPECT_TRUE(offer->update_available);
    EXPECT_FALSE(offer->published_at.has_value());
    EXPECT_TRUE(log.has("📦 Found saved update info: 3.5.11 -> 3.6.0"));
}

TEST_F(UpdateState, StaleOfferIsClearedAndTheRestKept)
{
    for (const char* version : { "3.5.11", "3.5.0", "not a version" }) {
        SCOPED_TRACE(version);
        AutoUpdateConfig record;
        record.last_check = 1234;
        record.available_version = version;
        record.available_download_url = "https://dl.example/x.AppImage";
        record.staged_update = StagedUpdate { "9.9.9", "/nowhere", std::string(64, 'a') };
        settings.set(record);
        test::LogWatch log;
        EXPECT_TRUE(online::clear_stale_update_record(settings.settings()));
        EXPECT_TRUE(log.has(
            std::string("🧹 Clearing stale update record: v") + version + " is not newer than the running v3.5.11"));
        auto after = settings.record();
        EXPECT_FALSE(after.available_version.has_value());
        EXPECT_FALSE(after.available_download_url.has_value());
        EXPECT_EQ(after.last_check, 1234u);
        EXPECT_EQ(after.staged_update, record.staged_update);
    }
    AutoUpdateConfig newer;
    newer.available_version = "3.6.0";
    settings.set(newer);
    EXPECT_FALSE(online::clear_stale_update_record(settings.settings()));
    EXPECT_EQ(settings.record().available_version, "3.6.0");
}

TEST_F(UpdateState, StagedInstallerAtStart)
{
    struct Case {
        const char* name;
        std::string version;
        bool damage; // content changed after staging
        bool remove; // installer deleted after staging
        bool upper;  // digest stored in upper case
        bool ready;
        std::string logged_start;
    };
    const std::vector<Case> cases = {
        { "usable", "3.6.0", false, false, false, true, "📦 Staged update 3.6.0 is ready from a previous session" },
        { "digest in upper case", "3.6.0", false, false, true, true, "📦 Staged update 3.6.0 is ready" },
        { "damaged", "3.6.0", true, false, false, false,
            "⚠️  Discarding unusable staged update: Checksum mismatch: expected " },
        { "gone", "3.6.0", false, true, false, false,
            "⚠️  Discarding unusable staged update: I/O error: Staged installer is gone: " },
        { "running version", "3.5.11", false, false, false, false,
            "🧹 Discarding staged update 3.5.11 (no longer newer than 3.5.11)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        online::reset_update_state_for_tests();
        StagedUpdate staged = stage(c.version, "installer " + c.version);
        if (c.upper) {
            for (char& ch : staged.sha256)
                ch = char(std::toupper(static_cast<unsigned char>(ch)));
        }
        if (c.damage)
            test::write_file(staged.installer_path, "tampered");
        if (c.remove)
            std::filesystem::remove(staged.installer_path);
        AutoUpdateConfig record;
        record.staged_update = staged;
        settings.set(record);

        test::LogWatch log;
        online::restore_staged_update(settings.settings());
        EXPECT_TRUE(log.has_containing(c.logged_start));
        if (c.ready) {
            EXPECT_EQ(online::get_update_state(),
                online::UpdateDownloadState(online::Ready { "3.6.0", staged.installer_path }));
            EXPECT_EQ(settings.record().staged_update, staged);
            EXPECT_TRUE(std::filesystem::exists(staged.installer_path));
        } else {
            EXPECT_EQ(online::get_update_state(), online::UpdateDownloadState(online::Idle {}));
            EXPECT_FALSE(settings.record().staged_update.has_value());
            EXPECT_FALSE(std::filesystem::exists(staged.installer_path));
            EXPECT_FALSE(std::filesystem::exists(staged.installer_path + ".partial"));
            // What reached the file on disk, too.
            EXPECT_NE(test::read_file(settings.path()).find("\"staged_update\": null"), std::string::npos);
        }
    }
}

TEST_F(UpdateState, DownloadStateChanges)
{
    std::uint64_t before = online::UPDATE_STATE_GENERATION.load();
    online::set_update_state(online::Failed { "3.6.0", "No installer asset in this release" });
    EXPECT_GT(online::UPDATE_STATE_GENERATION.load(), before);
    online::clear_update_state();
    EXPECT_EQ(online::get_update_state(), online::UpdateDownloadState(online::Idle {}));

    for (online::UpdateDownloadState kept : { online::UpdateDownloadState(online::Downloading { "3.6.0" }),
             online::UpdateDownloadState(online::Ready { "3.6.0", "/x" }) }) {
        online::set_update_state(kept);
        online::clear_update_state();
        EXPECT_EQ(online::get_update_state(), kept);
    }
}

TEST_F(UpdateState, AFailureOfAnotherVersionIsCleared)
{
    struct Case {
        const char* name;
        online::UpdateDownloadState before;
        online::UpdateDownloadState after;
    };
    const online::UpdateDownloadState idle = online::Idle {};
    const std::vector<Case> cases = {
        { "older offer's failure", online::Failed { "3.5.12", "gone" }, idle },
        { "this offer's failure", online::Failed { "3.6.0", "kept" }, online::Failed { "3.6.0", "kept" } },
        { "downloading another", online::Downloading { "3.5.12" }, online::Downloading { "3.5.12" } },
        { "ready of another", online::Ready { "3.5.12", "/x" }, online::Ready { "3.5.12", "/x" } },
        { "idle", idle, idle },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        online::set_update_state(c.before);
        std::uint64_t generation = online::UPDATE_STATE_GENERATION.load();
        online::clear_stale_failure("3.6.0");
        EXPECT_EQ(online::get_update_state(), c.after);
        // Only a change is pushed to the page.
        EXPECT_EQ(online::UPDATE_STATE_GENERATION.load() != generation, c.before != c.after);
    }
}

TEST_F(UpdateState, OnlyAHeldOfferIsInstalled)
{
    online::init_update_state(settings.settings(), services());
    online::UpdateInfo current;
    current.current_version = "3.5.11";
    current.latest_version = "3.7.0";
    current.download_url = "https://dl.example/current.AppImage";
    current.update_available = true;
    AutoUpdateConfig record;
    record.available_version = "3.6.0";
    record.available_download_url = "https://dl.example/saved.AppImage";
    settings.set(record);

    struct Case {
        const char* name;
        bool has_current;
        std::string asked;
        std::optional<std::string> url;
    };
    const std::vector<Case> cases = {
        { "the current offer", true, "3.7.0", "https://dl.example/current.AppImage" },
        { "the recorded one", true, "3.6.0", "https://dl.example/saved.AppImage" },
        { "the recorded one without a current offer", false, "3.6.0", "https://dl.example/saved.AppImage" },
        { "neither", true, "3.8.0", std::nullopt },
        { "a version written otherwise", true, "v3.7.0", std::nullopt },
        { "nothing held", false, "3.7.0", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        online::set_update_info(c.has_current ? std::optional(current) : std::nullopt);
        auto held = online::held_offer(c.asked, settings.settings(), services());
        EXPECT_EQ(held ? held->download_url : std::nullopt, c.url);
        if (held) {
            EXPECT_EQ(held->latest_version, c.asked);
            EXPECT_TRUE(held->update_available);
        }
    }

    // A recorded version that is no longer newer is no offer.
    record.available_version = "3.5.11";
    settings.set(record);
    online::set_update_info(std::nullopt);
    EXPECT_FALSE(online::held_offer("3.5.11", settings.settings(), services()).has_value());
}

TEST_F(UpdateState, VerifyStagedRefusesAnotherVersion)
{
    StagedUpdate staged = stage("3.6.0", "bytes");
    auto other = online::verify_staged_update(staged, "3.7.0");
    ASSERT_TRUE(other.is_error());
    EXPECT_EQ(other.error().display(), "Checksum unavailable: Staged version 3.6.0 is not the expected 3.7.0");
    auto same = online::verify_staged_update(staged, "3.6.0");
    ASSERT_TRUE(same.is_ok());
    EXPECT_EQ(same.value(), std::filesystem::path(staged.installer_path));
}

TEST_F(UpdateState, WhatThePageIsShown)
{
    online::init_update_state(settings.settings(), services());
    EXPECT_EQ(utils::json::to_pretty_string(online::update_state_value()), R"({
  "info": null,
  "download": {
    "state": "idle"
  }
})");

    online::UpdateInfo info;
    info.current_version = "3.5.11";
    info.latest_version = "3.6.0";
    info.release_url = "https://site.example/r";
    info.published_at = utils::UtcTime { 1'790'841'600, 0 };
    info.update_available = true;
    online::set_update_info(info);
    online::set_update_state(online::Ready { "3.6.0", "/private/staging/Clackwave.AppImage" });
    auto text = utils::json::to_pretty_string(online::update_state_value());
    EXPECT_EQ(text, R"({
  "info": {
    "current_version": "3.5.11",
    "latest_version": "3.6.0",
    "download_url": null,
    "release_url": "https://site.example/r",
    "published_at": "2026-10-01T08:00:00Z",
    "update_available": true,
    "is_prerelease": false
  },
  "download": {
    "state": "ready",
    "version": "3.6.0"
  }
})");

    online::set_update_state(online::Failed { "3.6.0", "No installer asset in this release" });
    EXPECT_EQ(utils::json::to_pretty_string(online::download_state_value(online::get_update_state())), R"({
  "state": "failed",
  "version": "3.6.0",
  "message": "No installer asset in this release"
})");
}
