#include "libs/shell/deep_link.h"
#include "support/temp_dir.h"
#include "utils/change_signal.h"
#include "utils/log_buffer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string PACK_ID = "kx-0123456789abcdef0123456789abcdef";
const std::string THEME_ID = "th-fedcba9876543210fedcba9876543210";

using test::TempDir;

void set_mtime(const fs::path& file, std::chrono::system_clock::time_point when)
{
    auto since = when.time_since_epoch();
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

} // namespace

TEST(DeepLink, LibraryIdentifiers)
{
    EXPECT_TRUE(libs::shell::is_valid_library_id(PACK_ID, "kx-"));
    EXPECT_FALSE(libs::shell::is_valid_library_id(PACK_ID, "th-"));
    EXPECT_FALSE(libs::shell::is_valid_library_id("kx-0123456789ABCDEF0123456789abcdef", "kx-"));
    EXPECT_FALSE(libs::shell::is_valid_library_id(PACK_ID + "0", "kx-"));
    EXPECT_FALSE(libs::shell::is_valid_library_id("kx-0123456789abcdef0123456789abcdeg", "kx-"));
}

TEST(DeepLink, ThemeFilePaths)
{
    EXPECT_TRUE(libs::shell::is_theme_file_path("/a/b.kxtheme"));
    EXPECT_TRUE(libs::shell::is_theme_file_path("b.KxThEmE"));
    EXPECT_FALSE(libs::shell::is_theme_file_path("/a/.kxtheme"));
    EXPECT_FALSE(libs::shell::is_theme_file_path("/a/b.kxtheme.zip"));
    EXPECT_FALSE(libs::shell::is_theme_file_path("/a.kxtheme/b"));
}

TEST(DeepLink, ParseLaunchLink)
{
    struct Case {
        const char* name;
        std::string argument;
        int kind; // 0 none, 1 link, 2 theme file
        fs::path file;
    };
    const std::vector<Case> cases = {
        { "link", "clackwave://install/" + PACK_ID, 1, {} },
        { "link in capitals, leading space", "  CLACKWAVE:install", 1, {} },
        { "web address", "https://example.org/a.kxtheme", 0, {} },
        { "absolute theme file", "/home/u/Look.KXTHEME", 2, "/home/u/Look.KXTHEME" },
        { "relative theme file", "look.kxtheme", 2, fs::current_path() / "look.kxtheme" },
        { "other extension", "/home/u/look.zip", 0, {} },
        { "file url", "file:///tmp/a%20b.kxtheme", 2, "/tmp/a b.kxtheme" },
        { "file url localhost", "FILE://localhost/tmp/a.kxtheme", 2, "/tmp/a.kxtheme" },
        { "file url other host", "file://server/tmp/a.kxtheme", 0, {} },
        { "file url other extension", "file:///tmp/a.txt", 0, {} },
        { "file url query dropped", "file:///tmp/a.kxtheme?x=1", 2, "/tmp/a.kxtheme" },
        { "single-letter scheme is a path", "c:look.kxtheme", 2, fs::current_path() / "c:look.kxtheme" },
        { "colon first is a path", ":look.kxtheme", 2, fs::current_path() / ":look.kxtheme" },
        { "invalid scheme is a path", "my dir:look.kxtheme", 2, fs::current_path() / "my dir:look.kxtheme" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = libs::shell::parse_launch_link(c.argument);
        ASSERT_EQ(int(result.index()), c.kind);
        if (c.kind == 1) {
            EXPECT_EQ(std::get<libs::shell::Link>(result).text, c.argument);
        } else if (c.kind == 2) {
            EXPECT_EQ(std::get<libs::shell::ThemeFile>(result).path, c.file);
        }
    }
}

TEST(DeepLink, LinkRequests)
{
    struct Case {
        const char* name;
        std::string link;
        std::optional<libs::shell::LinkTarget> target;
        std::string identifier;
    };
    const std::vector<Case> cases = {
        { "install", "clackwave://install/" + PACK_ID, libs::shell::LinkTarget::PackInstall, PACK_ID },
        { "capital scheme, spaces", "  CLACKWAVE://install/" + PACK_ID + "\n", libs::shell::LinkTarget::PackInstall,
            PACK_ID },
        { "capital host", "clackwave://INSTALL/" + PACK_ID, {}, "" },
        { "upper-case hex", "clackwave://install/kx-0123456789ABCDEF0123456789abcdef", {}, "" },
        { "one trailing slash", "clackwave://theme/" + THEME_ID + "/", libs::shell::LinkTarget::ThemeLink, THEME_ID },
        { "two trailing slashes", "clackwave://theme/" + THEME_ID + "//", {}, "" },
        { "query", "clackwave://theme/" + THEME_ID + "?from=web", libs::shell::LinkTarget::ThemeLink, THEME_ID },
        { "fragment", "clackwave://theme/" + THEME_ID + "#x", libs::shell::LinkTarget::ThemeLink, THEME_ID },
        { "no slashes", "clackwave:install/" + PACK_ID, {}, "" },
        { "host without slash", "clackwave://install", {}, "" },
        { "theme with pack id", "clackwave://theme/" + PACK_ID, {}, "" },
        { "install with theme id", "clackwave://install/" + THEME_ID, {}, "" },
        { "second slash", "clackwave://install/" + PACK_ID + "/x", {}, "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = libs::shell::parse_link_request(c.link);
        ASSERT_EQ(request.has_value(), c.target.has_value());
        if (request) {
            EXPECT_EQ(request->target, *c.target);
            EXPECT_EQ(request->identifier, c.identifier);
        }
    }
}

TEST(DeepLink, IgnoredLinkPlaceholder)
{
    EXPECT_EQ(libs::shell::ignored_link_placeholder("a\nb\tc\x7f"
                                                    "d"),
        "abcd");
    EXPECT_EQ(libs::shell::ignored_link_placeholder(std::string(300, 'x')), std::string(120, 'x'));
    std::string accents;
    for (int i = 0; i < 130; ++i)
        accents += "\xc3\xa9";
    EXPECT_EQ(libs::shell::ignored_link_placeholder(accents), accents.substr(0, 240));
    // C1 controls (U+0085) go too.
    EXPECT_EQ(libs::shell::ignored_link_placeholder("a\xc2\x85z"), "az");
}

TEST(DeepLink, HandOverAndTake)
{
    TempDir dir;
    const auto now = std::chrono::system_clock::now();
    ASSERT_TRUE(libs::shell::hand_over_deep_link_in(dir.path(), "clackwave://install/" + PACK_ID).is_ok());
    auto file = dir.path() / "pending-deep-link";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), 55u); // the link, no line break
    // No temporary file left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator {}), 1);

    EXPECT_EQ(libs::shell::take_pending_deep_link_in(dir.path(), now + std::chrono::seconds(1)),
        "clackwave://install/" + PACK_ID);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(fs::is_empty(dir.path())) << "the taken file stays under no other name";
    EXPECT_EQ(libs::shell::take_pending_deep_link_in(dir.path(), now), std::nullopt);

    // A second hand-over replaces the first.
    ASSERT_TRUE(libs::shell::hand_over_deep_link_in(dir.path(), "first").is_ok());
    ASSERT_TRUE(libs::shell::hand_over_deep_link_in(dir.path(), "  second ").is_ok());
    EXPECT_EQ(libs::shell::take_pending_deep_link_in(dir.path(), std::chrono::system_clock::now()), "  second ");
}

