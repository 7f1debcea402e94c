#include "libs/shell/tray.h"
#include "libs/input/input_manager.h"
#include "libs/shell/fake_window.h"
#include "libs/shell/icon.h"
#include "libs/shell/links.h"
#include "libs/shell/navigation.h"
#include "libs/shell/test_hooks.h"
#include "libs/shell/window_controller.h"
#include "utils/ico.h"
#include "utils/image_resize.h"
#include "utils/log_buffer.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(TrayMenu, TenEntriesInOrderWithTheirMarks)
{
    auto items = libs::shell::menu_items(false, true);
    std::vector<std::string> labels;
    for (auto& item : items)
        labels.push_back(item.kind == libs::shell::MenuItem::Kind::Separator ? "-" : item.label);
    EXPECT_EQ(labels,
        (std::vector<std::string> { "Show Clackwave", "-", "Mute sounds", "Mute Mood", "-", "GitHub Repository",
            "Discord Community", "Official Website", "-", "Exit" }));
    EXPECT_TRUE(items[2].checked);
    EXPECT_TRUE(items[3].checked);
    auto unmuted = libs::shell::menu_items(true, false);
    EXPECT_FALSE(unmuted[2].checked);
    EXPECT_FALSE(unmuted[3].checked);
    for (auto& item : items) {
        if (item.kind != libs::shell::MenuItem::Kind::Separator) {
            EXPECT_TRUE(libs::shell::command_for_menu_id(item.id)) << item.id;
        }
    }
    EXPECT_FALSE(libs::shell::command_for_menu_id("settings"));
}

TEST(TrayClicks, TwoWithinHalfASecondMakeADoubleClick)
{
    libs::shell::ClickClock clock;
    auto t = libs::shell::ClickClock::Clock::time_point {} + 10s;
    EXPECT_FALSE(clock.click(t));                     // the first never counts
    EXPECT_TRUE(clock.click(t + 300ms));              // 300 ms later
    EXPECT_TRUE(clock.click(t + 700ms));              // pairs with the second
    EXPECT_FALSE(clock.click(t + 1300ms));            // 600 ms later
    EXPECT_TRUE(clock.click(t + 1000ms));             // a clock that went back counts as no time
    EXPECT_FALSE(libs::shell::ClickClock().click(t)); // a fresh clock: first click again
}

TEST(TrayIcon, TheMutedCopyKeepsColoursAtFortyPercentAlpha)
{
    platform::IconImage image { 2, 1, { 10, 20, 30, 255, 1, 2, 3, 3 } };
    auto muted = libs::shell::muted_image(image);
    EXPECT_EQ(muted.rgba, (std::vector<std::uint8_t> { 10, 20, 30, 102, 1, 2, 3, 1 }));
}

// Of the last `count` log lines, those that contain `text`, from `text` on.
std::vector<std::string> lines_since(std::size_t count, std::string_view text)
{
    std::vector<std::string> found;
    for (auto& line : utils::lines_from(count))
        if (auto at = line.find(text); at != std::string::npos)
            found.push_back(line.substr(at));
    return found;
}

// The settings the icon shows, moved by hand.
struct Switches {
    libs::shell::MuteSettings now;
    libs::shell::Tray::SettingsSource source()
    {
        return [this] { return now; };
    }
};

const platform::IconImage& shown_image(const platform::TrayIconHandle& icon)
{
    return static_cast<const test::FakeTrayIcon&>(*icon).image;
}

