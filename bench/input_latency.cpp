// Input latency: from an event entering the X server (an XTest key or button
// sent and flushed) to its event string arriving on the engine's channel,
// through the real path: the input worker process (this program started with
// --input-worker), its XInput2 source and line protocol, the host's reader
// and filter. Also the worker's CPU time while idle.
//
// Needs an X display ($DISPLAY, e.g. Xvfb). Prints figures; asserts nothing.
#include "libs/input/input_worker.h"
#include "libs/input/input_worker_host.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <fmt/format.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

using namespace std::chrono;

namespace {

// utime + stime of a process, in clock ticks.
long cpu_ticks(pid_t pid)
{
    std::ifstream in(fmt::format("/proc/{}/stat", pid));
    std::string text((std::istreambuf_iterator<char>(in)), {});
    auto close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; rest >> field; ++i) {
        if (i == 14)
            utime = std::stol(field);
        if (i == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return utime + stime;
}

void print_figures(std::string_view what, std::vector<double> us)
{
    std::sort(us.begin(), us.end());
    auto at = [&](double q) { return us[std::min(us.size() - 1, static_cast<std::size_t>(q * us.size()))]; };
    std::printf("%-28s n=%zu  median %.3f ms  p90 %.3f ms  p99 %.3f ms  max %.3f ms\n", std::string(what).c_str(),
        us.size(), at(0.5) / 1000, at(0.9) / 1000, at(0.99) / 1000, us.back() / 1000);
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--input-worker")
            return libs::input::run_input_worker();
    }
    int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 500;

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "input_latency: needs an X display ($DISPLAY)\n");
        return 2;
    }
    libs::input::set_settings_source([] {
        libs::input::InputSettings settings;
        settings.play_on_screen_keyboard = true; // XTest keys carry no device
        return settings;
    });
    libs::input::refresh_settings();

    auto [keyboard_tx, keyboard] = utils::make_channel<std::string>();
    auto [mouse_tx, mouse] = utils::make_channel<std::string>();
    auto [control_tx, control] = utils::make_channel<std::string>();
    std::atomic<pid_t> worker { -1 };
    libs::input::SupervisorDeps deps;
    deps.spawn = [&] {
        auto child = libs::input::spawn_worker();
        if (child)
            worker = child->pid;
        return child;
    };
    std::thread([&, channels = libs::input::Channels { keyboard_tx, mouse_tx, control_tx }]() mutable {
        libs::input::supervise(
            std::move(channels), [] {}, deps);
    }).detach();

    // Wait until the worker's events flow: tap until one arrives.
    const unsigned keycode = 38; // KeyA
    bool flowing = false;
    for (int i = 0; i < 100 && !flowing; ++i) {
        XTestFakeKeyEvent(display, keycode, True, CurrentTime);
        XTestFakeKeyEvent(display, keycode, False, CurrentTime);
        XFlush(display);
        flowing = keyboard.recv_for(milliseconds(50)).has_value();
    }
    if (!flowing) {
        std::fprintf(stderr, "input_latency: no events from the worker\n");
        return 1;
    }
    std::this_thread::sleep_for(milliseconds(200));
    while (keyboard.try_recv()) {}

    std::vector<double> key_us, button_us;
    for (int i = 0; i < rounds; ++i) {
        for (bool down : { true, false }) {
            auto start = steady_clock::now();
            XTestFakeKeyEvent(display, keycode, down, CurrentTime);
            XFlush(display);
            auto got = keyboard.recv_for(seconds(2));
            auto end = steady_clock::now();
            if (!got) {
                std::fprintf(stderr, "input_latency: lost a key event\n");
                return 1;
            }
            key_us.push_back(duration<double, std::micro>(end - start).count());
        }
        for (bool down : { true, false }) {
            auto start = steady_clock::now();
            XTestFakeButtonEvent(display, 1, down, CurrentTime);
            XFlush(display);
            auto got = mouse.recv_for(seconds(2));
            auto end = steady_clock::now();
            if (!got) {
                std::fprintf(stderr, "input_latency: lost a button event\n");
                return 1;
            }
            button_us.push_back(duration<double, std::micro>(end - start).count());
        }
        std::this_thread::sleep_for(microseconds(500));
    }
    std::printf("X server event -> engine channel string (worker process, XInput2, host filter)\n");
    print_figures("key press/release", key_us);
    print_figures("mouse button press/release", button_us);
    std::vector<double> all = key_us;
    all.insert(all.end(), button_us.begin(), button_us.end());
    print_figures("all events", all);

    // Idle: the worker sleeps in the kernel between events.
    long ticks_per_second = ::sysconf(_SC_CLK_TCK);
    long before = cpu_ticks(worker);
    std::this_thread::sleep_for(seconds(2));
    long after = cpu_ticks(worker);
    std::printf("worker CPU while idle: %.3f s over 2 s\n", static_cast<double>(after - before) / ticks_per_second);
    std::fflush(stdout);
    XCloseDisplay(display);
    std::_Exit(0); // the worker ends with our pipes
}
