#include "libs/input_listener.h"

#include "utils/log.h"

#include <thread>

namespace libs::input_listener {

namespace hook = platform::global_hook;
using namespace std::chrono;

ListenerState::ListenerState(input_worker_host::Channels channels, input_manager::FocusRef focus, Clock clock)
    : m_channels(std::move(channels))
    , m_focus(std::move(focus))
    , m_clock(std::move(clock))
{
    m_last_key = m_last_button = m_clock();
}

std::optional<std::string> button_name(const hook::MouseButton& button)
{
    switch (button.kind) {
    case hook::MouseButton::Kind::Left:
        return "MouseLeft";
    case hook::MouseButton::Kind::Right:
        return "MouseRight";
    case hook::MouseButton::Kind::Middle:
        return "MouseMiddle";
    case hook::MouseButton::Kind::Extra:
        if (button.number >= 4 && button.number <= 8)
            return "Mouse" + std::to_string(button.number);
        return std::nullopt;
    }
    return std::nullopt;
}

std::string log_hotkey()
{
    return "🔥 Hotkey detected: Ctrl+Alt+M - Toggling global sound";
}

void ListenerState::on_event(const hook::InputEvent& event)
{
    // The timing filters measure between the inputs themselves, also when
    // the layer hands several over at once.
    auto when = [&] { return event.time == steady_clock::time_point {} ? m_clock() : event.time; };
    switch (event.type) {
    case hook::InputEvent::Type::KeyDown:
    case hook::InputEvent::Type::KeyUp: {
        auto name = event.key.name();
        if (!name)
            return;
        if (event.type == hook::InputEvent::Type::KeyDown)
            key_press(std::string(*name), when());
        else
            key_release(std::string(*name));
        return;
    }
    case hook::InputEvent::Type::ButtonDown:
    case hook::InputEvent::Type::ButtonUp: {
        auto name = button_name(event.button);
        if (!name)
            return;
        if (event.type == hook::InputEvent::Type::ButtonDown)
            button_press(*name, when());
        else
            button_release(*name);
        return;
    }
    case hook::InputEvent::Type::Move:
    case hook::InputEvent::Type::Wheel:
        return;
    }
}

void ListenerState::key_press(const std::string& name, steady_clock::time_point now)
{
    if (name == "KeyM" && m_control && m_alt) {
        utils::log::info("{}", log_hotkey());
        (void)m_channels.control.send("TOGGLE_SOUND");
        return;
    }
    if (name == "AltLeft" || name == "AltRight")
        m_alt = true;
    else if (name == "ControlLeft" || name == "ControlRight")
        m_control = true;
    if (focused())
        return;
    if (!m_pressed_keys.insert(name).second)
        return; // auto-repeat
    auto elapsed = std::max(nanoseconds(0), duration_cast<nanoseconds>(now - m_last_key));
    if (name == "Backspace" && elapsed < milliseconds(10))
        return;
    if (elapsed <= milliseconds(1))
        return;
    m_last_key = now;
    (void)m_channels.keyboard.send(name);
}

void ListenerState::key_release(const std::string& name)
{
    if (name == "AltLeft" || name == "AltRight")
        m_alt = false;
    else if (name == "ControlLeft" || name == "ControlRight")
        m_control = false;
    if (focused())
        return;
    m_pressed_keys.erase(name);
    (void)m_channels.keyboard.send("UP:" + name);
}

void ListenerState::button_press(const std::string& name, steady_clock::time_point now)
{
    if (!m_pressed_buttons.insert(name).second)
        return;
    auto elapsed = std::max(nanoseconds(0), duration_cast<nanoseconds>(now - m_last_button));
    if (elapsed <= milliseconds(1))
        return;
    if (elapsed < milliseconds(60))
        utils::log::info("⚡ RAPID MOUSE EVENT detected: '{}' fired {}ms after previous mouse event", name,
            duration_cast<milliseconds>(elapsed).count());
    m_last_button = now;
    (void)m_channels.mouse.send(name);
}

void ListenerState::button_release(const std::string& name)
{
    m_pressed_buttons.erase(name);
    (void)m_channels.mouse.send("UP:" + name);
}

void run_unified_listener(input_worker_host::Channels channels, input_manager::FocusRef focus)
{
    utils::log::info("🎮 Unified input listener thread started");
    ListenerState state(std::move(channels), std::move(focus));
    utils::log::info("🎮 Starting keyhook::listen() - listening to keyboard/mouse events");
    auto failure = hook::listen([&state](hook::InputEvent event) { state.on_event(event); });
    if (failure)
        utils::log::warn("❌ Unified input listener error: {}", failure->text());
}

void start_unified_listener(input_worker_host::StringSender keyboard, input_worker_host::StringSender mouse,
    input_worker_host::StringSender control, input_manager::FocusRef focus)
{
    utils::log::info("🎮 Starting unified input listener (keyboard + mouse + hotkeys)...");
    input_worker_host::Channels channels { std::move(keyboard), std::move(mouse), std::move(control) };
    std::thread([channels = std::move(channels), focus = std::move(focus)]() mutable {
        run_unified_listener(std::move(channels), std::move(focus));
    }).detach();
}

} // namespace libs::input_listener