TEST(TrayBuild, EachFailingStepWritesItsLineAndLeavesNoTray)
{
    struct Case {
        const char* name;
        std::function<void(test::FakeHost&)> arrange;
        std::string line;  // written to the error output
        std::string error; // what build gives to the caller
    } cases[] = {
        { "the icon data", [](test::FakeHost& h) { h.decode_error = "not an image"; },
            "❌ Failed to load embedded tray icon data: not an image", "Failed to load embedded icon: not an image" },
        { "the normal icon", [](test::FakeHost& h) { h.failing_icon = 1; },
            "❌ Failed to create tray icon from embedded data: icon 1 refused", "icon 1 refused" },
        { "the muted icon", [](test::FakeHost& h) { h.failing_icon = 2; },
            "❌ Failed to create muted tray icon: icon 2 refused", "icon 2 refused" },
        { "the tray itself", [](test::FakeHost& h) { h.tray_error = "no session bus"; }, "", "no session bus" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeHost host;
        c.arrange(host);
        Switches switches;
        std::size_t before = utils::line_count();
        std::string error;
        EXPECT_FALSE(libs::shell::Tray::build(host, error, switches.source()));
        EXPECT_EQ(error, c.error);
        std::size_t written = utils::line_count() - before;
        EXPECT_EQ(lines_since(written, "❌"), c.line.empty() ? std::vector<std::string> {} : std::vector { c.line });
    }
}

// A tray built on the fake host over settings the test moves.
class FakeHostTray : public ::testing::Test {
protected:
    void build()
    {
        std::string error;
        built = libs::shell::Tray::build(host, error, switches.source());
        ASSERT_TRUE(built) << error;
        ASSERT_TRUE(host.tray);
    }

    test::FakeHost host;
    Switches switches;
    std::unique_ptr<libs::shell::Tray> built;
};

TEST_F(FakeHostTray, SoundsOffAtStartShowTheMutedIconAndTheMark)
{
    switches.now = { false, true };
    build();
    EXPECT_EQ(shown_image(host.tray->icon).rgba, libs::shell::muted_image(host.image).rgba);
    EXPECT_TRUE(host.tray->menu[2].checked);
    EXPECT_TRUE(host.tray->menu[3].checked);
}

TEST_F(FakeHostTray, AFailedIconChangeKeepsTheMarksAndWritesItsLine)
{
    build();
    auto* icon = host.tray;
    auto normal = icon->icon;
    test::FakeWindow window;
    libs::shell::WindowController controller(window, {});
    controller.set_tray(std::move(built));
    while (controller.tick()) {}

    struct Step {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> lines;
    } steps[] = {
        { "a refresh request", [] { libs::input::request_tray_update(); },
            { "❌ Failed to update tray menu from global request: the bus is gone" } },
        { "the tray's Mute Mood", [&] { controller.tray()->menu_clicked("toggle_mood_mute"); },
            { "❌ Failed to update tray menu: the bus is gone" } },
    };
    switches.now = { false, true };
    icon->icon_change_error = "the bus is gone";
    for (auto& step : steps) {
        SCOPED_TRACE(step.name);
        std::size_t before = utils::line_count();
        step.act();
        while (controller.tick()) {}
        std::size_t written = utils::line_count() - before;
        EXPECT_EQ(lines_since(written, "❌ Failed to update tray menu"), step.lines);
        EXPECT_TRUE(lines_since(written, "✅ Tray menu updated from global request").empty());
        EXPECT_TRUE(lines_since(written, "🔄 Tray updated").empty());
        EXPECT_EQ(icon->marks, (std::map<std::string, bool> { { "toggle_mute", true }, { "toggle_mood_mute", true } }));
        EXPECT_EQ(icon->icon, normal) << "the old icon stays";
    }

    // Once the host takes icons again, the request is answered as done.
    icon->icon_change_error.reset();
    std::size_t before = utils::line_count();
    libs::input::request_tray_update();
    while (controller.tick()) {}
    std::size_t written = utils::line_count() - before;
    EXPECT_EQ(lines_since(written, "🔄 Tray updated"), std::vector<std::string> { "🔄 Tray updated: sounds muted" });
    EXPECT_EQ(lines_since(written, "✅ Tray menu updated from global request").size(), 1u);
    EXPECT_EQ(shown_image(icon->icon).rgba, libs::shell::muted_image(host.image).rgba);
}

// Initialised means a tray host shows the icon; without one the log says so.
TEST_F(FakeHostTray, SaysInitialisedOnlyOnceAHostShowsTheIcon)
{
    build();
    utils::DEBUG_LOGGING.store(true); // the success line is a debug line
    std::vector<bool> told;
    built->on_shown_changed = [&](bool shown) { told.push_back(shown); };
    std::size_t before = utils::line_count();
    for (bool shown : { false, false, true, false, true })
        built->status_changed(shown);
    std::size_t written = utils::line_count() - before;
    EXPECT_EQ(lines_since(written, "System tray"),
        (std::vector<std::string> { "System tray icon created, but no tray host shows it (it appears when one starts)",
            "System tray initialized successfully" }));
    EXPECT_EQ(told, (std::vector<bool> { false, false, true, false, true }));
}

TEST(ProgramIcon, HoldsTheSixSizesWithTheLargestAsPng)
{
    auto entries = utils::read_directory(libs::shell::icon_ico());
    ASSERT_TRUE(entries);
    std::vector<int> sizes;
    for (auto& entry : *entries) {
        EXPECT_EQ(entry.width, entry.height);
        EXPECT_EQ(entry.png, entry.width == 256);
        sizes.push_back(entry.width);
    }
    EXPECT_EQ(sizes, (std::vector<int> { 16, 32, 48, 64, 128, 256 }));
    EXPECT_EQ(utils::largest(libs::shell::icon_ico())->width, 256);
    EXPECT_FALSE(utils::read_directory("not an icon"));
    std::string truncated(libs::shell::icon_ico().substr(0, 200));
    EXPECT_FALSE(utils::read_directory(truncated));
}

TEST(ImageResize, Lanczos3KeepsAFlatImageFlat)
{
    std::vector<std::uint8_t> flat;
    for (int i = 0; i < 256 * 256; ++i)
        flat.insert(flat.end(), { 200, 100, 50, 255 });
    auto small = utils::lanczos3(flat, 256, 256, 32, 32);
    ASSERT_EQ(small.size(), 32u * 32 * 4);
    for (std::size_t i = 0; i < small.size(); i += 4)
        ASSERT_EQ((std::vector<std::uint8_t> { small[i], small[i + 1], small[i + 2], small[i + 3] }),
            (std::vector<std::uint8_t> { 200, 100, 50, 255 }));
    EXPECT_TRUE(utils::lanczos3(flat, 0, 256, 32, 32).empty());
}

TEST(TrayLinks, TheCommunityLinkIsItsInvitePageAndEveryLinkMayLeave)
{
    auto path = libs::shell::COMMUNITY.substr(libs::shell::COMMUNITY.find('/', std::string_view("https://").size()));
    EXPECT_EQ(path.substr(0, 8), "/invite/");
    EXPECT_GT(path.size(), 8u);
    for (auto link : { libs::shell::REPOSITORY, libs::shell::COMMUNITY, libs::shell::WEBSITE }) {
        SCOPED_TRACE(link);
        EXPECT_TRUE(libs::shell::may_open_externally(link));
    }
}

TEST(Navigation, OnlyThePageStaysAndOnlyNamedHostsLeave)
{
    using platform::NavigationVerdict;
    struct Case {
        const char* uri;
        bool gesture;
        bool new_window;
        NavigationVerdict verdict;
        bool opened;
    } cases[] = {
        { "app://main/", false, false, NavigationVerdict::Allow, false },
        { "app://main/index.html#/mood", true, false, NavigationVerdict::Allow, false },
        { "app://main/", false, true, NavigationVerdict::Block, false },
        { "app://mainx/", false, false, NavigationVerdict::Block, false },
        { "https://github.com/quillbright/clackwave", true, false, NavigationVerdict::Block, true },
        { "https://github.com/quillbright/clackwave", false, false, NavigationVerdict::Block, false },
        { "https://discord.gg/clackwave", true, true, NavigationVerdict::Block, true },
        { "https://discord.gg/invite/clackwave", true, false, NavigationVerdict::Block, true },
        { "https://github.com.evil.org/", true, false, NavigationVerdict::Block, false },
        { "https://user@github.com/", true, false, NavigationVerdict::Block, false },
        { "https://github.com:8443/", true, false, NavigationVerdict::Block, false },
        { "http://github.com/", true, false, NavigationVerdict::Block, false },
        { "file:///etc/passwd", true, false, NavigationVerdict::Block, false },
        { "data:text/html,hi", true, false, NavigationVerdict::Block, false },
        { "about:blank", false, false, NavigationVerdict::Block, false },
        { "javascript:alert(1)", true, false, NavigationVerdict::Block, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.uri);
        bool opened = false;
        auto verdict = libs::shell::decide(c.uri, c.gesture, c.new_window,
            [&](std::string_view uri) { opened = uri == c.uri; });
        EXPECT_EQ(verdict, c.verdict);
        EXPECT_EQ(opened, c.opened);
    }
}

TEST(Navigation, TheBuildsSoundPackEditorMayLeaveToo)
{
    using libs::shell::may_open_externally;
    constexpr std::string_view EDITOR = "editor.example.org";
    struct Case {
        const char* uri;
        std::optional<std::string_view> editor;
        bool leaves;
    } cases[] = {
        { "https://editor.example.org/?utm_source=clackwave", EDITOR, true },
        { "https://editor.example.org", EDITOR, true },
        { "https://editor.example.org/?utm_source=clackwave", std::nullopt, false },
        { "https://editor.example.org.elsewhere.net/", EDITOR, false },
        { "https://user@editor.example.org/", EDITOR, false },
        { "http://editor.example.org/", EDITOR, false },
        { "https://github.com/quillbright/clackwave", EDITOR, true },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(may_open_externally(c.uri, c.editor), c.leaves);
    }
    // A default build names no editor.
    EXPECT_FALSE(may_open_externally("https://editor.example.org/"));
}

} // namespace
