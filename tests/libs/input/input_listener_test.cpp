#include "libs/input/input_listener.h"
#include "libs/input/focused_input_listener.h"
#include "libs/input/input_manager.h"

#include "libs/input/engine_channels.h"
#include "platform/linux/input_common.h"
#include "utils/log_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::chrono;
using libs::input::HookListenerState;

namespace {

using test::drain;

struct Fixture : test::EngineChannels {
    libs::input::FocusRef focus = std::make_shared<libs::input::FocusFlag>(false);
    steady_clock::time_point now = steady_clock::time_point {} + hours(1);

    HookListenerState make()
    {
        return HookListenerState(senders, focus, [this] { return now; });
    }
};

platform::InputEvent key(std::uint16_t code, bool down)
{
    platform::InputEvent e;
    e.type = down ? platform::InputEvent::Type::KeyDown : platform::InputEvent::Type::KeyUp;
    e.key.evdev_code = code;
    return e;
}

platform::InputEvent button(platform::MouseButton::Kind kind, bool down, std::uint8_t number = 0)
{
    platform::InputEvent e;
    e.type = down ? platform::InputEvent::Type::ButtonDown : platform::InputEvent::Type::ButtonUp;
    e.button = { kind, number };
    return e;
}

constexpr std::uint16_t A = 30, M = 50, LCTRL = 29, RCTRL = 97, LALT = 56, RALT = 100, BACKSPACE = 14;

} // namespace

TEST(HookListener, RepeatsAreDroppedAndReleasesAlwaysSent)
{
    Fixture f;
    auto state = f.make();
    f.now += milliseconds(50);
    state.on_event(key(A, true));
    f.now += milliseconds(30);
    state.on_event(key(A, true)); // auto-repeat
    state.on_event(key(A, false));
    state.on_event(key(BACKSPACE, false)); // never seen pressed
    state.on_event(key(127, true));        // the menu key has no name on this path
    EXPECT_EQ(drain(f.keyboard), (std::vector<std::string> { "KeyA", "UP:KeyA", "UP:Backspace" }));
}

TEST(HookListener, TimingFilter)
{
    Fixture f;
    auto state = f.make();
    f.now += milliseconds(100);
    state.on_event(key(A, true));
    f.now += microseconds(500);
    state.on_event(key(31, true)); // KeyS 0.5 ms later: dropped, stays pressed
    f.now += milliseconds(20);
    state.on_event(key(31, true)); // its repeat is dropped too
    state.on_event(key(31, false));
    f.now += milliseconds(50);
    state.on_event(key(32, true)); // KeyD
    f.now += milliseconds(5);
    state.on_event(key(BACKSPACE, true)); // 5 ms after the last sent press
    state.on_event(key(BACKSPACE, false));
    f.now += milliseconds(5);
    state.on_event(key(BACKSPACE, true)); // 10 ms after it
    EXPECT_EQ(drain(f.keyboard), (std::vector<std::string> { "KeyA", "UP:KeyS", "KeyD", "UP:Backspace", "Backspace" }));
}

// Events may reach the listener in a burst: the filters measure the time
// between the inputs themselves, not between their arrivals.
TEST(HookListener, TimingFilterUsesTheInputsOwnTimes)
{
    Fixture f;
    auto state = f.make(); // its clock stands still
    auto at = [&](platform::InputEvent e, microseconds after) {
        e.time = f.now + after;
        return e;
    };
    state.on_event(at(key(A, true), milliseconds(100)));
    state.on_event(at(key(31, true), milliseconds(105)));        // 5 ms later: sent
    state.on_event(at(key(32, true), microseconds(105500)));     // 0.5 ms later: dropped
    state.on_event(at(key(BACKSPACE, true), milliseconds(110))); // 5 ms after the last sent
    state.on_event(at(button(platform::MouseButton::Kind::Left, true), milliseconds(200)));
    state.on_event(at(button(platform::MouseButton::Kind::Right, true), milliseconds(270)));
    state.on_event(at(button(platform::MouseButton::Kind::Middle, true), microseconds(270800)));
    EXPECT_EQ(drain(f.keyboard), (std::vector<std::string> { "KeyA", "KeyS" }));
    EXPECT_EQ(drain(f.mouse), (std::vector<std::string> { "MouseLeft", "MouseRight" }));
}

