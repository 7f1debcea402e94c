#include "libs/rawinput_listener.h"

#include "libs/input_device_manager.h"
#include "platform/file.h"
#include "utils/key_names.h"

#include <fmt/format.h>

#include <cstdlib>

namespace libs::rawinput_listener {

namespace raw = platform::raw_input;

std::string format_event_line(const WorkerEvent& event)
{
    std::string line;
    line.reserve(64);
    line += event.kind == 0 ? "K" : "M";
    line += '\t';
    line += event.device_id ? std::string_view(*event.device_id) : std::string_view("-");
    line += '\t';
    line += event.key;
    line += '\t';
    line += event.is_down ? "down" : "up";
    line += '\n';
    return line;
}

std::optional<std::string_view> button_name(std::uint16_t code)
{
    switch (code) {
    case raw::BUTTON_LEFT:
        return "MouseLeft";
    case raw::BUTTON_RIGHT:
        return "MouseRight";
    case raw::BUTTON_MIDDLE:
        return "MouseMiddle";
    case raw::BUTTON_SIDE:
        return "Mouse4";
    case raw::BUTTON_EXTRA:
        return "Mouse5";
    default:
        return std::nullopt;
    }
}

ListenerState::ListenerState(EventSink sink, DevicePath device_path)
    : m_sink(std::move(sink))
    , m_device_path(std::move(device_path))
{
}

void ListenerState::handle(const raw::RawEvent& event)
{
    switch (event.type) {
    case raw::RawEvent::Type::Key:
        key(event);
        break;
    case raw::RawEvent::Type::Button:
        button(event);
        break;
    case raw::RawEvent::Type::Wheel:
        if (event.wheel != 0)
            emit(event.device, event.wheel > 0 ? "MouseWheelUp" : "MouseWheelDown", 1, true);
        break;
    }
}

void ListenerState::key(const raw::RawEvent& event)
{
    auto name = key_names::key_name(event.code, key_names::WORKER);
    if (!name)
        return;
    if (event.is_down) {
        if (m_pressed_keys.insert(*name).second)
            emit(event.device, *name, 0, true);
        return;
    }
    // A release of a key this worker never saw go down (held while it
    // started or across a restart) still sounds whole: press, then release.
    if (m_pressed_keys.erase(*name) == 0)
        emit(event.device, *name, 0, true);
    emit(event.device, *name, 0, false);
}

void ListenerState::button(const raw::RawEvent& event)
{
    auto name = button_name(event.code);
    if (!name)
        return;
    if (event.is_down) {
        if (m_pressed_buttons.insert(*name).second)
            emit(event.device, *name, 1, true);
        return;
    }
    m_pressed_buttons.erase(*name);
    emit(event.device, *name, 1, false);
}

void ListenerState::emit(std::uint64_t handle, std::string_view name, std::uint8_t kind, bool is_down)
{
    WorkerEvent event { device_id_for_handle(handle), name, kind, is_down };
    m_sink(event);
}

std::optional<std::string> ListenerState::device_id_for_handle(std::uint64_t handle)
{
    auto found = m_device_ids.find(handle);
    if (found != m_device_ids.end())
        return found->second;
    std::optional<std::string> id;
    auto result = input_device_manager::device_id(m_device_path ? m_device_path(handle) : std::nullopt);
    if (result)
        id = result.release_value();
    m_device_ids.emplace(handle, id);
    return id;
}

bool on_wayland_session()
{
    const char* session = std::getenv("XDG_SESSION_TYPE");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (session && std::string_view(session) == "wayland") || (wayland && *wayland);
}

utils::Result<std::unique_ptr<raw::Source>> open_source()
{
    if (!on_wayland_session()) {
        auto xi2 = raw::open_xinput2();
        if (xi2)
            return xi2;
        // Without a usable X display the evdev nodes are the only source.
        auto evdev = raw::open_evdev();
        if (evdev)
            return evdev;
        return utils::Error(fmt::format("{}; {}", xi2.error().message(), evdev.error().message()));
    }
    return raw::open_evdev();
}

utils::Result<void> run_raw_input_listener(raw::Source& source, const EventSink& sink)
{
    ListenerState state(sink, [&source](std::uint64_t handle) { return source.device_path(handle); });
    return source.run([&state](const raw::RawEvent& event) { state.handle(event); }, [] {
        static constexpr std::string_view line = "[worker] Raw Input registered, listening (focus-independent)\n";
        (void)platform::write_all(platform::STANDARD_ERROR, line);
    });
}

} // namespace libs::rawinput_listener
