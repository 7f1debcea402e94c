#include "libs/input/input_worker_host.h"

#include "libs/input/engine_channels.h"
#include "support/scoped_env.h"
#include "utils/log_buffer.h"
#include "utils/notice.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace libs::input;

namespace {

using Harness = test::EngineChannels;
using test::drain;

void use_settings(InputSettings settings)
{
    set_settings_source([settings] { return settings; });
    refresh_settings();
}

class HostFilter : public ::testing::Test {
protected:
    void SetUp() override { use_settings({}); }
    void TearDown() override { use_settings({}); }
};

} // namespace

TEST_F(HostFilter, PressesAndReleasesBecomeEventStrings)
{
    Harness h;
    LineFilter filter(h.senders);
    for (const char* line :
        { "K\tab12\tKeyA\tdown", "K\tab12\tKeyA\tup", "M\t-\tMouseLeft\tdown", "M\t-\tMouseLeft\tup",
            "M\tcd\tMouseWheelUp\tdown", "M\tcd\tMouseWheelUp\tdown", "M\tcd\tMouseWheelUp\tup" })
        EXPECT_TRUE(filter.handle_line(line));
    EXPECT_EQ(drain(h.keyboard), (std::vector<std::string> { "KeyA", "UP:KeyA" }));
    // Wheel steps are sent each time and never released.
    EXPECT_EQ(drain(h.mouse),
        (std::vector<std::string> { "MouseLeft", "UP:MouseLeft", "MouseWheelUp", "MouseWheelUp" }));
}

TEST_F(HostFilter, MalformedLinesAreIgnored)
{
    Harness h;
    LineFilter filter(h.senders);
    for (const char* line : { "K\tab\tKeyA\tdown\textra", "k\tab\tKeyA\tdown", "K\tab\tKeyA\tDown", "K\tab\t\tdown",
             "K\tab\tKeyA", "", "X\tab\tKeyA\tdown" }) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(filter.handle_line(line));
    }
    EXPECT_TRUE(drain(h.keyboard).empty());
    // An empty device field is used as it stands.
    EXPECT_TRUE(filter.handle_line("K\t\tKeyB\tdown"));
    EXPECT_EQ(drain(h.keyboard), (std::vector<std::string> { "KeyB" }));
}

// The worker's names are checked against the key table: "UP:KeyA" in the
// name field must not reach the engine as the release of KeyA.
TEST_F(HostFilter, OnlyNamesOfTheKeyTableGoOn)
{
    Harness h;
    LineFilter filter(h.senders);
    bool const debug_was = utils::DEBUG_LOGGING.exchange(true);
    auto const before = utils::LOG_GENERATION.load();
    std::vector<const char*> const foreign = { "K\tkbd-1\tUP:KeyA\tdown", "K\tkbd-1\tUP:KeyA\tup",
        "K\tkbd-1\tMouseLeft\tdown", "K\tkbd-1\tkeya\tdown", "K\tkbd-1\tKeyA \tdown", "K\tkbd-1\tTOGGLE_SOUND\tdown",
        "M\tms-1\tKeyA\tdown", "M\tms-1\tUP:MouseLeft\tdown", "M\tms-1\tMouse9\tdown" };
    for (const char* line : foreign) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(filter.handle_line(line));
    }
    auto const logged = utils::LOG_GENERATION.load() - before;
    utils::DEBUG_LOGGING.store(debug_was);
    EXPECT_TRUE(drain(h.keyboard).empty());
    EXPECT_TRUE(drain(h.mouse).empty());
    ASSERT_EQ(logged, foreign.size());
    for (auto const& line : utils::lines_from(logged))
        EXPECT_NE(line.find("[InputWorker] Ignored a line with an unknown key name"), std::string::npos) << line;

    for (const char* line : { "K\tkbd-1\tKeyA\tdown", "K\tkbd-1\tNumpadEnter\tdown", "M\tms-1\tMouse5\tdown" })
        EXPECT_TRUE(filter.handle_line(line));
    EXPECT_EQ(drain(h.keyboard), (std::vector<std::string> { "KeyA", "NumpadEnter" }));
    EXPECT_EQ(drain(h.mouse), (std::vector<std::string> { "Mouse5" }));
}

