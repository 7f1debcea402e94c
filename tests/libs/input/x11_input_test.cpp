// Input capture against a real X server (Xvfb in the test runs), driven with
// XTest. XTest input carries no device, so its lines say "-".
#include <gtest/gtest.h>

#include "libs/input/engine_channels.h"
#include "libs/input/focused_input_listener.h"
#include "libs/input/input_device_manager.h"
#include "libs/input/input_listener.h"
#include "libs/input/input_manager.h"
#include "libs/input/input_worker_host.h"
#include "libs/input/rawinput_listener.h"
#include "platform/global_hook.h"
#include "platform/input_devices.h"
#include "platform/key_state.h"
#include "utils/log_buffer.h"

#include "support/process.h"
#include "support/session.h"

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
constexpr unsigned KC_A = 38, KC_1 = 10, KC_SHIFT_L = 50, KC_CTRL_L = 37, KC_ALT_L = 64, KC_M = 58, KC_Z = 52,
                   KC_X = 53;

// An X server of this test process's own (ctest runs every test in a
// process of its own, so tests running side by side never share one). It
// lives until the process ends: the key-state connection and the key poller
// outlive a test, and Xlib ends a process whose server goes away under it.
std::optional<test::Session>& shared_session()
{
    static std::optional<test::Session> session;
    return session;
}

class EndSharedSession : public ::testing::Environment {
public:
    void TearDown() override { shared_session().reset(); }
};
[[maybe_unused]] const auto* const g_end_session = ::testing::AddGlobalTestEnvironment(new EndSharedSession);

class PrivateDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::access("/usr/bin/Xvfb", X_OK) != 0)
            GTEST_SKIP() << "needs Xvfb";
        if (!shared_session())
            shared_session().emplace(test::Session::Parts { .display = true, .sound = false, .screen = "640x480x24" });
        ASSERT_TRUE(shared_session()->ready()) << "Xvfb did not start";
    }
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
        return wait_until([&](const std::vector<T>& items) { return items.size() >= count; }, timeout);
    }
    template<typename Done>
    std::vector<T> wait_until(Done done, std::chrono::milliseconds timeout = 5000ms)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, timeout, [&] { return done(m_items); });
        return m_items;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<T> m_items;
};

// A source that also tells the test when it listens.
class SignallingSource final : public platform::Source {
public:
    explicit SignallingSource(platform::Source& inner) : m_inner(inner) {}
    utils::Result<void> run(const platform::EventCallback& callback, const std::function<void()>& on_ready) override
    {
        return m_inner.run(callback, [&] {
            if (on_ready)
                on_ready();
            m_ready.set_value();
        });
    }
    void stop() override { m_inner.stop(); }
    std::optional<std::string> device_path(std::uint64_t device) override { return m_inner.device_path(device); }
    bool wait_ready() { return m_ready.get_future().wait_for(5s) == std::future_status::ready; }

private:
    platform::Source& m_inner;
    std::promise<void> m_ready;
};

} // namespace

using XInput2Source = PrivateDisplay;
using GlobalHook = PrivateDisplay;
using KeyState = PrivateDisplay;

// The host reads the input settings from what the test gives, never from the
// settings store (which would write its file beside this binary).
class WorkerHost : public PrivateDisplay {
protected:
    void SetUp() override
    {
        PrivateDisplay::SetUp();
        use_settings({});
    }
    void TearDown() override { use_settings({}); }
    static void use_settings(libs::input::InputSettings settings)
    {
        libs::input::set_settings_source([settings] { return settings; });
        libs::input::refresh_settings();
    }
};

TEST_F(XInput2Source, WritesOneLinePerEvent)
{
    auto source = platform::open_xinput2();
    ASSERT_TRUE(source) << source.error().message();
    Collector<std::string> lines;
    SignallingSource signalling(**source);
    std::thread runner([&] {
        auto result = libs::input::run_raw_input_listener(signalling,
            [&](const libs::input::WorkerEvent& e) { lines.push(libs::input::format_event_line(e)); });
        EXPECT_TRUE(result.is_ok());
    });
    // Ready once the selection reached the server.
    ASSERT_TRUE(signalling.wait_ready());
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
        "K\t-\tKeyA\tdown\n",
        "K\t-\tKeyA\tup\n",
        "K\t-\tShiftLeft\tdown\n",
        "K\t-\tDigit1\tdown\n",
        "K\t-\tDigit1\tup\n",
        "K\t-\tShiftLeft\tup\n",
        "M\t-\tMouseLeft\tdown\n",
        "M\t-\tMouseLeft\tup\n",
        "M\t-\tMouseRight\tdown\n",
        "M\t-\tMouseRight\tup\n",
        "M\t-\tMouseMiddle\tdown\n",
        "M\t-\tMouseMiddle\tup\n",
        "M\t-\tMouseWheelUp\tdown\n",
        "M\t-\tMouseWheelDown\tdown\n",
        "M\t-\tMouse4\tdown\n",
        "M\t-\tMouse4\tup\n",
    };
    EXPECT_EQ(got, expected);
}

