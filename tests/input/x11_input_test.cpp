// Input capture against a real X server (Xvfb in the test runs), driven with
// XTest. XTest input carries no device, so its lines say "-".
#include <gtest/gtest.h>

#include "libs/focused_input_listener.h"
#include "libs/input_device_manager.h"
#include "libs/input_listener.h"
#include "libs/input_manager.h"
#include "libs/input_worker_host.h"
#include "libs/rawinput_listener.h"
#include "platform/global_hook.h"
#include "platform/input_devices.h"
#include "platform/key_state.h"
#include "input/engine_channels.h"
#include "utils/log_buffer.h"

// After gtest: Xlib defines macros (None, Bool) that gtest's headers use as names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

class XTest {
public:
    XTest() : m_display(XOpenDisplay(nullptr)) {}
    ~XTest()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    explicit operator bool() const { return m_display != nullptr; }

    void key(unsigned keycode, bool down)
    {
        XTestFakeKeyEvent(m_display, keycode, down, CurrentTime);
        XSync(m_display, False);
    }
    void tap(unsigned keycode)
    {
        key(keycode, true);
        key(keycode, false);
    }
    void click(unsigned button)
    {
        XTestFakeButtonEvent(m_display, button, True, CurrentTime);
        XTestFakeButtonEvent(m_display, button, False, CurrentTime);
        XSync(m_display, False);
    }

private:
    Display* m_display;
};

// X keycodes (evdev + 8)
constexpr unsigned KC_A = 38, KC_1 = 10, KC_SHIFT_L = 50, KC_CTRL_L = 37, KC_ALT_L = 64, KC_M = 58, KC_Z = 52;

// Every test gets an X server of its own: the input of one test (or of
// other tests typing on the shared display) must not reach another.
class PrivateDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::access("/usr/bin/Xvfb", X_OK) != 0)
            GTEST_SKIP() << "needs Xvfb";
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        m_pid = ::fork();
        ASSERT_GE(m_pid, 0);
        if (m_pid == 0) {
            ::dup2(fds[1], 9);
            int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", "9", "-nolisten", "tcp", "-screen", "0", "640x480x24", nullptr);
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("XDG_SESSION_TYPE");
    }

    void TearDown() override
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

private:
    pid_t m_pid = -1;
};

// Collects strings until a predicate holds or time runs out.
template<typename T>
class Collector {
public:
    void push(T value)
    {
        std::lock_guard lock(m_mutex);
        m_items.push_back(std::move(value));
        m_changed.notify_all();
    }
    std::vector<T> wait_for(std::size_t count, std::chrono::milliseconds timeout = 5000ms)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, timeout, [&] { return m_items.size() >= count; });
        return m_items;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<T> m_items;
};

} // namespace

using XInput2Source = PrivateDisplay;
using GlobalHook = PrivateDisplay;
using KeyState = PrivateDisplay;
using WorkerHost = PrivateDisplay;

TEST_F(XInput2Source, WritesOneLinePerEvent)
{
    auto source = platform::raw_input::open_xinput2();
    ASSERT_TRUE(source) << source.error().message();
    Collector<std::string> lines;
    std::promise<void> ready;
    std::thread runner([&] {
        auto result = libs::rawinput_listener::run_raw_input_listener(**source,
            [&](const libs::rawinput_listener::WorkerEvent& e) { lines.push(libs::rawinput_listener::format_event_line(e)); });
        EXPECT_TRUE(result.is_ok());
    });
    // The registration line goes to stderr before events flow; give the
    // selection a round trip to settle.
    std::this_thread::sleep_for(200ms);
    XTest x;
    ASSERT_TRUE(x);
    x.tap(KC_A);
    x.key(KC_SHIFT_L, true);
    x.tap(KC_1);
    x.key(KC_SHIFT_L, false);
    x.click(1);
    x.click(3);
    x.click(2);
    x.click(4);
    x.click(5);
    x.click(8);
    auto got = lines.wait_for(16);
    (*source)->stop();
    runner.join();
    const std::vector<std::string> expected = {
        "K\t-\tKeyA\tdown\n", "K\t-\tKeyA\tup\n",
        "K\t-\tShiftLeft\tdown\n", "K\t-\tDigit1\tdown\n", "K\t-\tDigit1\tup\n", "K\t-\tShiftLeft\tup\n",
        "M\t-\tMouseLeft\tdown\n", "M\t-\tMouseLeft\tup\n",
        "M\t-\tMouseRight\tdown\n", "M\t-\tMouseRight\tup\n",
        "M\t-\tMouseMiddle\tdown\n", "M\t-\tMouseMiddle\tup\n",
        "M\t-\tMouseWheelUp\tdown\n", "M\t-\tMouseWheelDown\tdown\n",
        "M\t-\tMouse4\tdown\n", "M\t-\tMouse4\tup\n",
    };
    EXPECT_EQ(got, expected);
}

