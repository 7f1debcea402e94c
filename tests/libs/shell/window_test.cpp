#include "libs/input/input_manager.h"
#include "libs/shell/fake_window.h"
#include "libs/shell/window_controller.h"
#include "libs/shell/window_requests.h"
#include "utils/log_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using platform::WorkArea;

int log_lines_with(std::string_view text)
{
    int count = 0;
    for (auto& line : utils::lines_from(utils::line_count()))
        count += line.find(text) != std::string::npos;
    return count;
}

TEST(WindowRequests, DeliveredOnlyToALiveReceiver)
{
    libs::shell::set_window_request_sender({});
    EXPECT_FALSE(libs::shell::send_window_request(false));
    {
        auto [tx, rx] = utils::make_channel<bool>();
        libs::shell::set_window_request_sender(tx);
        EXPECT_TRUE(libs::shell::send_window_request(true));
        EXPECT_EQ(rx.try_recv(), true);
    }
    // The receiver is gone.
    EXPECT_FALSE(libs::shell::send_window_request(false));
}

TEST(WindowRequests, AShowWithoutAWindowIsTriedAHundredTimesThenReported)
{
    libs::shell::set_window_request_sender({});
    int pauses = 0;
    int before = log_lines_with("Could not deliver a show request");
    libs::shell::request_window_show([&](std::chrono::milliseconds pause) {
        EXPECT_EQ(pause.count(), 50);
        ++pauses;
    });
    EXPECT_EQ(pauses, 100);
    EXPECT_EQ(log_lines_with("⚠️ Could not deliver a show request: the window never became ready"), before + 1);
}

TEST(WindowRequests, TrayRefreshesAreTakenOneAtATime)
{
    while (libs::shell::take_tray_refresh_request()) {}
    for (int i = 0; i < 3; ++i)
        libs::input::request_tray_update();
    EXPECT_TRUE(libs::shell::take_tray_refresh_request());
    EXPECT_TRUE(libs::shell::take_tray_refresh_request());
    EXPECT_TRUE(libs::shell::take_tray_refresh_request());
    EXPECT_FALSE(libs::shell::take_tray_refresh_request());
}

TEST(RaiseMainWindow, RestoresAndFocusesOnlyWhenNeeded)
{
    test::FakeWindow window;
    window.minimized = true;
    libs::shell::raise_main_window(window);
    EXPECT_EQ(window.log, (std::vector<std::string> { "show", "unminimize", "present" }));

    window.log.clear();
    libs::shell::raise_main_window(window);
    EXPECT_EQ(window.log, (std::vector<std::string> { "show" })); // already in front
}

TEST(FitWindow, TheWorkAreaWinsOverTheMinimum)
{
    struct Case {
        const char* name;
        WorkArea area;
        platform::Geometry expected; // min w/h, max w/h, w/h, x/y
    } cases[] = {
        { "small work area at 96 dpi", { 0, 0, 1000, 500, 1.0 }, { 470, 500, 470, 500, 470, 500, 265, 0 } },
        { "large at 144 dpi", { 0, 0, 3000, 2000, 1.5 }, { 705, 900, 705, 2000, 705, 1230, 1147, 385 } },
        { "narrower than the minimum", { 100, 50, 400, 700, 1.0 }, { 400, 600, 400, 700, 400, 700, 100, 50 } },
        { "offset monitor", { 1920, 30, 1920, 1050, 1.0 }, { 470, 600, 470, 1050, 470, 820, 2645, 145 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = libs::shell::fit_to_work_area(c.area, 470, 820, 470, 600);
        ASSERT_TRUE(g);
        auto& e = c.expected;
        EXPECT_EQ(std::tie(g->min_width, g->min_height, g->max_width, g->max_height, g->width, g->height, g->x, g->y),
            std::tie(e.min_width, e.min_height, e.max_width, e.max_height, e.width, e.height, e.x, e.y));
    }
    EXPECT_FALSE(libs::shell::fit_to_work_area({ 0, 0, 0, 500, 1.0 }, 470, 820, 470, 600));
    test::FakeWindow unknown;
    libs::shell::fit_window_to_work_area(unknown, 470, 820, 470, 600);
    EXPECT_FALSE(unknown.geometry);
}

TEST(WindowController, OneRequestATickAndAHideCancelsTheRaise)
{
    test::FakeWindow window;
    libs::shell::WindowController controller(window, {});
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(libs::shell::send_window_request(false));
    int before = log_lines_with("🔼 Window show requested from internal action");
    int ticks = 0;
    while (controller.tick())
        ++ticks;
    // Three shows, three ticks; the tick after them finds nothing.
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(log_lines_with("🔼 Window show requested from internal action"), before + 3);
    EXPECT_TRUE(window.visible);

    // Without a tray host the hide minimises; and the pending raise ends.
    ASSERT_TRUE(libs::shell::send_window_request(true));
    controller.tick();
    EXPECT_TRUE(window.minimized);
    EXPECT_EQ(window.log.back(), "minimize");
}

} // namespace
