#include "libs/shell/icon.h"
#include "libs/shell/links.h"
#include "libs/shell/navigation.h"
#include "libs/shell/test_hooks.h"
#include "libs/shell/tray.h"
#include "utils/ico.h"
#include "utils/image_resize.h"

#include <gtest/gtest.h>

namespace {

namespace tray = libs::shell::tray;
using namespace std::chrono_literals;

TEST(TrayMenu, TenEntriesInOrderWithTheirMarks)
{
    auto items = tray::menu_items(false, true);
    std::vector<std::string> labels;
    for (auto& item : items)
        labels.push_back(item.kind == tray::MenuItem::Kind::Separator ? "-" : item.label);
    EXPECT_EQ(labels, (std::vector<std::string> { "Show Clackwave", "-", "Mute sounds", "Mute Mood", "-",
                          "GitHub Repository", "Discord Community", "Official Website", "-", "Exit" }));
    EXPECT_TRUE(items[2].checked);
    EXPECT_TRUE(items[3].checked);
    auto unmuted = tray::menu_items(true, false);
    EXPECT_FALSE(unmuted[2].checked);
    EXPECT_FALSE(unmuted[3].checked);
    for (auto& item : items) {
        if (item.kind != tray::MenuItem::Kind::Separator) {
            EXPECT_TRUE(tray::command_for_menu_id(item.id)) << item.id;
        }
    }
    EXPECT_FALSE(tray::command_for_menu_id("settings"));
}

TEST(TrayClicks, TwoWithinHalfASecondMakeADoubleClick)
{
    tray::ClickClock clock;
    auto t = tray::ClickClock::Clock::time_point {} + 10s;
    EXPECT_FALSE(clock.click(t));          // the first never counts
    EXPECT_TRUE(clock.click(t + 300ms));   // 300 ms later
    EXPECT_TRUE(clock.click(t + 700ms));   // pairs with the second
    EXPECT_FALSE(clock.click(t + 1300ms)); // 600 ms later
    EXPECT_TRUE(clock.click(t + 1000ms));  // a clock that went back counts as no time
    EXPECT_FALSE(tray::ClickClock().click(t)); // a fresh clock: first click again
}

TEST(TrayIcon, TheMutedCopyKeepsColoursAtFortyPercentAlpha)
{
    platform::window_host::Image image { 2, 1, { 10, 20, 30, 255, 1, 2, 3, 3 } };
    auto muted = tray::muted_image(image);
    EXPECT_EQ(muted.rgba, (std::vector<std::uint8_t> { 10, 20, 30, 102, 1, 2, 3, 1 }));
}

TEST(ProgramIcon, HoldsTheSixSizesWithTheLargestAsPng)
{
    auto entries = utils::ico::read_directory(libs::shell::icon::icon_ico());
    ASSERT_TRUE(entries);
    std::vector<int> sizes;
    for (auto& entry : *entries) {
        EXPECT_EQ(entry.width, entry.height);
        EXPECT_EQ(entry.png, entry.width == 256);
        sizes.push_back(entry.width);
    }
    EXPECT_EQ(sizes, (std::vector<int> { 16, 32, 48, 64, 128, 256 }));
    EXPECT_EQ(utils::ico::largest(libs::shell::icon::icon_ico())->width, 256);
    EXPECT_FALSE(utils::ico::read_directory("not an icon"));
    std::string truncated(libs::shell::icon::icon_ico().substr(0, 200));
    EXPECT_FALSE(utils::ico::read_directory(truncated));
}

TEST(ImageResize, Lanczos3KeepsAFlatImageFlat)
{
    std::vector<std::uint8_t> flat;
    for (int i = 0; i < 256 * 256; ++i)
        flat.insert(flat.end(), { 200, 100, 50, 255 });
    auto small = utils::image_resize::lanczos3(flat, 256, 256, 32, 32);
    ASSERT_EQ(small.size(), 32u * 32 * 4);
    for (std::size_t i = 0; i < small.size(); i += 4)
        ASSERT_EQ((std::vector<std::uint8_t> { small[i], small[i + 1], small[i + 2], small[i + 3] }),
            (std::vector<std::uint8_t> { 200, 100, 50, 255 }));
    EXPECT_TRUE(utils::image_resize::lanczos3(flat, 0, 256, 32, 32).empty());
}

TEST(TrayLinks, TheCommunityLinkIsItsInvitePageAndEveryLinkMayLeave)
{
    namespace links = libs::shell::links;
    auto path = links::COMMUNITY.substr(links::COMMUNITY.find('/', std::string_view("https://").size()));
    EXPECT_EQ(path.substr(0, 8), "/invite/");
    EXPECT_GT(path.size(), 8u);
    for (auto link : { links::REPOSITORY, links::COMMUNITY, links::WEBSITE }) {
        SCOPED_TRACE(link);
        EXPECT_TRUE(libs::shell::navigation::may_open_externally(link));
    }
}

TEST(Navigation, OnlyThePageStaysAndOnlyNamedHostsLeave)
{
    using platform::window_host::NavigationVerdict;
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
        auto verdict = libs::shell::navigation::decide(c.uri, c.gesture, c.new_window,
            [&](std::string_view uri) { opened = uri == c.uri; });
        EXPECT_EQ(verdict, c.verdict);
        EXPECT_EQ(opened, c.opened);
    }
}

TEST(Navigation, TheBuildsSoundPackEditorMayLeaveToo)
{
    using libs::shell::navigation::may_open_externally;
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