TEST(DeepLink, TakeHonoursTheAgeLimit)
{
    TempDir dir;
    auto file = dir.path() / "pending-deep-link";
    const auto written = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
    struct Case {
        const char* name;
        std::chrono::seconds age;
        bool used;
    };
    const std::vector<Case> cases = {
        { "120 s old", std::chrono::seconds(120), true },
        { "121 s old", std::chrono::seconds(121), false },
        { "from the future", std::chrono::seconds(-5), false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(libs::shell::hand_over_deep_link_in(dir.path(), "link").is_ok());
        set_mtime(file, written);
        auto taken = libs::shell::take_pending_deep_link_in(dir.path(), written + c.age);
        EXPECT_EQ(taken.has_value(), c.used);
        EXPECT_FALSE(fs::exists(file)); // deleted in every case
        EXPECT_TRUE(fs::is_empty(dir.path()));
    }
}

TEST(DeepLink, TwoTakersNeverTakeOneLinkTwice)
{
    TempDir dir;
    constexpr int LINKS = 300;
    std::atomic<bool> writing { true };
    std::mutex lock;
    std::vector<std::string> taken;
    auto take = [&] {
        for (;;) {
            bool last_round = !writing.load();
            if (auto link = libs::shell::take_pending_deep_link_in(dir.path(), std::chrono::system_clock::now())) {
                std::lock_guard guard(lock);
                taken.push_back(*link);
            }
            if (last_round)
                return;
        }
    };
    std::thread first(take);
    std::thread second(take);
    for (int n = 0; n < LINKS; ++n)
        ASSERT_TRUE(libs::shell::hand_over_deep_link_in(dir.path(), "link-" + std::to_string(n)).is_ok());
    writing.store(false);
    first.join();
    second.join();
    // A later hand-over may replace one not yet taken; none is taken twice.
    auto unique = taken;
    std::sort(unique.begin(), unique.end());
    EXPECT_EQ(std::adjacent_find(unique.begin(), unique.end()), unique.end());
    EXPECT_FALSE(taken.empty());
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(DeepLink, TakeRefusesText)
{
    TempDir dir;
    auto file = dir.path() / "pending-deep-link";
    std::ofstream(file) << "bad\xff";
    EXPECT_EQ(libs::shell::take_pending_deep_link_in(dir.path(), std::chrono::system_clock::now()), std::nullopt);
    EXPECT_FALSE(fs::exists(file));
}

TEST(DeepLink, TakeOfAFolderGivesNothing)
{
    TempDir dir;
    fs::create_directories(dir.path() / "pending-deep-link" / "inside");
    EXPECT_EQ(libs::shell::take_pending_deep_link_in(dir.path(), std::chrono::system_clock::now()), std::nullopt);
    EXPECT_TRUE(fs::is_directory(dir.path() / "pending-deep-link" / "inside"));
    // Nothing there at all: nothing, quietly.
    EXPECT_EQ(libs::shell::take_pending_deep_link_in(dir.path() / "missing", std::chrono::system_clock::now()),
        std::nullopt);
}

TEST(DeepLink, HandOverFailureNamesTheCause)
{
    TempDir dir;
    // A folder where the file should be: the move cannot replace it.
    fs::create_directories(dir.path() / "pending-deep-link" / "inside");
    auto result = libs::shell::hand_over_deep_link_in(dir.path(), "link");
    ASSERT_TRUE(result.is_error());
    EXPECT_TRUE(result.error().message().starts_with("Could not hand the link over: ")) << result.error().message();
    EXPECT_TRUE(fs::is_directory(dir.path() / "pending-deep-link" / "inside"));
    // The temporary file does not stay behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator {}), 1);

    auto missing = libs::shell::hand_over_deep_link_in(dir.path() / "no-such-folder", "link");
    ASSERT_TRUE(missing.is_error());
    EXPECT_EQ(missing.error().message(), "Could not hand the link over: No such file or directory");
}

TEST(DeepLink, DispatchWarnsOnlyAboutUnusableLinks)
{
    const std::string prefix = "⚠️  Ignoring a link that is not a sound pack or theme link, or a theme file: ";
    auto last_warning = [&]() -> std::string {
        auto lines = utils::lines_from(utils::LOG_CAPACITY);
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            if (auto at = it->find(prefix); at != std::string::npos)
                return it->substr(at + prefix.size());
        }
        return {};
    };
    struct Case {
        const char* name;
        std::string text;
        std::string warned; // empty: no new warning
    };
    const std::vector<Case> cases = {
        { "web address, line break dropped", "https://example.org/a\nb", "https://example.org/ab" },
        { "host in capitals", "clackwave://INSTALL/" + PACK_ID, "clackwave://INSTALL/" + PACK_ID },
        { "install link", "clackwave://install/" + PACK_ID, "" },
        { "theme link with query", " clackwave://theme/" + THEME_ID + "?x ", "" },
        { "theme file", "/tmp/look.kxtheme", "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto before = utils::LOG_GENERATION.load();
        libs::shell::dispatch_deep_link(c.text);
        bool warned = utils::LOG_GENERATION.load() != before
            && utils::lines_from(1).front().find(prefix) != std::string::npos;
        EXPECT_EQ(warned, !c.warned.empty());
        if (warned) {
            EXPECT_EQ(last_warning(), c.warned);
        }
    }
}

TEST(DeepLinkDispatch, ThemeFilesWaitOnTheirQueue)
{
    libs::shell::dispatch_deep_link("/tmp/first.kxtheme");
    libs::shell::queue_theme_file("/tmp/second.kxtheme");
    auto receiver = libs::shell::take_theme_file_receiver();
    ASSERT_TRUE(receiver);
    EXPECT_FALSE(libs::shell::take_theme_file_receiver()) << "the receiving end is taken once";
    std::vector<std::filesystem::path> got;
    while (auto path = receiver->try_recv())
        got.push_back(*path);
    // Earlier cases of this suite may have queued files too; these two come last, in order.
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[got.size() - 2], "/tmp/first.kxtheme");
    EXPECT_EQ(got.back(), "/tmp/second.kxtheme");
}

namespace {
std::atomic<int> WAKES { 0 };
void count_wake()
{
    WAKES.fetch_add(1);
}
} // namespace

// The window learns of every request at once: a link from the wake-up
// waiter reaches the page without anything else happening first.
TEST(DeepLinkDispatch, EveryRequestWakesTheWindow)
{
    auto packs = libs::shell::take_pack_install_receiver();
    auto themes = libs::shell::take_theme_link_receiver();
    ASSERT_TRUE(packs && themes);
    // What earlier cases of this suite queued.
    while (packs->try_recv() || themes->try_recv()) {}
    utils::set_listener(count_wake);
    for (const std::string& link : { "clackwave://install/" + PACK_ID, "CLACKWAVE://theme/" + THEME_ID + "/#top" }) {
        SCOPED_TRACE(link);
        int before = WAKES.load();
        libs::shell::dispatch_deep_link(link);
        EXPECT_EQ(WAKES.load(), before + 1);
    }
    utils::set_listener(nullptr);
    EXPECT_EQ(packs->try_recv(), PACK_ID);
    EXPECT_EQ(themes->try_recv(), THEME_ID);
    EXPECT_FALSE(packs->try_recv() || themes->try_recv());
}
