// The input worker's output: any bytes, split into lines as the host reads
// them. Only key-table and mouse names reach the engine, each release
// follows a press of the same name, and Ctrl+Alt+M is the only control.

#include "fuzz_support.h"
#include "libs/input/engine_channels.h"
#include "libs/input/input_worker_host.h"
#include "utils/key_names.h"

#include <map>

using namespace libs::input;

namespace {

// Presses minus releases, per name, must never go below zero.
void check_sent(const std::vector<std::string>& sent, bool keyboard, std::map<std::string, int>& held)
{
    for (const std::string& message : sent) {
        bool const release = message.starts_with("UP:");
        std::string const name = release ? message.substr(3) : message;
        fuzz::check(keyboard ? utils::is_key_name(name) : utils::is_mouse_name(name),
            "only key-table names reach the engine");
        if (release)
            fuzz::check(--held[name] >= 0, "a release follows a press of the same name");
        else if (!name.starts_with("MouseWheel"))
            held[name] = 1; // a repeated press is released once
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    InputSettings settings;
    settings.play_on_screen_keyboard = data[0] & 1;
    if (data[0] & 2)
        settings.enabled_keyboards = { "kbd1" };
    if (data[0] & 4)
        settings.enabled_mice = { "mouse1" };
    set_settings_source([settings] { return settings; });
    refresh_settings();

    test::EngineChannels channels;
    std::map<std::string, int> held_keys, held_buttons;
    {
        LineFilter filter(channels.senders);
        std::string_view rest = fuzz::text_of(data + 1, size - 1);
        while (!rest.empty()) {
            std::size_t end = rest.find('\n');
            fuzz::check(filter.handle_line(rest.substr(0, end)), "open channels keep the filter going");
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            check_sent(test::drain(channels.keyboard), true, held_keys);
            check_sent(test::drain(channels.mouse), false, held_buttons);
        }
        filter.release_held();
        check_sent(test::drain(channels.keyboard), true, held_keys);
        check_sent(test::drain(channels.mouse), false, held_buttons);
    }
    for (auto const& [name, count] : held_keys)
        fuzz::check(count == 0, "a dead worker's held keys are released");
    for (auto const& [name, count] : held_buttons)
        fuzz::check(count == 0, "a dead worker's held buttons are released");
    for (auto const& message : test::drain(channels.control))
        fuzz::check(message == "TOGGLE_SOUND", "the only control is the mute toggle");
    return 0;
}