TEST_F(GlobalHook, RecordDeliversKeysAndButtons)
{
    Collector<platform::global_hook::InputEvent> events;
    std::promise<void> ready;
    std::thread runner([&] {
        auto failure = platform::global_hook::listen([&](platform::global_hook::InputEvent e) { events.push(e); },
            [&] { ready.set_value(); });
        EXPECT_FALSE(failure) << failure->text();
    });
    ASSERT_EQ(ready.get_future().wait_for(5s), std::future_status::ready);
    XTest x;
    x.tap(KC_Z);
    x.click(1);
    x.click(9);
    x.click(5);
    auto got = events.wait_for(7);
    platform::global_hook::stop();
    runner.join(); // returns: the disable reached the server
    using Type = platform::global_hook::InputEvent::Type;
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[0].type, Type::KeyDown);
    EXPECT_EQ(got[0].key.name(), "KeyZ");
    EXPECT_EQ(got[1].type, Type::KeyUp);
    EXPECT_EQ(got[2].type, Type::ButtonDown);
    EXPECT_EQ(got[2].button.kind, platform::global_hook::MouseButton::Kind::Left);
    EXPECT_EQ(got[3].type, Type::ButtonUp);
    EXPECT_EQ(got[4].button.kind, platform::global_hook::MouseButton::Kind::Extra);
    EXPECT_EQ(got[4].button.number, 5);
    EXPECT_EQ(got[6].type, Type::Wheel);
    EXPECT_EQ(got[6].wheel_y, -1);
    // Each carries when it happened at the server, in order.
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NE(got[i].time, std::chrono::steady_clock::time_point {});
        if (i > 0) {
            EXPECT_GE(got[i].time, got[i - 1].time);
        }
    }
}

TEST_F(GlobalHook, AutoRepeatReleaseIsNotDelivered)
{
    Collector<platform::global_hook::InputEvent> events;
    std::promise<void> ready;
    std::thread runner([&] {
        (void)platform::global_hook::listen([&](platform::global_hook::InputEvent e) { events.push(e); }, [&] { ready.set_value(); });
    });
    ASSERT_EQ(ready.get_future().wait_for(5s), std::future_status::ready);
    XTest x;
    // Held for a second: the server repeats the key (a release and a press
    // each time) while it stays down.
    x.key(KC_A, true);
    std::this_thread::sleep_for(1000ms);
    x.key(KC_A, false);
    std::this_thread::sleep_for(200ms);
    auto got = events.wait_for(999, 100ms);
    platform::global_hook::stop();
    runner.join();
    using Type = platform::global_hook::InputEvent::Type;
    std::vector<Type> types;
    for (auto& e : got)
        types.push_back(e.type);
    ASSERT_GE(types.size(), 3u) << "the server did not repeat the key";
    EXPECT_EQ(std::count(types.begin(), types.end(), Type::KeyUp), 1);
    EXPECT_EQ(types.back(), Type::KeyUp);
}

using DeviceList = PrivateDisplay;

// The X server's own devices (the virtual core and XTest devices) have no
// device node, so nothing names them: they are never listed.
TEST_F(DeviceList, DevicesWithoutNodeAreLeftOut)
{
    auto raw = platform::input_devices::list();
    ASSERT_TRUE(raw) << raw.error().message();
    EXPECT_TRUE(raw->empty());
    auto devices = libs::input_device_manager::list_devices();
    ASSERT_TRUE(devices);
    EXPECT_TRUE(devices->empty());
}

TEST_F(KeyState, HeldKeysFollowTheServer)
{
    XTest x;
    x.key(KC_Z, true);
    auto held = platform::key_state::held_keys();
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->count(KC_Z - 8));
    x.key(KC_Z, false);
    held = platform::key_state::held_keys();
    ASSERT_TRUE(held);
    EXPECT_FALSE(held->count(KC_Z - 8));
}