TEST_F(HostFilter, EnabledDevicesAndOnScreenKeyboard)
{
    use_settings({ { "aaa" }, { "mmm" }, false });
    Harness h;
    LineFilter filter(h.senders);
    EXPECT_TRUE(filter.handle_line("K\tbbb\tKeyA\tdown")); // not enabled
    EXPECT_TRUE(filter.handle_line("K\tbbb\tKeyA\tup"));   // so its release is dropped too
    EXPECT_TRUE(filter.handle_line("K\taaa\tKeyS\tdown"));
    EXPECT_TRUE(filter.handle_line("K\t-\tKeyD\tdown")); // on-screen keyboard, setting clear
    EXPECT_TRUE(filter.handle_line("M\tzzz\tMouseLeft\tdown"));
    EXPECT_TRUE(filter.handle_line("M\t-\tMouseRight\tdown")); // device-less clicks always count
    EXPECT_EQ(drain(h.keyboard), (std::vector<std::string> { "KeyS" }));
    EXPECT_EQ(drain(h.mouse), (std::vector<std::string> { "MouseRight" }));

    use_settings({ { "aaa" }, {}, true }); // applied at the next line
    EXPECT_TRUE(filter.handle_line("K\t-\tKeyD\tdown"));
    EXPECT_TRUE(filter.handle_line("K\tbbb\tKeyF\tdown"));
    EXPECT_EQ(drain(h.keyboard), (std::vector<std::string> { "KeyD" }));
}

TEST_F(HostFilter, MuteShortcut)
{
    Harness h;
    LineFilter filter(h.senders);
    for (const char* line : { "K\ta\tControlRight\tdown", "K\ta\tAltLeft\tdown", "K\ta\tKeyM\tdown", "K\ta\tKeyM\tup" })
        EXPECT_TRUE(filter.handle_line(line));
    EXPECT_EQ(drain(h.control), (std::vector<std::string> { "TOGGLE_SOUND" }));
    EXPECT_EQ(drain(h.keyboard), (std::vector<std::string> { "ControlRight", "AltLeft" }));

    // Releasing either Ctrl clears the one flag.
    for (const char* line :
        { "K\ta\tControlLeft\tdown", "K\ta\tControlRight\tdown", "K\ta\tControlRight\tup", "K\ta\tKeyM\tdown" })
        EXPECT_TRUE(filter.handle_line(line));
    EXPECT_TRUE(drain(h.control).empty());
    EXPECT_EQ(drain(h.keyboard).back(), "KeyM");
}

TEST_F(HostFilter, ShortcutFromDisabledKeyboardButNotFromHiddenOnScreenPress)
{
    use_settings({ { "enabled" }, {}, false });
    Harness h;
    LineFilter filter(h.senders);
    for (const char* line : { "K\tother\tControlLeft\tdown", "K\tother\tAltRight\tdown", "K\tother\tKeyM\tdown" })
        EXPECT_TRUE(filter.handle_line(line));
    EXPECT_EQ(drain(h.control), (std::vector<std::string> { "TOGGLE_SOUND" }));
    EXPECT_TRUE(drain(h.keyboard).empty());

    Harness g;
    LineFilter second(g.senders);
    for (const char* line : { "K\t-\tControlLeft\tdown", "K\t-\tAltLeft\tdown", "K\t-\tKeyM\tdown" })
        EXPECT_TRUE(second.handle_line(line));
    EXPECT_TRUE(drain(g.control).empty());
}

TEST_F(HostFilter, HeldKeysAreReleasedWhenTheWorkerDies)
{
    Harness h;
    LineFilter filter(h.senders);
    EXPECT_TRUE(filter.handle_line("K\ta\tShiftLeft\tdown"));
    EXPECT_TRUE(filter.handle_line("M\tb\tMouseLeft\tdown"));
    EXPECT_TRUE(filter.handle_line("M\tb\tMouseWheelDown\tdown"));
    drain(h.keyboard);
    drain(h.mouse);
    filter.release_held();
    EXPECT_EQ(drain(h.keyboard), (std::vector<std::string> { "UP:ShiftLeft" }));
    EXPECT_EQ(drain(h.mouse), (std::vector<std::string> { "UP:MouseLeft" }));
}

// A press that comes again before its release (a lost release line) is still
// one held key: the worker's end releases it once.
TEST_F(HostFilter, AKeyPressedTwiceIsReleasedOnce)
{
    Harness h;
    LineFilter filter(h.senders);
    for (const char* line : { "K	a	KeyM	down", "K	a	KeyM	down",
             "M	b	MouseLeft	down", "M	b	MouseLeft	down" })
        EXPECT_TRUE(filter.handle_line(line));
    EXPECT_EQ(drain(h.keyboard), (std::vector<std::string> { "KeyM", "KeyM" }));
    drain(h.mouse);
    filter.release_held();
    EXPECT_EQ(drain(h.keyboard), (std::vector<std::string> { "UP:KeyM" }));
    EXPECT_EQ(drain(h.mouse), (std::vector<std::string> { "UP:MouseLeft" }));
}

