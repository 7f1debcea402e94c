#include "libs/input/rawinput_listener.h"
#include "libs/input/input_device_manager.h"
#include "platform/linux/input_common.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <thread>
#include <vector>

using namespace libs::input;
using platform::RawEvent;

namespace {

struct Recorder {
    std::vector<std::string> lines;
    int path_lookups = 0;

    RawListenerState make()
    {
        return RawListenerState([this](const WorkerEvent& e) { lines.push_back(format_event_line(e)); },
            [this](std::uint64_t handle) -> std::optional<std::string> {
                ++path_lookups;
                if (handle == 0)
                    return std::nullopt; // injected input
                return "/dev/input/event" + std::to_string(handle);
            });
    }
};

RawEvent key(std::uint64_t device, std::uint16_t code, bool down)
{
    return { RawEvent::Type::Key, device, code, down, 0 };
}

RawEvent button(std::uint64_t device, std::uint16_t code, bool down)
{
    return { RawEvent::Type::Button, device, code, down, 0 };
}

RawEvent wheel(std::uint64_t device, int step)
{
    return { RawEvent::Type::Wheel, device, 0, true, step };
}

std::string id(int n)
{
    return libs::input::id_for_path("/dev/input/event" + std::to_string(n));
}

} // namespace

TEST(RawInputListener, LineFormat)
{
    EXPECT_EQ(format_event_line({ std::string("abc1"), "KeyA", 0, true }), "K\tabc1\tKeyA\tdown\n");
    EXPECT_EQ(format_event_line({ std::nullopt, "MouseLeft", 1, false }), "M\t-\tMouseLeft\tup\n");
}

TEST(RawInputListener, KeysRepeatsAndUnseenReleases)
{
    Recorder rec;
    auto state = rec.make();
    state.handle(key(3, 30, true));
    state.handle(key(3, 30, true)); // held: no second line
    state.handle(key(3, 30, false));
    state.handle(key(3, 42, false)); // held since before the worker started: press, then release
    state.handle(key(0, 2, true));   // injected
    state.handle(key(3, 240, true)); // a key without a name
    const std::vector<std::string> expected = {
        "K\t" + id(3) + "\tKeyA\tdown\n",
        "K\t" + id(3) + "\tKeyA\tup\n",
        "K\t" + id(3) + "\tShiftLeft\tdown\n",
        "K\t" + id(3) + "\tShiftLeft\tup\n",
        "K\t-\tDigit1\tdown\n",
    };
    EXPECT_EQ(rec.lines, expected);
    EXPECT_EQ(rec.path_lookups, 2); // once per handle
}

TEST(RawInputListener, ButtonsAndWheel)
{
    Recorder rec;
    auto state = rec.make();
    state.handle(button(4, platform::BUTTON_LEFT, true));
    state.handle(button(4, platform::BUTTON_LEFT, true));
    state.handle(button(4, platform::BUTTON_LEFT, false));
    state.handle(button(4, platform::BUTTON_RIGHT, false)); // no recorded press: still a release
    state.handle(button(4, platform::BUTTON_MIDDLE, true));
    state.handle(button(4, platform::BUTTON_SIDE, true));
    state.handle(button(4, platform::BUTTON_EXTRA, true));
    state.handle(button(4, 0x115, true)); // beyond the fifth button
    state.handle(wheel(4, 1));
    state.handle(wheel(4, -1));
    std::string d = id(4);
    const std::vector<std::string> expected = {
        "M\t" + d + "\tMouseLeft\tdown\n",
        "M\t" + d + "\tMouseLeft\tup\n",
        "M\t" + d + "\tMouseRight\tup\n",
        "M\t" + d + "\tMouseMiddle\tdown\n",
        "M\t" + d + "\tMouse4\tdown\n",
        "M\t" + d + "\tMouse5\tdown\n",
        "M\t" + d + "\tMouseWheelUp\tdown\n",
        "M\t" + d + "\tMouseWheelDown\tdown\n",
    };
    EXPECT_EQ(rec.lines, expected);
}

namespace {

input_event record(std::uint16_t type, std::uint16_t code, std::int32_t value)
{
    input_event e {};
    e.type = type;
    e.code = code;
    e.value = value;
    return e;
}

} // namespace

