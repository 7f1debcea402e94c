// Types COUNT key presses (each followed by its release) through XTest at
// RATE presses a second, cycling over a few letter keys, then prints
// "typed COUNT in S s". The soak and typing benchmarks' typist: xdotool
// forks once a key and cannot hold a rate of hundreds a second.
// --elsewhere first opens a small window of its own in the screen's corner
// and gives it the keyboard focus, so the keys go to another program, as
// when the user types into an editor.
//   key_storm [--elsewhere] COUNT RATE
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <vector>

int main(int argc, char** argv)
{
    bool elsewhere = argc > 1 && std::string_view(argv[1]) == "--elsewhere";
    if (elsewhere) {
        --argc;
        ++argv;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: key_storm [--elsewhere] COUNT RATE\n");
        return 2;
    }
    long count = std::strtol(argv[1], nullptr, 10);
    double rate = std::strtod(argv[2], nullptr);
    if (count < 0 || rate <= 0) {
        std::fprintf(stderr, "key_storm: COUNT must be >= 0 and RATE > 0\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "key_storm: cannot open the display\n");
        return 1;
    }
    if (elsewhere) {
        int screen = DefaultScreen(display);
        int x = DisplayWidth(display, screen) - 100;
        int y = DisplayHeight(display, screen) - 100;
        Window target = XCreateSimpleWindow(display, RootWindow(display, screen), x, y, 100, 100, 0, 0,
            WhitePixel(display, screen));
        XSelectInput(display, target, StructureNotifyMask);
        XMapRaised(display, target);
        for (XEvent event;;) {
            XNextEvent(display, &event);
            if (event.type == MapNotify)
                break;
        }
        XSetInputFocus(display, target, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
    }
    std::vector<KeyCode> keys;
    for (KeySym sym : { XK_a, XK_s, XK_d, XK_f, XK_j, XK_k, XK_l })
        keys.push_back(XKeysymToKeycode(display, sym));

    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    auto period = std::chrono::duration<double>(1.0 / rate);
    for (long i = 0; i < count; ++i) {
        auto due = start + std::chrono::duration_cast<Clock::duration>(period * static_cast<double>(i));
        std::this_thread::sleep_until(due);
        KeyCode key = keys[static_cast<std::size_t>(i) % keys.size()];
        XTestFakeKeyEvent(display, key, True, CurrentTime);
        XFlush(display);
        // Released half a period later, as a typist lets go before the next key.
        std::this_thread::sleep_until(due + std::chrono::duration_cast<Clock::duration>(period / 2));
        XTestFakeKeyEvent(display, key, False, CurrentTime);
        XFlush(display);
    }
    XSync(display, False);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("typed %ld in %.1f s\n", count, seconds);
    XCloseDisplay(display);
    return 0;
}