TEST(ServerClock, KeepsTheServersSpacing)
{
    platform::ServerClock clock;
    auto now = steady_clock::time_point {} + hours(2);
    struct Step {
        std::uint32_t server_ms;
        milliseconds arrival; // after `now`
        milliseconds expected;
    };
    const Step steps[] = {
        { 1000, milliseconds(3), milliseconds(3) }, // the first is placed at its arrival
        { 1005, milliseconds(3), milliseconds(8) }, // a burst keeps the 5 ms
        { 1005, milliseconds(9), milliseconds(8) }, { 1004, milliseconds(9), milliseconds(8) }, // never earlier
        { 1010, milliseconds(9), milliseconds(14) }, // counted from the last time seen
        { 0xFFFFFFFEu, milliseconds(9), milliseconds(14) }, { 3, milliseconds(9), milliseconds(19) }, // across the wrap
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.server_ms);
        EXPECT_EQ(clock.at(step.server_ms, now + step.arrival), now + step.expected);
    }
}

TEST(HookListener, MuteHotkeyWithEitherModifier)
{
    Fixture f;
    auto state = f.make();
    f.now += milliseconds(100);
    state.on_event(key(RCTRL, true));
    f.now += milliseconds(100);
    state.on_event(key(LALT, true));
    f.now += milliseconds(100);
    state.on_event(key(M, true));
    state.on_event(key(M, true)); // held: toggles again
    state.on_event(key(M, false));
    EXPECT_EQ(drain(f.control), (std::vector<std::string> { "TOGGLE_SOUND", "TOGGLE_SOUND" }));
    EXPECT_EQ(drain(f.keyboard), (std::vector<std::string> { "ControlRight", "AltLeft", "UP:KeyM" }));

    // Releasing one of two held Ctrl keys clears the flag.
    state.on_event(key(LCTRL, true));
    state.on_event(key(RCTRL, false));
    f.now += milliseconds(100);
    state.on_event(key(RALT, true));
    f.now += milliseconds(100);
    state.on_event(key(M, true));
    EXPECT_TRUE(drain(f.control).empty());
    EXPECT_EQ(drain(f.keyboard).back(), "KeyM");
}

TEST(HookListener, FocusedWindowLeavesKeysToThePollerButNotShortcutOrButtons)
{
    Fixture f;
    auto state = f.make();
    f.focus->set(true);
    f.now += milliseconds(100);
    state.on_event(key(LCTRL, true));
    state.on_event(key(LALT, true));
    state.on_event(key(M, true));
    state.on_event(key(A, true));
    state.on_event(button(platform::MouseButton::Kind::Left, true));
    EXPECT_EQ(drain(f.control), (std::vector<std::string> { "TOGGLE_SOUND" }));
    EXPECT_TRUE(drain(f.keyboard).empty());
    EXPECT_EQ(drain(f.mouse), (std::vector<std::string> { "MouseLeft" }));

    // A key pressed unfocused and released focused stays pressed here.
    Fixture g;
    auto second = g.make();
    g.now += milliseconds(100);
    second.on_event(key(A, true));
    g.focus->set(true);
    second.on_event(key(A, false));
    g.focus->set(false);
    g.now += milliseconds(100);
    second.on_event(key(A, true)); // taken for a repeat
    second.on_event(key(A, false));
    EXPECT_EQ(drain(g.keyboard), (std::vector<std::string> { "KeyA", "UP:KeyA" }));
}

TEST(HookListener, ButtonsWithRapidLog)
{
    Fixture f;
    auto state = f.make();
    using Kind = platform::MouseButton::Kind;
    f.now += milliseconds(100);
    state.on_event(button(Kind::Left, true));
    f.now += microseconds(800);
    state.on_event(button(Kind::Right, true)); // dropped, stays pressed
    state.on_event(button(Kind::Right, false));
    std::size_t before = utils::line_count();
    f.now += milliseconds(30);
    state.on_event(button(Kind::Middle, true));
    auto lines = utils::lines_from(utils::line_count() - before);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("⚡ RAPID MOUSE EVENT detected: 'MouseMiddle' fired 30ms after previous mouse event"),
        std::string::npos);
    f.now += milliseconds(60);
    state.on_event(button(Kind::Extra, true, 4));
    state.on_event(button(Kind::Extra, true, 9)); // no name
    platform::InputEvent wheel;
    wheel.type = platform::InputEvent::Type::Wheel;
    wheel.wheel_y = 1;
    state.on_event(wheel);
    EXPECT_EQ(drain(f.mouse), (std::vector<std::string> { "MouseLeft", "UP:MouseRight", "MouseMiddle", "Mouse4" }));
}