// The evdev reader takes plain input_event records from any fd.
TEST(EvdevSource, ReadsRecordsFromAFifo)
{
    auto dir = std::filesystem::temp_directory_path() / ("cw-evdev-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto fifo = dir / "event0";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int read_fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int write_fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(read_fd, 0);
    ASSERT_GE(write_fd, 0);

    auto source = platform::evdev_from_fds({ { read_fd, fifo.string() } });
    std::vector<std::string> lines;
    std::promise<void> ready;
    std::promise<void> done;
    std::thread runner([&] {
        auto result = run_raw_input_listener(*source, [&](const WorkerEvent& e) {
            lines.push_back(format_event_line(e));
            if (e.key == "MouseWheelDown")
                done.set_value();
        });
        EXPECT_TRUE(result.is_ok());
    });
    std::vector<input_event> records = {
        record(EV_KEY, KEY_A, 1),
        record(EV_SYN, SYN_REPORT, 0),
        record(EV_KEY, KEY_A, 2), // auto-repeat
        record(EV_KEY, KEY_A, 0),
        record(EV_KEY, KEY_KPENTER, 1),
        record(EV_KEY, BTN_LEFT, 1),
        record(EV_KEY, BTN_LEFT, 0),
        record(EV_KEY, BTN_SIDE, 1),
        record(EV_REL, REL_WHEEL_HI_RES, 120), // never counted
        record(EV_REL, REL_WHEEL, 1),
        record(EV_REL, REL_X, 5),
        record(EV_KEY, BTN_TOUCH, 1),
        record(EV_REL, REL_WHEEL, -2),
    };
    // Split one record across two writes: the reader must join it.
    auto bytes = reinterpret_cast<const char*>(records.data());
    std::size_t size = records.size() * sizeof(input_event);
    ASSERT_EQ(::write(write_fd, bytes, 10), 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(::write(write_fd, bytes + 10, size - 10), static_cast<ssize_t>(size - 10));
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    source->stop();
    runner.join();
    ::close(write_fd);
    std::filesystem::remove_all(dir);

    std::string d = libs::input::id_for_path(fifo.string());
    const std::vector<std::string> expected = {
        "K\t" + d + "\tKeyA\tdown\n",
        "K\t" + d + "\tKeyA\tup\n",
        "K\t" + d + "\tNumpadEnter\tdown\n",
        "M\t" + d + "\tMouseLeft\tdown\n",
        "M\t" + d + "\tMouseLeft\tup\n",
        "M\t" + d + "\tMouse4\tdown\n",
        "M\t" + d + "\tMouseWheelUp\tdown\n",
        "M\t" + d + "\tMouseWheelDown\tdown\n",
    };
    EXPECT_EQ(lines, expected);
}

TEST(ScrollValuator, OneNotchPerWholeIncrement)
{
    using platform::scroll_notches;
    double sum = 0;
    // A high-resolution wheel: eight eighths of a notch of 15 units.
    int notches = 0;
    for (int i = 0; i < 8; ++i)
        notches += scroll_notches(sum, 15.0 / 8, 15);
    EXPECT_EQ(notches, 1);
    EXPECT_NEAR(sum, 0, 1e-9);
    EXPECT_EQ(scroll_notches(sum, -30, 15), -2); // two notches up in one report
    EXPECT_EQ(scroll_notches(sum, 7, 15), 0);    // half a notch waits
    EXPECT_EQ(scroll_notches(sum, 8, 15), 1);
    EXPECT_EQ(scroll_notches(sum, 15, -15), -1); // inverted axis
    EXPECT_EQ(scroll_notches(sum, 100, 0), 0);
}

// X reuses the number of a removed device for the next one added: the two
// must not share a handle, or the new one is named by the old one's path.
TEST(DeviceHandles, ARemovedNumberGetsANewHandle)
{
    platform::DeviceHandles handles;
    std::uint64_t first = handles.handle(10);
    EXPECT_EQ(handles.handle(10), first);
    EXPECT_NE(handles.handle(11), first);
    handles.removed(10);
    std::uint64_t second = handles.handle(10);
    EXPECT_NE(second, first);
    handles.removed(10);
    EXPECT_NE(handles.handle(10), second);
    EXPECT_EQ(handles.handle(11), handles.handle(11));
    using platform::DeviceHandles;
    EXPECT_EQ(DeviceHandles::device_of(first), 10);
    EXPECT_EQ(DeviceHandles::device_of(second), 10);
    EXPECT_EQ(DeviceHandles::device_of(handles.handle(10)), 10);
    EXPECT_EQ(DeviceHandles::device_of(handles.handle(11)), 11);

    // The listener looks a new handle up afresh.
    int lookups = 0;
    libs::input::RawListenerState state([](const WorkerEvent&) {},
        [&](std::uint64_t h) -> std::optional<std::string> {
            ++lookups;
            return "/dev/input/event" + std::to_string(h >> 32);
        });
    EXPECT_NE(state.device_id_for_handle(first), state.device_id_for_handle(second));
    EXPECT_EQ(state.device_id_for_handle(first), state.device_id_for_handle(first));
    EXPECT_EQ(lookups, 2);
}