TEST_F(GlobalHook, RecordDeliversKeysAndButtons)
{
    Collector<platform::InputEvent> events;
    std::promise<void> ready;
    std::thread runner([&] {
        auto failure = platform::listen([&](platform::InputEvent e) { events.push(e); }, [&] { ready.set_value(); });
        EXPECT_FALSE(failure) << failure->text();
    });
    ASSERT_EQ(ready.get_future().wait_for(5s), std::future_status::ready);
    XTest x;
    x.tap(KC_Z);
    x.click(1);
    x.click(9);
    x.click(5);
    auto got = events.wait_for(7);
    platform::stop();
    runner.join(); // returns: the disable reached the server
    using Type = platform::InputEvent::Type;
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[0].type, Type::KeyDown);
    EXPECT_EQ(got[0].key.name(), "KeyZ");
    EXPECT_EQ(got[1].type, Type::KeyUp);
    EXPECT_EQ(got[2].type, Type::ButtonDown);
    EXPECT_EQ(got[2].button.kind, platform::MouseButton::Kind::Left);
    EXPECT_EQ(got[3].type, Type::ButtonUp);
    EXPECT_EQ(got[4].button.kind, platform::MouseButton::Kind::Extra);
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
    Collector<platform::InputEvent> events;
    std::promise<void> ready;
    std::thread runner(
        [&] { (void)platform::listen([&](platform::InputEvent e) { events.push(e); }, [&] { ready.set_value(); }); });
    ASSERT_EQ(ready.get_future().wait_for(5s), std::future_status::ready);
    XTest x;
    // Held until the server has repeated the key twice (a release and a
    // press each time, of which only the presses come through).
    x.key(KC_A, true);
    auto held = events.wait_for(3);
    x.key(KC_A, false);
    using Type = platform::InputEvent::Type;
    auto got = events.wait_until([](const auto& items) { return !items.empty() && items.back().type == Type::KeyUp; });
    platform::stop(); // returns once the hook is gone: nothing comes after
    runner.join();
    got = events.wait_for(0);
    ASSERT_GE(held.size(), 3u) << "the server did not repeat the key";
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
    auto raw = platform::list();
    ASSERT_TRUE(raw) << raw.error().message();
    EXPECT_TRUE(raw->empty());
    auto devices = libs::input::list_devices();
    ASSERT_TRUE(devices);
    EXPECT_TRUE(devices->empty());
}

TEST_F(KeyState, HeldKeysFollowTheServer)
{
    XTest x;
    x.key(KC_Z, true);
    auto held = platform::held_keys();
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->count(KC_Z - 8));
    x.key(KC_Z, false);
    held = platform::held_keys();
    ASSERT_TRUE(held);
    EXPECT_FALSE(held->count(KC_Z - 8));
}

