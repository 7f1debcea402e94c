#include "libs/input/input_listener.h"

#include "utils/log.h"

#include <thread>

namespace libs::input {

using namespace std::chrono;

HookListenerState::HookListenerState(Channels channels, FocusRef focus, Clock clock)
    : m_channels(std::move(channels))
    , m_focus(std::move(focus))
    , m_clock(std::move(clock))
{
    m_last_key = m_last_button = m_clock();
}

std::optional<std::string> hook_button_name(const platform::MouseButton& button)
{
    switch (button.kind) {
    case platform::MouseButton::Kind::Left:
        return "MouseLeft";
    case platform::MouseButton::Kind::Right:
        return "MouseRight";
    case platform::MouseButton::Kind::Middle:
        return "MouseMiddle";
    case platform::MouseButton::Kind::Extra:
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

void HookListenerState::on_event(const platform::InputEvent& event)
{
    // The timing filters measure between the inputs themselves, also when
    // the layer hands several over at once.
    auto when = [&] { return event.time == steady_clock::time_point {} ? m_clock() : event.time; };
    switch (event.type) {
    case platform::InputEvent::Type::KeyDown:
    case platform::InputEvent::Type::KeyUp: {
        auto name = event.key.name();
        if (!name)
            return;
        if (event.type == platform::InputEvent::Type::KeyDown)
            key_press(std::string(*name), when());
        else
            key_release(std::string(*name));
        return;
    }
    case platform::InputEvent::Type::ButtonDown:
    case platform::InputEvent::Type::ButtonUp: {
        auto name = hook_button_name(event.button);
        if (!name)
            return;
        if (event.type == platform::InputEvent::Type::ButtonDown)
            button_press(*name, when());
        else
            button_release(*name);
        return;
    }
    case platform::InputEvent::Type::Move:
    case platform::InputEvent::Type::Wheel:
        return;
    }
}

void HookListenerState::key_press(const std::string& name, steady_clock::time_point now)
{
    if (name == "KeyM" && m_control && m_alt) {
        utils::info("{}", log_hotkey());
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

void HookListenerState::key_release(const std::string& name)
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

void HookListenerState::button_press(const std::string& name, steady_clock::time_point now)
{
    if (!m_pressed_buttons.insert(name).second)
        return;
    auto elapsed = std::max(nanoseconds(0), duration_cast<nanoseconds>(now - m_last_button));
    if (elapsed <= milliseconds(1))
        return;
    if (elapsed < milliseconds(60))
        utils::info("⚡ RAPID MOUSE EVENT detected: '{}' fired {}ms after previous mouse event", name,
            duration_cast<milliseconds>(elapsed).count());
    m_last_button = now;
    (void)m_channels.mouse.send(name);
}

void HookListenerState::button_release(const std::string& name)
{
    m_pressed_buttons.erase(name);
    (void)m_channels.mouse.send("UP:" + name);
}

void run_unified_listener(Channels channels, FocusRef focus)
{
    utils::info("🎮 Unified input listener thread started");
    HookListenerState state(std::move(channels), std::move(focus));
    utils::info("🎮 Starting keyhook::listen() - listening to keyboard/mouse events");
    auto failure = platform::listen([&state](platform::InputEvent event) { state.on_event(event); });
    if (failure)
        utils::warn("❌ Unified input listener error: {}", failure->text());
}

void start_unified_listener(StringSender keyboard, StringSender mouse, StringSender control, FocusRef focus)
{
    utils::info("🎮 Starting unified input listener (keyboard + mouse + hotkeys)...");
    Channels channels { std::move(keyboard), std::move(mouse), std::move(control) };
    std::thread([channels = std::move(channels), focus = std::move(focus)]() mutable {
        run_unified_listener(std::move(channels), std::move(focus));
    }).detach();
}

} // namespace libs::input
