#include "platform/key_state.h"

#include "utils/key_names.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

std::mutex g_mutex;
Display* g_display = nullptr; // opened on first use, kept for the process

} // namespace

utils::Result<std::set<std::uint16_t>> held_keys()
{
    std::lock_guard lock(g_mutex);
    if (!g_display) {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name)
            return utils::Error("no X display (DISPLAY is not set)");
        g_display = XOpenDisplay(nullptr);
        if (!g_display)
            return utils::Error("cannot open X display");
    }
    char keys[32] = {};
    XQueryKeymap(g_display, keys);
    std::set<std::uint16_t> held;
    for (unsigned keycode = utils::X11_KEYCODE_OFFSET; keycode < 256; ++keycode) {
        if ((keys[keycode / 8] >> (keycode % 8)) & 1)
            held.insert(static_cast<std::uint16_t>(keycode - utils::X11_KEYCODE_OFFSET));
    }
    return held;
}

} // namespace platform