namespace {

using Engine = test::EngineChannels;
using test::drain;
using test::drain_for;

// How many log lines since the mark contain the text.
std::size_t times_logged(std::size_t since, std::string_view text)
{
    auto lines = utils::lines_from(utils::line_count() - since);
    return std::count_if(lines.begin(), lines.end(),
        [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

bool logged(std::size_t since, std::string_view text)
{
    return times_logged(since, text) > 0;
}

// The log gives no signal to wait on: look again until the line is there.
bool wait_logged(std::size_t since, std::string_view text, std::size_t times = 1)
{
    return test::eventually([&] { return times_logged(since, text) >= times; }, 10s);
}

const std::string REGISTERED = "[InputWorker] [worker] Raw Input registered, listening (focus-independent)";

} // namespace

// The real worker process (this binary with --input-worker) under the host.
TEST_F(WorkerHost, SpawnsFiltersRestartsAKilledWorker)
{
    libs::input::InputSettings settings;
    settings.play_on_screen_keyboard = true; // XTest keys carry no device
    use_settings(settings);
    Engine engine;
    std::mutex mutex;
    std::vector<pid_t> pids;
    libs::input::SupervisorDeps deps;
    deps.spawn = [&]() {
        auto child = libs::input::spawn_worker();
        if (child) {
            std::lock_guard lock(mutex);
            pids.push_back(child->pid);
        }
        return child;
    };
    std::size_t before = utils::line_count();
    std::promise<void> done;
    auto channels = engine.senders;
    std::thread supervisor([&, channels]() mutable {
        libs::input::supervise(
            std::move(channels), [] {}, deps);
        done.set_value();
    });
    // The worker says so once its selection reached the server.
    ASSERT_TRUE(wait_logged(before, REGISTERED));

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
    ASSERT_TRUE(wait_logged(before, "⚠️ [InputWorker] Worker exited; restarting"));
    x.key(KC_SHIFT_L, false);
    // Restarted after a pause of one second, and listening again.
    ASSERT_TRUE(wait_logged(before, REGISTERED, 2));
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(pids.size(), 2u);
    }
    x.tap(KC_A);
    EXPECT_EQ(drain_for(engine.keyboard, 2), (std::vector<std::string> { "KeyA", "UP:KeyA" }));

    // The engine goes away: the host stops for good at the next line.
    engine.keyboard.close();
    x.tap(KC_A);
    EXPECT_EQ(done.get_future().wait_for(5s), std::future_status::ready);
    supervisor.join();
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
    bool debug_was = utils::DEBUG_LOGGING.load();
    XTest x;
    ASSERT_TRUE(x);
    for (bool debug : { false, true }) {
        SCOPED_TRACE(debug ? "debug logging on" : "debug logging off");
        utils::DEBUG_LOGGING.store(debug);
        std::size_t before = utils::line_count();
        {
            Engine engine;
            auto focus = std::make_shared<libs::input::FocusFlag>(false);
            libs::input::start_raw_input_worker(engine.senders.keyboard, engine.senders.mouse, engine.senders.control,
                focus);
            EXPECT_EQ(logged(before, "🎮 Starting Raw Input worker process..."), debug);
            ASSERT_TRUE(wait_logged(before, REGISTERED));
            EXPECT_EQ(worker_children().size(), 1u);
        } // the engine's receivers go
        // A click cannot be delivered: the host stops its worker for good.
        EXPECT_TRUE(test::eventually(
            [&] {
                x.click(1);
                return worker_children().empty();
            },
            10s));
        EXPECT_FALSE(logged(before, "Worker exited; restarting"));
    }
    utils::DEBUG_LOGGING.store(debug_was);
}

using Fallback = PrivateDisplay;

// With the worker unavailable the host gives up and the fallback (RECORD
// hooks and the key poller) delivers the same event strings.
TEST_F(Fallback, DeliversTheSameStringsWhenTheWorkerCannotStart)
{
    Engine engine;
    auto focus = std::make_shared<libs::input::FocusFlag>(false);
    libs::input::SupervisorDeps deps;
    deps.spawn = [] { return utils::Result<platform::Child>(utils::Error("execve: No such file or directory")); };
    deps.sleep = [](std::chrono::seconds) {};
    std::size_t before = utils::line_count();
    libs::input::supervise(engine.senders,
        libs::input::make_fallback(engine.senders.keyboard, engine.senders.mouse, engine.senders.control, focus), deps);
    ASSERT_TRUE(logged(before, "❌ [InputWorker] Giving up after 5 attempts"));
    ASSERT_TRUE(wait_logged(before, "🎮 Starting keyhook::listen() - listening to keyboard/mouse events"));
    // Events reach the hooks only once recording has begun; tap until one
    // does (the first tap may be seen only in part).
    XTest x;
    bool flowing = false;
    for (int i = 0; i < 50 && !flowing; ++i) {
        x.tap(KC_Z);
        flowing = !drain_for(engine.keyboard, 1, 100ms).empty();
    }
    ASSERT_TRUE(flowing);
    // A tap of another key marks the end of what those taps left queued.
    x.tap(KC_X);
    for (auto left = drain_for(engine.keyboard, 1); !left.empty() && left.back() != "UP:KeyX";)
        left = drain_for(engine.keyboard, 1);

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
        (std::vector<std::string> { "KeyA", "UP:KeyA", "ShiftLeft", "Digit1", "UP:Digit1", "UP:ShiftLeft",
            "ControlLeft", "AltLeft", "UP:KeyM", "UP:AltLeft", "UP:ControlLeft" }));
    EXPECT_EQ(drain_for(engine.control, 1), (std::vector<std::string> { "TOGGLE_SOUND" }));
    EXPECT_EQ(drain_for(engine.mouse, 6),
        (std::vector<std::string> { "MouseLeft", "UP:MouseLeft", "MouseRight", "UP:MouseRight", "MouseMiddle",
            "UP:MouseMiddle" }));

    // While the window has focus, keys come from the poller instead: held
    // until the poller has seen it.
    focus->set(true);
    x.key(KC_A, true);
    EXPECT_EQ(drain_for(engine.keyboard, 1), (std::vector<std::string> { "KeyA" }));
    x.key(KC_A, false);
    EXPECT_EQ(drain_for(engine.keyboard, 1), (std::vector<std::string> { "UP:KeyA" }));
    // The hooks delivered neither: once they are gone, nothing else is queued.
    focus->set(false);
    platform::stop(); // returns once the hooks let the display go
    EXPECT_TRUE(drain(engine.keyboard).empty());
}