TEST(FocusedPoller, SendsChangesOnlyWhileFocused)
{
    auto [tx, rx] = utils::make_channel<std::string>();
    auto focus = std::make_shared<libs::input::FocusFlag>(true);
    std::set<std::uint16_t> held;
    auto now = steady_clock::time_point {} + hours(1);
    libs::input::Poller poller(
        tx, focus, [&] { return utils::Result<std::set<std::uint16_t>>(held); }, [&] { return now; });

    held = { A, 58 /* CapsLock: no name here */, 126 /* MetaRight */ };
    EXPECT_EQ(poller.step(), milliseconds(10));
    EXPECT_EQ(poller.step(), milliseconds(10)); // held: nothing new
    held = { 126 };
    poller.step();
    auto sent = drain(rx);
    std::multiset<std::string> first(sent.begin(), sent.begin() + 2);
    EXPECT_EQ(first, (std::multiset<std::string> { "KeyA", "MetaRight" }));
    EXPECT_EQ(std::vector<std::string>(sent.begin() + 2, sent.end()), (std::vector<std::string> { "UP:KeyA" }));

    // Focus lost: the held key is forgotten without a release.
    focus->set(false);
    EXPECT_EQ(poller.step(), milliseconds(100));
    focus->set(true);
    poller.step(); // still held: sent again at the first focused poll
    EXPECT_EQ(drain(rx), (std::vector<std::string> { "MetaRight" }));

    // Keypad Enter is "Enter" here.
    held = { 96 };
    poller.step();
    EXPECT_EQ(drain(rx), (std::vector<std::string> { "Enter", "UP:MetaRight" }));
}

TEST(FocusedPoller, DiagnosticAtMostEveryFiveSeconds)
{
    auto [tx, rx] = utils::make_channel<std::string>();
    auto focus = std::make_shared<libs::input::FocusFlag>(false);
    auto now = steady_clock::time_point {} + hours(1);
    libs::input::Poller poller(
        tx, focus, [] { return utils::Result<std::set<std::uint16_t>>(std::set<std::uint16_t> {}); },
        [&] { return now; });
    std::size_t before = utils::line_count();
    for (int i = 0; i < 120; ++i) {
        now += milliseconds(100);
        poller.step();
    }
    auto lines = utils::lines_from(utils::line_count() - before);
    auto diag = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("🔍 [XQueryKeymap] Focus state: UNFOCUSED, polling active: false") != std::string::npos;
    });
    EXPECT_EQ(diag, 2); // 12 seconds
}

TEST(InputManager, FocusStateIsCreatedOnce)
{
    libs::input::set_window_focused(true); // before init: nothing
    libs::input::init_focus_state(false);
    auto flag = libs::input::window_focused();
    ASSERT_TRUE(flag);
    libs::input::init_focus_state(true); // the first flag stays
    EXPECT_EQ(libs::input::window_focused(), flag);
    EXPECT_FALSE(flag->get());
    libs::input::set_window_focused(true);
    EXPECT_TRUE(flag->get());
}

TEST(InputManager, TrayUpdateRequestsQueueOnePerRequest)
{
    auto rx = libs::input::tray_update_receiver();
    while (rx.try_recv()) {}
    std::size_t before = utils::line_count();
    libs::input::request_tray_update();
    libs::input::request_tray_update();
    EXPECT_TRUE(rx.try_recv());
    EXPECT_TRUE(rx.try_recv());
    EXPECT_FALSE(rx.try_recv());
    auto lines = utils::lines_from(utils::line_count() - before);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                  [](const std::string& l) { return l.find("🔄 Tray menu update requested") != std::string::npos; }),
        2);
}