namespace {

using Engine = input_test::EngineChannels;
using input_test::drain_for;

bool logged(std::size_t since, std::string_view text)
{
    auto lines = utils::log_buffer::lines_from(utils::log_buffer::line_count() - since);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

} // namespace

// The real worker process (this binary with --input-worker) under the host.
TEST_F(WorkerHost, SpawnsFiltersRestartsAKilledWorker)
{
    libs::input_worker_host::set_settings_source([] {
        libs::input_worker_host::InputSettings s;
        s.play_on_screen_keyboard = true; // XTest keys carry no device
        return s;
    });
    libs::input_worker_host::refresh_settings();
    Engine engine;
    std::mutex mutex;
    std::vector<pid_t> pids;
    libs::input_worker_host::SupervisorDeps deps;
    deps.spawn = [&]() {
        auto child = libs::input_worker_host::spawn_worker();
        if (child) {
            std::lock_guard lock(mutex);
            pids.push_back(child->pid);
        }
        return child;
    };
    std::size_t before = utils::log_buffer::line_count();
    std::promise<void> done;
    auto channels = engine.senders;
    std::thread supervisor([&, channels]() mutable {
        libs::input_worker_host::supervise(std::move(channels), [] {}, deps);
        done.set_value();
    });
    auto wait_logged = [&](std::string_view text) {
        for (int i = 0; i < 500 && !logged(before, text); ++i)
            std::this_thread::sleep_for(10ms);
        return logged(before, text);
    };
    ASSERT_TRUE(wait_logged("[InputWorker] [worker] Raw Input registered, listening (focus-independent)"));
    std::this_thread::sleep_for(100ms);

    XTest x;
    x.key(KC_CTRL_L, true);
    x.key(KC_ALT_L, true);
    x.tap(KC_M);
    x.key(KC_ALT_L, false);
    x.key(KC_CTRL_L, false);
    x.key(KC_SHIFT_L, true); // held when the worker dies
    x.click(1);
    EXPECT_EQ(drain_for(engine.control, 1), (std::vector<std::string> { "TOGGLE_SOUND" }));
    EXPECT_EQ(drain_for(engine.keyboard, 5),
        (std::vector<std::string> { "ControlLeft", "AltLeft", "UP:AltLeft", "UP:ControlLeft", "ShiftLeft" }));
    EXPECT_EQ(drain_for(engine.mouse, 2), (std::vector<std::string> { "MouseLeft", "UP:MouseLeft" }));

    pid_t first;
    {
        std::lock_guard lock(mutex);
        first = pids.at(0);
    }
    ::kill(first, SIGKILL);
    EXPECT_EQ(drain_for(engine.keyboard, 1), (std::vector<std::string> { "UP:ShiftLeft" }));
    ASSERT_TRUE(wait_logged("⚠️ [InputWorker] Worker exited; restarting"));
    x.key(KC_SHIFT_L, false);
    // Restarted after a pause of one second.
    for (int i = 0; i < 300; ++i) {
        std::lock_guard lock(mutex);
        if (pids.size() >= 2)
            break;
        std::this_thread::sleep_for(10ms);
    }
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(pids.size(), 2u);
    }
    std::this_thread::sleep_for(300ms);
    x.tap(KC_A);
    EXPECT_EQ(drain_for(engine.keyboard, 2), (std::vector<std::string> { "KeyA", "UP:KeyA" }));

    // The engine goes away: the host stops for good at the next line.
    engine.keyboard.close();
    x.tap(KC_A);
    EXPECT_EQ(done.get_future().wait_for(5s), std::future_status::ready);
    supervisor.join();
    libs::input_worker_host::set_settings_source({});
    libs::input_worker_host::refresh_settings();
}

namespace {

// The input workers among this process's children.
std::vector<pid_t> worker_children()
{
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream children(task.path() / "children");
        for (pid_t child; children >> child;) {
            std::ifstream cmdline("/proc/" + std::to_string(child) + "/cmdline");
            std::string text((std::istreambuf_iterator<char>(cmdline)), {});
            if (text.find("--input-worker") != std::string::npos)
                found.push_back(child);
        }
    }
    return found;
}

} // namespace

// The start of input capture as both modes call it: its start line is a
// debug line, and the host it starts ends with the engine's channels.
TEST_F(WorkerHost, StartRawInputWorkerLogsItsStartOnlyInDebugLogging)
{
    libs::input_worker_host::set_settings_source({});
    libs::input_worker_host::refresh_settings();
    bool debug_was = utils::log_buffer::DEBUG_LOGGING.load();
    XTest x;
    ASSERT_TRUE(x);
    for (bool debug : { false, true }) {
        SCOPED_TRACE(debug ? "debug logging on" : "debug logging off");
        utils::log_buffer::DEBUG_LOGGING.store(debug);
        std::size_t before = utils::log_buffer::line_count();
        {
            Engine engine;
            auto focus = std::make_shared<libs::input_manager::FocusFlag>(false);
            libs::input_manager::start_raw_input_worker(engine.senders.keyboard, engine.senders.mouse,
                engine.senders.control, focus);
            EXPECT_EQ(logged(before, "🎮 Starting Raw Input worker process..."), debug);
            bool registered = false;
            for (int i = 0; i < 500 && !registered; ++i) {
                registered = logged(before, "[InputWorker] [worker] Raw Input registered, listening (focus-independent)");
                if (!registered)
                    std::this_thread::sleep_for(10ms);
            }
            ASSERT_TRUE(registered);
            EXPECT_EQ(worker_children().size(), 1u);
        } // the engine's receivers go
        // A click cannot be delivered: the host stops its worker for good.
        bool gone = false;
        for (int i = 0; i < 500 && !gone; ++i) {
            x.click(1);
            gone = worker_children().empty();
            if (!gone)
                std::this_thread::sleep_for(10ms);
        }
        EXPECT_TRUE(gone);
        EXPECT_FALSE(logged(before, "Worker exited; restarting"));
    }
    utils::log_buffer::DEBUG_LOGGING.store(debug_was);
}

