// What the X display shows of a window, seen from outside the program that
// draws it (no compositor: a window's pixels are what the server holds).
// Prints "ready" once it watches, then for every time a top-level window
// named NAME is mapped:
//   map T                 the window was mapped
//   content T             the first frame with page content: more than
//                         CONTENT_COLOURS distinct colours (a blank or
//                         single-colour window has one or two)
//   settled T             the first frame that looks like the window SETTLE s
//                         after its first content (at least 99 % of the
//                         pixels sampled the same), e.g. Home fully painted
// With --damage it prints instead, for every repaint the server reports:
//   damage T AREA         AREA pixels repainted
// T is CLOCK_MONOTONIC in seconds (Python's time.monotonic()).
//   x_frames [--damage] [--settle S] NAME
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

constexpr std::size_t CONTENT_COLOURS = 16;
constexpr double SAME_SHARE = 0.99;
// Frames are kept as every third pixel of every third row.
constexpr int SAMPLE = 3;

double now()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

bool named(Display* display, Window window, const std::string& name)
{
    char* title = nullptr;
    bool same = XFetchName(display, window, &title) && title && name == title;
    if (title)
        XFree(title);
    return same;
}

struct Frame {
    double at = 0;
    std::size_t colours = 0;
    std::vector<std::uint32_t> pixels;
};

std::optional<Frame> grab(Display* display, Window window)
{
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return std::nullopt;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
        static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return std::nullopt;
    Frame frame;
    frame.at = now();
    std::unordered_set<std::uint32_t> colours;
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x) {
            auto pixel = static_cast<std::uint32_t>(XGetPixel(image, x, y));
            if (y % SAMPLE == 0 && x % SAMPLE == 0)
                frame.pixels.push_back(pixel);
            if (colours.size() <= CONTENT_COLOURS)
                colours.insert(pixel);
        }
    frame.colours = colours.size();
    XDestroyImage(image);
    return frame;
}

double same_share(const Frame& a, const Frame& b)
{
    if (a.pixels.size() != b.pixels.size() || a.pixels.empty())
        return 0;
    std::size_t same = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        same += a.pixels[i] == b.pixels[i];
    return static_cast<double>(same) / static_cast<double>(a.pixels.size());
}

// Waits for an event up to `seconds`; false when none came.
// A window that goes away between the event and the grab is not an error here.
int ignore_errors(Display*, XErrorEvent*)
{
    return 0;
}

bool wait_event(Display* display, double seconds)
{
    if (XPending(display))
        return true;
    pollfd fd { ConnectionNumber(display), POLLIN, 0 };
    return poll(&fd, 1, static_cast<int>(seconds * 1000)) > 0 && XPending(display);
}

} // namespace

int main(int argc, char** argv)
{
    bool damage_only = false;
    double settle = 3.0;
    std::string name;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--damage")
            damage_only = true;
        else if (arg == "--settle" && i + 1 < argc)
            settle = std::strtod(argv[++i], nullptr);
        else
            name = argv[i];
    }
    if (name.empty()) {
        std::fprintf(stderr, "usage: x_frames [--damage] [--settle S] NAME\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    int damage_event = 0, damage_error = 0;
    if (!display || !XDamageQueryExtension(display, &damage_event, &damage_error)) {
        std::fprintf(stderr, "x_frames: no display with the DAMAGE extension\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors);
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);

    Window watched = 0;
    Damage damage = 0;
    std::vector<Frame> frames;
    // The time of the first frame with content; negative before it.
    double content_at = -1;
    bool settled_reported = true;
    for (;;) {
        double timeout = 1.0;
        if (!settled_reported && content_at >= 0)
            timeout = std::max(0.0, content_at + settle - now());
        if (!wait_event(display, timeout)) {
            if (!settled_reported && content_at >= 0 && now() >= content_at + settle) {
                // The look the window settled on, and the first frame that had it.
                if (auto last = grab(display, watched)) {
                    for (auto& frame : frames)
                        if (same_share(frame, *last) >= SAME_SHARE) {
                            std::printf("settled %.6f\n", frame.at);
                            break;
                        }
                }
                std::fflush(stdout);
                settled_reported = true;
                frames.clear();
            }
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.event == root && named(display, event.xmap.window, name)) {
            if (watched != event.xmap.window) {
                watched = event.xmap.window;
                damage = XDamageCreate(display, watched,
                    damage_only ? XDamageReportRawRectangles : XDamageReportNonEmpty);
            }
            std::printf("map %.6f\n", now());
            std::fflush(stdout);
            frames.clear();
            content_at = -1;
            settled_reported = damage_only;
            continue;
        }
        if (event.type != damage_event + XDamageNotify)
            continue;
        auto* notify = reinterpret_cast<XDamageNotifyEvent*>(&event);
        if (notify->drawable != watched)
            continue;
        if (damage_only) {
            std::printf("damage %.6f %d\n", now(), notify->area.width * notify->area.height);
            std::fflush(stdout);
            continue;
        }
        XDamageSubtract(display, damage, None, None);
        if (settled_reported && content_at >= 0)
            continue;
        auto frame = grab(display, watched);
        if (!frame)
            continue;
        if (content_at < 0 && frame->colours > CONTENT_COLOURS) {
            content_at = frame->at;
            std::printf("content %.6f\n", frame->at);
            std::fflush(stdout);
        }
        if (content_at >= 0)
            frames.push_back(std::move(*frame));
    }
}
