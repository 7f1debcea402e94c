// The updater's record across starts: the staged program's windowed start-up
// (ended once its steps before the window are done) over settings that hold an offered
// version and a staged installer; its output and settings file afterwards.

#include "blackbox/support/blackbox.h"
#include "utils/sha256.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using blackbox::Layout;
using blackbox::read_file;
using blackbox::write_file;

namespace {

void write_record(const Layout& layout, const nlohmann::json& auto_update)
{
    write_file(layout.data_dir() / "config.json", nlohmann::json { { "auto_update", auto_update } }.dump(2));
}

nlohmann::json record_of(const Layout& layout)
{
    return nlohmann::json::parse(read_file(layout.data_dir() / "config.json"))["auto_update"];
}

} // namespace

TEST(UpdateStartup, AStagedInstallerLastsUntilItIsGone)
{
    Layout layout;
    fs::path installer = layout.runtime_dir() / "clackwave" / "clackwave-updates" / "Clackwave-3.6.0-x64.AppImage";
    write_file(installer, "new build");
    nlohmann::json staged = { { "version", "3.6.0" }, { "installer_path", installer.string() },
        { "sha256", utils::sha256_hex("new build") } };
    write_record(layout,
        { { "last_check", 1000 }, { "available_version", "3.6.0" },
            { "available_download_url", "https://dl.example/Clackwave-3.6.0-x64.AppImage" },
            { "staged_update", staged } });

    auto first = blackbox::run_windowed_start(layout);
    EXPECT_NE(first.out.find("📝 Initializing global update state...\n"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("📦 Found saved update info: 3.5.11 -> 3.6.0\n"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("📦 Staged update 3.6.0 is ready from a previous session\n"), std::string::npos)
        << first.out;
    EXPECT_EQ(record_of(layout)["staged_update"], staged);
    EXPECT_TRUE(fs::exists(installer));

    // The next start finds the installer gone: the record goes too.
    fs::remove(installer);
    write_file(installer.string() + ".partial", "half");
    auto second = blackbox::run_windowed_start(layout);
    EXPECT_NE(second.err.find("⚠️  Discarding unusable staged update: I/O error: Staged installer is gone: "
                  + installer.string() + "\n"),
        std::string::npos)
        << second.err;
    auto record = record_of(layout);
    EXPECT_TRUE(record["staged_update"].is_null());
    EXPECT_EQ(record["available_version"], "3.6.0");
    EXPECT_EQ(record["last_check"], 1000);
    EXPECT_FALSE(fs::exists(installer.string() + ".partial"));
}

TEST(UpdateStartup, AnOfferThatIsNoLongerNewerIsCleared)
{
    Layout layout;
    write_record(layout,
        { { "last_check", 1000 }, { "available_version", "3.5.11" },
            { "available_download_url", "https://dl.example/x.AppImage" }, { "staged_update", nullptr } });
    auto run = blackbox::run_windowed_start(layout);
    EXPECT_NE(run.out.find("🧹 Clearing stale update record: v3.5.11 is not newer than the running v3.5.11\n"),
        std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("📦 Found saved update info"), std::string::npos);
    auto record = record_of(layout);
    EXPECT_TRUE(record["available_version"].is_null());
    EXPECT_TRUE(record["available_download_url"].is_null());
    EXPECT_EQ(record["last_check"], 1000);
}

TEST(UpdateStartup, TheLaunchPingSaysWhenItCannotGoOut)
{
    for (bool allowed : { true, false }) {
        SCOPED_TRACE(allowed);
        Layout layout;
        write_file(layout.data_dir() / "config.json", nlohmann::json { { "enable_telemetry", allowed } }.dump());
        auto run = blackbox::run_windowed_start(layout);
        // This build has no address for the web service.
        bool said = run.out.find("📊 Telemetry skipped: the launch ping is not available in this build\n")
            != std::string::npos;
        EXPECT_EQ(said, allowed) << run.out;
    }
}