using Fallback = PrivateDisplay;

// With the worker unavailable the host gives up and the fallback (RECORD
// hooks and the key poller) delivers the same event strings.
TEST_F(Fallback, DeliversTheSameStringsWhenTheWorkerCannotStart)
{
    Engine engine;
    auto focus = std::make_shared<libs::input_manager::FocusFlag>(false);
    libs::input_worker_host::SupervisorDeps deps;
    deps.spawn = [] { return utils::Result<platform::Child>(utils::Error("execve: No such file or directory")); };
    deps.sleep = [](std::chrono::seconds) {};
    std::size_t before = utils::log_buffer::line_count();
    libs::input_worker_host::supervise(engine.senders,
        libs::input_manager::make_fallback(engine.senders.keyboard, engine.senders.mouse, engine.senders.control, focus), deps);
    auto wait_logged = [&](std::string_view text) {
        for (int i = 0; i < 500 && !logged(before, text); ++i)
            std::this_thread::sleep_for(10ms);
        return logged(before, text);
    };
    ASSERT_TRUE(logged(before, "❌ [InputWorker] Giving up after 5 attempts"));
    ASSERT_TRUE(wait_logged("🎮 Starting keyhook::listen() - listening to keyboard/mouse events"));
    // Events reach the hooks only once recording has begun; tap until one
    // does (the first tap may be seen only in part).
    XTest x;
    bool flowing = false;
    for (int i = 0; i < 50 && !flowing; ++i) {
        x.tap(KC_Z);
        flowing = !drain_for(engine.keyboard, 1, 100ms).empty();
    }
    ASSERT_TRUE(flowing);
    std::this_thread::sleep_for(50ms);
    drain_for(engine.keyboard, 100, 50ms);

    // Presses are spaced: the hook path drops a press within 1 ms of the last.
    auto press = [&](unsigned keycode) {
        std::this_thread::sleep_for(5ms);
        x.key(keycode, true);
    };
    press(KC_A);
    x.key(KC_A, false);
    press(KC_SHIFT_L);
    press(KC_1);
    x.key(KC_1, false);
    x.key(KC_SHIFT_L, false);
    press(KC_CTRL_L);
    press(KC_ALT_L);
    press(KC_M);
    x.key(KC_M, false);
    x.key(KC_ALT_L, false);
    x.key(KC_CTRL_L, false);
    x.click(1);
    std::this_thread::sleep_for(5ms);
    x.click(3);
    std::this_thread::sleep_for(5ms);
    x.click(2);
    EXPECT_EQ(drain_for(engine.keyboard, 11),
        (std::vector<std::string> { "KeyA", "UP:KeyA", "ShiftLeft", "Digit1", "UP:Digit1", "UP:ShiftLeft", "ControlLeft",
            "AltLeft", "UP:KeyM", "UP:AltLeft", "UP:ControlLeft" }));
    EXPECT_EQ(drain_for(engine.control, 1), (std::vector<std::string> { "TOGGLE_SOUND" }));
    EXPECT_EQ(drain_for(engine.mouse, 6),
        (std::vector<std::string> { "MouseLeft", "UP:MouseLeft", "MouseRight", "UP:MouseRight", "MouseMiddle", "UP:MouseMiddle" }));

    // While the window has focus, keys come from the poller instead.
    focus->set(true);
    std::this_thread::sleep_for(150ms);
    x.key(KC_A, true);
    std::this_thread::sleep_for(50ms);
    x.key(KC_A, false);
    EXPECT_EQ(drain_for(engine.keyboard, 2), (std::vector<std::string> { "KeyA", "UP:KeyA" }));
    EXPECT_TRUE(drain_for(engine.keyboard, 1, 100ms).empty());

    // Quiet both threads before the X server goes: Xlib ends a process whose
    // connection breaks during I/O.
    focus->set(false);
    platform::global_hook::stop();
    std::this_thread::sleep_for(300ms);
}
