#pragma once
// Helpers shared by the Linux input layer (device list and raw sources).

#include "platform/input_devices.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

// Xlib's Display, without Xlib's macros in every includer.
struct _XDisplay;

namespace platform {

// Keyboard when it has letter keys, Mouse when it has a left button and
// relative axes, else Other. The fd must be open on an evdev node.
Kind classify_evdev(int fd);

// The "Device Node" property of an XInput device: its evdev path, when the
// X server has one (XTest and virtual devices have none).
std::optional<std::string> device_node_property(_XDisplay* display, int device);

// Adds a scroll valuator's delta to its running sum and takes out every whole
// increment: the notches scrolled, positive down (a negative increment turns
// the direction round). A remainder waits for the next delta.
int scroll_notches(double& sum, double delta, double increment);

// The X server's event times (milliseconds, 32 bits, wrapping) on the steady
// clock: the first event is placed at `now`, every later one that many
// milliseconds after the one before (never earlier). Events that reach us in
// a burst thus keep the spacing they had at the server.
class ServerClock {
public:
    std::chrono::steady_clock::time_point at(std::uint32_t server_ms, std::chrono::steady_clock::time_point now)
    {
        if (!m_started) {
            m_started = true;
            m_mapped = now;
        } else {
            auto step = static_cast<std::int32_t>(server_ms - m_server_ms);
            if (step > 0)
                m_mapped += std::chrono::milliseconds(step);
        }
        m_server_ms = server_ms;
        return m_mapped;
    }

private:
    bool m_started = false;
    std::uint32_t m_server_ms = 0;
    std::chrono::steady_clock::time_point m_mapped;
};

// Source handles of X input devices. The server gives a new device the number
// of one removed before; a removed number gets a new handle, so the worker's
// per-handle identifier cache never names a new device by an old one's path.
class DeviceHandles {
public:
    std::uint64_t handle(int device) const
    {
        auto found = m_generations.find(device);
        std::uint64_t generation = found == m_generations.end() ? 0 : found->second;
        return generation << 32 | static_cast<std::uint32_t>(device);
    }
    void removed(int device) { ++m_generations[device]; }
    static int device_of(std::uint64_t handle) { return static_cast<int>(handle & 0xFFFFFFFFu); }

private:
    std::map<int, std::uint32_t> m_generations;
};

} // namespace platform
