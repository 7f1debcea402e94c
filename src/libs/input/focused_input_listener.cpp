#include "libs/input/focused_input_listener.h"

#include "platform/key_state.h"
#include "utils/key_names.h"
#include "utils/log.h"

#include <thread>

namespace libs::input {

using namespace std::chrono;

std::optional<std::string_view> key_name(std::uint16_t evdev_code)
{
    return utils::key_name(evdev_code, utils::POLLER);
}

Poller::Poller(StringSender keyboard, FocusRef focus, KeyReader reader, Clock clock)
    : m_keyboard(std::move(keyboard))
    , m_focus(std::move(focus))
    , m_reader(std::move(reader))
    , m_clock(std::move(clock))
{
    m_last_diagnostic = m_clock();
}

milliseconds Poller::step()
{
    bool focused = m_focus && m_focus->get();
    auto now = m_clock();
    if (now - m_last_diagnostic >= seconds(5)) {
        utils::info("🔍 [XQueryKeymap] Focus state: {}, polling active: {}", focused ? "FOCUSED" : "UNFOCUSED",
            focused ? "true" : "false");
        m_last_diagnostic = now;
    }
    if (!focused) {
        m_previous.clear();
        return milliseconds(100);
    }
    auto current = m_reader();
    if (!current)
        return milliseconds(10); // keep the previous keys; try again
    for (std::uint16_t code : *current) {
        if (!m_previous.count(code)) {
            if (auto name = key_name(code))
                (void)m_keyboard.send(std::string(*name));
        }
    }
    for (std::uint16_t code : m_previous) {
        if (!current->count(code)) {
            if (auto name = key_name(code))
                (void)m_keyboard.send("UP:" + std::string(*name));
        }
    }
    m_previous = current.release_value();
    return milliseconds(10);
}

void run_focused_listener(StringSender keyboard, FocusRef focus)
{
    utils::info("🎮 Starting focused keyboard listener (XQueryKeymap)...");
    Poller poller(std::move(keyboard), std::move(focus), platform::held_keys, steady_clock::now);
    for (;;)
        std::this_thread::sleep_for(poller.step());
}

void start_focused_listener(StringSender keyboard, FocusRef focus)
{
    std::thread(run_focused_listener, std::move(keyboard), std::move(focus)).detach();
}

} // namespace libs::input