TEST_F(HostFilter, ClosedChannelStopsTheRun)
{
    Harness h;
    LineFilter filter(h.senders);
    h.keyboard.close();
    EXPECT_FALSE(filter.handle_line("K\ta\tKeyA\tdown"));
    h.control.close(); // a lost shortcut is silent
    EXPECT_TRUE(filter.handle_line("M\ta\tMouseLeft\tdown"));
}

TEST(HostRestart, PausesGrowThenFallBack)
{
    EXPECT_EQ(restart_pause(0).count(), 1);
    EXPECT_EQ(restart_pause(1).count(), 1);
    EXPECT_EQ(restart_pause(2).count(), 2);
    EXPECT_EQ(restart_pause(4).count(), 8);

    Harness h;
    auto clock = std::chrono::steady_clock::time_point {};
    std::vector<long> pauses;
    int spawns = 0;
    int fallbacks = 0;
    SupervisorDeps deps;
    deps.now = [&] { return clock; };
    deps.sleep = [&](std::chrono::seconds s) {
        pauses.push_back(s.count());
        clock += s;
    };
    deps.spawn = [&]() -> utils::Result<platform::Child> {
        ++spawns;
        if (spawns == 3)
            return utils::Error("execve: No such file");
        return platform::Child {};
    };
    deps.run = [&](platform::Child&, Channels&) {
        clock += std::chrono::seconds(spawns == 1 ? 60 : 2); // the first run lives a minute
        return RunResult::OutputEnded;
    };
    std::size_t before = utils::line_count();
    supervise(
        h.senders, [&] { ++fallbacks; }, deps);
    EXPECT_EQ(spawns, 6);
    EXPECT_EQ(fallbacks, 1);
    // A long-lived run resets the count; then five quick failures fall back.
    EXPECT_EQ(pauses, (std::vector<long> { 1, 1, 2, 4, 8 }));
    auto lines = utils::lines_from(utils::line_count() - before);
    auto count = [&](std::string_view text) {
        return std::count_if(lines.begin(), lines.end(),
            [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_EQ(count("⚠️ [InputWorker] Worker exited; restarting"), 5);
    EXPECT_EQ(count("❌ [InputWorker] Failed to spawn worker: execve: No such file"), 1);
    EXPECT_EQ(
        count(
            "❌ [InputWorker] Giving up after 5 attempts - falling back to keyhook (keyboard input will not work while the app window is focused)"),
        1);
}

TEST(HostRestart, ClosedEngineChannelStopsWithoutFallback)
{
    Harness h;
    int fallbacks = 0;
    SupervisorDeps deps;
    deps.spawn = [] { return utils::Result<platform::Child>(platform::Child {}); };
    deps.run = [](platform::Child&, Channels&) { return RunResult::ChannelClosed; };
    deps.sleep = [](std::chrono::seconds) { FAIL() << "no restart after the engine is gone"; };
    supervise(
        h.senders, [&] { ++fallbacks; }, deps);
    EXPECT_EQ(fallbacks, 0);
}

namespace {

// A supervisor whose worker never starts listening (evdev nodes unreadable):
// every run ends after two seconds.
SupervisorDeps failing_worker(std::chrono::steady_clock::time_point& clock)
{
    SupervisorDeps deps;
    deps.now = [&clock] { return clock; };
    deps.sleep = [&clock](std::chrono::seconds s) { clock += s; };
    deps.spawn = [] { return utils::Result<platform::Child>(platform::Child {}); };
    deps.run = [&clock](platform::Child&, Channels&) {
        clock += std::chrono::seconds(2);
        return RunResult::OutputEnded;
    };
    return deps;
}

} // namespace

// Given up on Wayland, the fallback hears at most the X11 windows: the user
// is told once what gives the worker its input, in the log and as a notice.
TEST(HostRestart, GivingUpOnWaylandSaysHowToGetInput)
{
    struct Session {
        const char* session_type;
        const char* wayland_display;
        const char* display;
        bool told;
    };
    for (auto [session_type, wayland_display, display, told] : {
             Session { "wayland", "wayland-0", nullptr, true },
             Session { nullptr, "wayland-1", ":0", true }, // XWayland beside it
             Session { "wayland", nullptr, nullptr, true },
             Session { "x11", nullptr, ":0", false },
             Session { nullptr, "", ":0", false },
             Session { "tty", nullptr, nullptr, false },
         }) {
        SCOPED_TRACE(std::string(session_type ? session_type : "-") + " " + (wayland_display ? wayland_display : "-"));
        test::ScopedEnv env { { "XDG_SESSION_TYPE", session_type }, { "WAYLAND_DISPLAY", wayland_display },
            { "DISPLAY", display } };
        (void)utils::take_notices();
        Harness h;
        auto clock = std::chrono::steady_clock::time_point {};
        int fallbacks = 0;
        std::size_t before = utils::line_count();
        supervise(
            h.senders, [&] { ++fallbacks; }, failing_worker(clock));
        EXPECT_EQ(fallbacks, 1);

        auto lines = utils::lines_from(utils::line_count() - before);
        auto at = [&](std::string_view text) {
            return std::find_if(lines.begin(), lines.end(),
                [&](const std::string& l) { return l.find(text) != std::string::npos; });
        };
        auto said = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("⚠️ Keyboard and mouse sounds need read access to /dev/input on Wayland: add your user to the "
                          "'input' group and sign in again.")
                != std::string::npos;
        });
        auto notices = utils::take_notices();
        if (told) {
            EXPECT_EQ(said, 1);
            EXPECT_LT(at("Giving up after 5 attempts"), at("need read access to /dev/input"));
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_EQ(notices[0].kind, utils::NoticeKind::Error);
            EXPECT_EQ(notices[0].message, WAYLAND_NEEDS_INPUT_ACCESS);
        } else {
            EXPECT_EQ(said, 0);
            EXPECT_TRUE(notices.empty());
        }
    }
}

TEST(HostRestart, AWorkerThatListensOnWaylandTellsNothing)
{
    test::ScopedEnv env { { "WAYLAND_DISPLAY", "wayland-0" } };
    (void)utils::take_notices();
    Harness h;
    auto clock = std::chrono::steady_clock::time_point {};
    SupervisorDeps deps = failing_worker(clock);
    int runs = 0;
    // Three failures, then a worker that listens until the engine goes away.
    deps.run = [&](platform::Child&, Channels&) {
        clock += std::chrono::seconds(2);
        return ++runs <= 3 ? RunResult::OutputEnded : RunResult::ChannelClosed;
    };
    supervise(
        h.senders, [] { FAIL() << "no fallback"; }, deps);
    EXPECT_EQ(runs, 4);
    EXPECT_TRUE(utils::take_notices().empty());
}

TEST(HostRun, ReadsAWorkerPipeAndReleasesHeldKeysAtItsEnd)
{
    use_settings({});
    Harness h;
    int out[2], err[2];
    ASSERT_EQ(::pipe(out), 0);
    ASSERT_EQ(::pipe(err), 0);
    platform::Child child;
    child.stdout_pipe = platform::Fd(out[0]);
    child.stderr_pipe = platform::Fd(err[0]);
    std::string text = "K\tid\tShiftLeft\tdown\r\nK\tid\tKeyA\tdown\nK\tid\tKeyA\tup\nM\tid\tMouseLeft\tdown\n";
    ASSERT_EQ(::write(out[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(out[1]);
    ::close(err[1]);
    EXPECT_EQ(read_worker_output(child, h.senders), RunResult::OutputEnded);
    EXPECT_EQ(drain(h.keyboard), (std::vector<std::string> { "ShiftLeft", "KeyA", "UP:KeyA", "UP:ShiftLeft" }));
    EXPECT_EQ(drain(h.mouse), (std::vector<std::string> { "MouseLeft", "UP:MouseLeft" }));
}

TEST(HostRun, InvalidUtf8IsAReadFailure)
{
    use_settings({});
    Harness h;
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    platform::Child child;
    child.stdout_pipe = platform::Fd(out[0]);
    std::string text = "K\tid\tKeyA\tdown\nK\t\xff\tKeyB\tdown\nK\tid\tKeyC\tdown\n";
    ASSERT_EQ(::write(out[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(out[1]);
    EXPECT_EQ(read_worker_output(child, h.senders), RunResult::ReadFailed);
    EXPECT_EQ(drain(h.keyboard), (std::vector<std::string> { "KeyA", "UP:KeyA" }));
}
