// Download, verification and installation against a local release host:
// only a verified installer is staged, only a verified file replaces the
// running AppImage, and only a verified package reaches the system's
// installer.
#include "libs/online/update_installer.h"
#include "utils/sha256.h"

#include "libs/online/local_server.h"
#include "libs/online/online_support.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace online = libs::online;
using state::AutoUpdateConfig;

namespace {

const std::string INSTALLER = "Clackwave-3.6.0-x64.AppImage";
const std::string PACKAGE = "clackwave_3.6.0_amd64.deb";
const std::string NEW_BUILD = "#!new build of the program\n" + std::string(200'000, 'n');

class Installer : public ::testing::Test {
public:
    void SetUp() override
    {
        online::reset_update_state_for_tests();
        server.routes().Get("/dl/SHA256SUMS.txt", [this](const httplib::Request&, httplib::Response& response) {
            response.status = sums_status;
            response.set_content(sums, "text/plain");
        });
        server.routes().Get("/dl/" + INSTALLER, [this](const httplib::Request&, httplib::Response& response) {
            ++installer_requests;
            response.status = installer_status;
            response.set_content(served, "application/octet-stream");
        });
        server.routes().Get("/dl/" + PACKAGE, [this](const httplib::Request&, httplib::Response& response) {
            ++installer_requests;
            response.set_content(served, "application/vnd.debian.binary-package");
        });
        server.routes().Get("/dl/cut/" + INSTALLER, [this](const httplib::Request&, httplib::Response& response) {
            // Promises more than it sends, then closes.
            response.set_content_provider(served.size() * 2, "application/octet-stream",
                [this](size_t offset, size_t, httplib::DataSink& sink) {
                    if (offset > 0)
                        return false;
                    sink.write(served.data(), served.size());
                    return true;
                });
        });
        server.routes().Get("/dl/cut/SHA256SUMS.txt",
            [this](const httplib::Request&, httplib::Response& response) { response.set_content(sums, "text/plain"); });
        server.routes().Get("/dl/moved/SHA256SUMS.txt",
            [this](const httplib::Request&, httplib::Response& response) { response.set_content(sums, "text/plain"); });
        server.routes().Get("/dl/moved/" + INSTALLER, [this](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("http://127.0.0.1:" + std::to_string(server.port()) + "/dl/" + INSTALLER);
        });
        server.start();

        std::filesystem::create_directories(dir / "staging");
        test::write_file(appimage, "#!old build\n");
        ::chmod(appimage.c_str(), 0755);
        sums = "# release sums\n" + utils::sha256_hex(NEW_BUILD) + " *" + INSTALLER + "\n"
            + utils::sha256_hex(NEW_BUILD) + "  " + PACKAGE + "\n";

        context.settings = settings.settings();
        context.services = test::local_services(server.base());
        context.staging_dir = [this]() -> utils::Result<std::filesystem::path> { return dir / "staging"; };
        context.appimage = [this]() -> std::optional<std::filesystem::path> {
            if (!is_appimage)
                return std::nullopt;
            return appimage;
        };
        context.request_restart = [this](const std::filesystem::path& program) { restarted = program; };
        context.close_window = [this] { ++closed; };
        context.launcher = "/usr/bin/clackwave";
        // The system's installer, recorded: what it was given, what the file
        // held and whether the staged record was gone by then.
        context.run_installer = [this](const std::vector<std::string>& command) -> utils::Result<int> {
            installs.push_back(command);
            installed_content = test::read_file(command.back());
            record_gone_at_install = !settings.record().staged_update.has_value();
            window_open_at_install = closed == 0;
            return installer_answer;
        };
    }
    void TearDown() override { online::reset_update_state_for_tests(); }

    online::UpdateInfo offer(const std::string& url)
    {
        online::UpdateInfo info;
        info.current_version = "3.5.11";
        info.latest_version = "3.6.0";
        info.download_url = url;
        info.update_available = true;
        return info;
    }
    std::string url(const std::string& folder = "/dl/") { return server.base() + folder + INSTALLER; }
    std::filesystem::path staged_file() { return dir / "staging" / INSTALLER; }
    std::filesystem::path partial_file() { return dir / "staging" / (INSTALLER + ".partial"); }
    std::string failure()
    {
        auto state = online::get_update_state();
        auto* failed = std::get_if<online::Failed>(&state);
        return failed ? failed->message : "(not failed)";
    }

    test::TempDir dir;
    test::TestSettings settings { dir / "data" };
    test::LocalServer server;
    std::filesystem::path appimage = dir / "Clackwave.AppImage";
    online::InstallContext context;
    std::string sums;
    int sums_status = 200;
    std::string served = NEW_BUILD;
    int installer_status = 200;
    std::atomic<int> installer_requests { 0 };
    bool is_appimage = true;
    std::optional<std::filesystem::path> restarted;
    int closed = 0;
    std::vector<std::vector<std::string>> installs;
    std::string installed_content;
    bool record_gone_at_install = false;
    bool window_open_at_install = false;
    utils::Result<int> installer_answer = 0;
};

// The installed package: no AppImage, the system's installer instead.
class PackageInstaller : public Installer {
public:
    void SetUp() override
    {
        Installer::SetUp();
        is_appimage = false;
        context.package = true;
    }
    std::string package_url() { return server.base() + "/dl/" + PACKAGE; }
    std::filesystem::path staged_package() { return dir / "staging" / PACKAGE; }
};

} // namespace

TEST_F(Installer, VerifiedDownloadReplacesTheAppImage)
{
    test::LogWatch log;
    online::download_and_install_update(context, offer(url()));

    EXPECT_TRUE(log.has("📥 Downloading update 3.6.0 (user requested)..."));
    EXPECT_TRUE(log.has("✅ Update 3.6.0 verified and ready to install"));
    EXPECT_TRUE(log.has("🚀 Installer for 3.6.0 launched; shutting down for upgrade"));
    EXPECT_TRUE(test::read_file(appimage) == NEW_BUILD);
    struct stat info {};
    ASSERT_EQ(::stat(appimage.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    EXPECT_EQ(restarted, appimage);
    EXPECT_EQ(closed, 1);
    // The record is gone before the new copy runs; the staged file stays.
    EXPECT_FALSE(settings.record().staged_update.has_value());
    EXPECT_TRUE(std::filesystem::exists(staged_file()));
    EXPECT_FALSE(std::filesystem::exists(partial_file()));
    EXPECT_EQ(online::get_update_state(),
        online::UpdateDownloadState(online::Ready { "3.6.0", staged_file().string() }));
}

TEST_F(Installer, FailuresLeaveTheAppImageAlone)
{
    struct Case {
        const char* name;
        std::function<void(Installer&)> arrange;
        std::string address;
        std::string message;
        std::string logged;
        bool partial_left;
    };
    std::string base = server.base();
    std::string other_digest = std::string(64, 'a');
    const std::vector<Case> cases = {
        { "no checksum list", [](Installer& t) { t.sums_status = 404; }, url(), std::string(online::NO_CHECKSUMS),
            "Checksum unavailable: SHA256SUMS.txt: HTTP 404 Not Found", false },
        { "no line for the installer", [&](Installer& t) { t.sums = other_digest + "  other.AppImage\n"; }, url(),
            std::string(online::NO_CHECKSUMS), "Checksum unavailable: No entry for " + INSTALLER + " in SHA256SUMS.txt",
            false },
        { "malformed list",
            [&](Installer& t) { t.sums = "garbage\n" + utils::sha256_hex(NEW_BUILD) + " " + INSTALLER; }, url(),
            std::string(online::NO_CHECKSUMS), "No entry for " + INSTALLER, false },
        { "installer missing", [](Installer& t) { t.installer_status = 404; }, url(),
            "Download failed: HTTP 404 Not Found", "Download failed: HTTP 404 Not Found", false },
        { "wrong content", [](Installer& t) { t.served = "something else"; }, url(),
            std::string(online::FAILED_VERIFICATION), "Checksum mismatch: expected ", false },
        { "cut short", [](Installer&) {}, url("/dl/cut/"), "Download failed: ", "Download failed: ", true },
        { "redirect to plain http", [](Installer&) {}, url("/dl/moved/"),
            "Download failed: ", "Download failed: ", false },
        { "over the size cap", [](Installer& t) { t.context.max_installer_bytes = NEW_BUILD.size() - 1; }, url(),
            "Download failed: the installer is larger than this app accepts", "larger than this app accepts", false },
        { "address ends in a slash", [](Installer&) {}, base + "/dl/",
            "Download failed: Cannot derive a filename from " + base + "/dl/", "Cannot derive a filename", false },
        { "not an AppImage copy", [](Installer& t) { t.is_appimage = false; }, url(),
            "Unsupported: only the installed package or a copy running as an AppImage can update itself; use the download page",
            "Unsupported: ", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        online::reset_update_state_for_tests();
        sums = "# release sums\n" + utils::sha256_hex(NEW_BUILD) + " *" + INSTALLER + "\n";
        sums_status = 200;
        served = NEW_BUILD;
        installer_status = 200;
        is_appimage = true;
        context.max_installer_bytes = online::INSTALLER_MAX_BYTES;
        std::filesystem::remove(staged_file());
        std::filesystem::remove(partial_file());
        c.arrange(*this);

        test::LogWatch log;
        online::download_and_install_update(context, offer(c.address));
        EXPECT_TRUE(failure().starts_with(c.message)) << failure();
        EXPECT_TRUE(log.has_containing("⚠️  Update download failed (")) << c.logged;
        EXPECT_TRUE(log.has_containing(c.logged));
        EXPECT_EQ(test::read_file(appimage), "#!old build\n");
        EXPECT_FALSE(std::filesystem::exists(staged_file()));
        EXPECT_EQ(std::filesystem::exists(partial_file()), c.partial_left);
        EXPECT_FALSE(settings.record().staged_update.has_value());
        EXPECT_FALSE(restarted.has_value());
        EXPECT_EQ(closed, 0);
    }
}

TEST_F(Installer, NoAddressNoDownload)
{
    auto info = offer(url());
    info.download_url.reset();
    online::download_and_install_update(context, info);
    EXPECT_EQ(failure(), online::NO_INSTALLER_ASSET);
    EXPECT_EQ(installer_requests.load(), 0);
}

TEST_F(Installer, AQueryIsNotPartOfTheFileName)
{
    auto staged = online::download_update(context, "3.6.0", url() + "?token=abc");
    ASSERT_TRUE(staged.is_ok()) << staged.error().display();
    EXPECT_EQ(staged.value().installer_path, staged_file().string());
    EXPECT_EQ(staged.value().sha256, utils::sha256_hex(NEW_BUILD));
    EXPECT_TRUE(test::read_file(staged_file()) == NEW_BUILD);
}

TEST_F(Installer, AVerifiedFileInPlaceIsUsedWithoutADownload)
{
    test::write_file(staged_file(), NEW_BUILD);
    auto staged = online::download_update(context, "3.6.0", url());
    ASSERT_TRUE(staged.is_ok());
    EXPECT_EQ(installer_requests.load(), 0);

    // A staged record that still verifies: ready at once, installed.
    AutoUpdateConfig record;
    record.staged_update = staged.value();
    settings.set(record);
    online::download_and_install_update(context, offer(url()));
    EXPECT_EQ(installer_requests.load(), 0);
    EXPECT_TRUE(test::read_file(appimage) == NEW_BUILD);
    EXPECT_EQ(closed, 1);
}

TEST_F(Installer, ARequestWhileDownloadingStartsNothing)
{
    online::set_update_state(online::Downloading { "3.6.0" });
    test::LogWatch log;
    online::download_and_install_update(context, offer(url()));
    EXPECT_EQ(installer_requests.load(), 0);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(online::get_update_state(), online::UpdateDownloadState(online::Downloading { "3.6.0" }));
}

TEST_F(Installer, ASecondRequestDuringARunStartsNothing)
{
    // The first run is held before it has set any state; a request that comes
    // meanwhile leaves everything to it.
    std::promise<void> entered, release;
    auto released = release.get_future().share();
    std::atomic<int> asked { 0 };
    context.appimage = [&, released]() -> std::optional<std::filesystem::path> {
        if (++asked == 1) {
            entered.set_value();
            released.wait_for(std::chrono::seconds(30));
        }
        return appimage;
    };
    std::thread first([&] { online::download_and_install_update(context, offer(url())); });
    entered.get_future().wait();
    online::download_and_install_update(context, offer(url()));
    EXPECT_EQ(asked.load(), 1);
    EXPECT_EQ(online::get_update_state(), online::UpdateDownloadState(online::Idle {}));
    release.set_value();
    first.join();
    EXPECT_EQ(installer_requests.load(), 1);
    EXPECT_TRUE(test::read_file(appimage) == NEW_BUILD);
    EXPECT_EQ(closed, 1);
}

TEST_F(Installer, TheFileThatIsCopiedIsTheFileThatIsChecked)
{
    // Staged and recorded, then changed behind the record's back: nothing
    // replaces the AppImage, and the window stays.
    test::write_file(staged_file(), NEW_BUILD);
    AutoUpdateConfig record;
    record.staged_update = online::StagedUpdate { "3.6.0", staged_file().string(), utils::sha256_hex(NEW_BUILD) };
    settings.set(record);
    online::set_update_state(online::Ready { "3.6.0", staged_file().string() });
    test::write_file(staged_file(), "#!tampered\n");

    test::LogWatch log;
    online::download_and_install_update(context, offer(url()));
    EXPECT_TRUE(log.has_containing("❌ Could not start the update installer: Checksum mismatch"));
    EXPECT_EQ(test::read_file(appimage), "#!old build\n");
    EXPECT_EQ(closed, 0);
    EXPECT_FALSE(restarted.has_value());
}

TEST_F(PackageInstaller, TheVerifiedPackageGoesToTheSystemInstaller)
{
    test::LogWatch log;
    online::download_and_install_update(context, offer(package_url()));

    ASSERT_EQ(installs.size(), 1u);
    EXPECT_EQ(installs[0],
        (std::vector<std::string> { "/usr/bin/pkexec", "/usr/bin/apt-get", "install", "-y",
            staged_package().string() }));
    EXPECT_TRUE(installed_content == NEW_BUILD);
    EXPECT_TRUE(record_gone_at_install);
    // The window stays while the installer runs; then the new copy is started.
    EXPECT_TRUE(window_open_at_install);
    EXPECT_EQ(restarted, std::filesystem::path("/usr/bin/clackwave"));
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(log.has("✅ Update 3.6.0 verified and ready to install"));
    EXPECT_TRUE(log.has("🚀 Installer for 3.6.0 launched; shutting down for upgrade"));
    EXPECT_EQ(test::read_file(appimage), "#!old build\n");
}

TEST_F(PackageInstaller, ACancelledOrFailedInstallationKeepsThisCopy)
{
    struct Case {
        const char* name;
        utils::Result<int> answer;
        std::string shown;
    };
    const std::vector<Case> cases = {
        { "authentication dismissed", 126, "I/O error: Installer exited with status 126" },
        { "apt-get failed", 100, "I/O error: Installer exited with status 100" },
        { "ended by a signal", 128 + 15, "I/O error: Installer exited with status 143" },
        { "no installer", utils::Error("/usr/bin/pkexec: No such file or directory"),
            "I/O error: Cannot start installer: /usr/bin/pkexec: No such file or directory" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        online::reset_update_state_for_tests();
        installs.clear();
        installer_answer = c.answer;
        test::LogWatch log;
        online::download_and_install_update(context, offer(package_url()));
        EXPECT_EQ(installs.size(), 1u);
        EXPECT_EQ(failure(), c.shown);
        EXPECT_TRUE(log.has("❌ Could not install the update: " + c.shown));
        EXPECT_FALSE(restarted.has_value());
        EXPECT_EQ(closed, 0);
    }
    // The verified file stays: a retry installs it without downloading it again.
    EXPECT_EQ(installer_requests.load(), 1);
    installer_answer = 0;
    online::download_and_install_update(context, offer(package_url()));
    EXPECT_EQ(installs.size(), 2u);
    EXPECT_EQ(installer_requests.load(), 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(restarted, std::filesystem::path("/usr/bin/clackwave"));
}

TEST_F(PackageInstaller, AFileThatFailsItsCheckNeverReachesTheInstaller)
{
    // Downloaded with the wrong content.
    served = "a package someone else made";
    online::download_and_install_update(context, offer(package_url()));
    EXPECT_EQ(failure(), online::FAILED_VERIFICATION);
    EXPECT_FALSE(std::filesystem::exists(staged_package()));

    // Verified and staged, then changed before the install.
    online::reset_update_state_for_tests();
    test::write_file(staged_package(), NEW_BUILD);
    AutoUpdateConfig record;
    record.staged_update = online::StagedUpdate { "3.6.0", staged_package().string(), utils::sha256_hex(NEW_BUILD) };
    settings.set(record);
    online::set_update_state(online::Ready { "3.6.0", staged_package().string() });
    test::write_file(staged_package(), "#!tampered\n");
    online::download_and_install_update(context, offer(package_url()));
    EXPECT_TRUE(failure().starts_with("Checksum mismatch: expected " + utils::sha256_hex(NEW_BUILD))) << failure();

    EXPECT_TRUE(installs.empty());
    EXPECT_FALSE(restarted.has_value());
    EXPECT_EQ(closed, 0);
}

TEST(PackageInstall, TheInstallerRunsAsAChildAndIsWaitedFor)
{
    test::TempDir dir;
    auto run = online::InstallContext::process({}).run_installer;
    auto args = dir / "args";
    // Each argument arrives whole, with nothing a shell would expand.
    auto recorded = run(
        { "/bin/sh", "-c", "printf '%s\\n' \"$@\" > '" + args.string() + "'; exit 7", "sh", "a b", "$HOME", "*" });
    ASSERT_TRUE(recorded.is_ok()) << recorded.error().message();
    EXPECT_EQ(recorded.value(), 7);
    EXPECT_EQ(test::read_file(args), "a b\n$HOME\n*\n");
    auto killed = run({ "/bin/sh", "-c", "kill -TERM $$" });
    ASSERT_TRUE(killed.is_ok());
    EXPECT_EQ(killed.value(), 128 + 15);
    EXPECT_EQ(run({ "/bin/true" }).value(), 0);
    EXPECT_TRUE(run({ (dir / "no-such-installer").string() }).is_error());
}

TEST(PackageInstall, TheSystemInstallersCommand)
{
    ::unsetenv("CLACKWAVE_TEST_INSTALLER");
    EXPECT_EQ(online::package_install_command("/run/user/1000/clackwave/clackwave-updates/clackwave_3.6.0_amd64.deb"),
        (std::vector<std::string> { "/usr/bin/pkexec", "/usr/bin/apt-get", "install", "-y",
            "/run/user/1000/clackwave/clackwave-updates/clackwave_3.6.0_amd64.deb" }));
    // This build has the test hooks: the recorder comes first.
    ::setenv("CLACKWAVE_TEST_INSTALLER", "/tmp/recorder", 1);
    EXPECT_EQ(online::package_install_command("/tmp/p.deb"),
        (std::vector<std::string> { "/tmp/recorder", "/usr/bin/pkexec", "/usr/bin/apt-get", "install", "-y",
            "/tmp/p.deb" }));
    ::unsetenv("CLACKWAVE_TEST_INSTALLER");
}
