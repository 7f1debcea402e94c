#pragma once
// The input worker's listener and its line protocol. The worker reads raw
// keyboard and mouse input from the whole desktop and writes one line per
// event to standard output:
//   K|M <TAB> device id or "-" <TAB> key or button name <TAB> down|up <LF>
// It knows nothing of settings or the mute shortcut (the host filters).
//
// The listener state belongs to the one thread that runs the source.

#include "platform/raw_input.h"
#include "utils/result.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace libs::input {

struct WorkerEvent {
    std::optional<std::string> device_id; // absent: no device, written "-"
    std::string_view key;                 // always a name of the key-name table
    std::uint8_t kind = 0;                // 0 keyboard, 1 mouse
    bool is_down = false;                 // also set for every wheel step
};

using EventSink = std::function<void(const WorkerEvent&)>;

// The line of one event, LF included.
std::string format_event_line(const WorkerEvent& event);

// Names raw events, drops key repeats and releases of keys it never saw go
// down, and caches one device identifier per device handle.
class RawListenerState {
public:
    using DevicePath = std::function<std::optional<std::string>(std::uint64_t)>;

    RawListenerState(EventSink sink, DevicePath device_path);

    void handle(const platform::RawEvent& event);

    // The cached identifier of a device handle (looked up on first use).
    std::optional<std::string> device_id_for_handle(std::uint64_t handle);

private:
    void key(const platform::RawEvent& event);
    void button(const platform::RawEvent& event);
    void emit(std::uint64_t handle, std::string_view name, std::uint8_t kind, bool is_down);

    EventSink m_sink;
    DevicePath m_device_path;
    std::set<std::string_view> m_pressed_keys;
    std::set<std::string_view> m_pressed_buttons;
    std::map<std::uint64_t, std::optional<std::string>> m_device_ids;
};

// The name of an evdev button code, or nothing ("Mouse4"/"Mouse5" for the
// side buttons).
std::optional<std::string_view> evdev_button_name(std::uint16_t code);

// A Wayland session (XDG_SESSION_TYPE "wayland" or WAYLAND_DISPLAY set): only
// the evdev nodes hear the whole desktop there.
bool on_wayland_session();

// Picks the source: XInput2 on an X11 session, else the evdev nodes.
utils::Result<std::unique_ptr<platform::Source>> open_source();

// Runs a source until it stops; writes the registration line to standard
// error once it listens.
utils::Result<void> run_raw_input_listener(platform::Source& source, const EventSink& sink);

} // namespace libs::input
