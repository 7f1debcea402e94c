// The one command table and the push events.
#include "bridge/bridge.h"

#include <array>

namespace bridge {

namespace {

using T = FieldType;
constexpr std::array<Field, 0> NONE {};
constexpr std::array<Field, 2> SWITCH { { { "key", T::String }, { "value", T::Bool } } };
constexpr std::array<Field, 2> LOG_LINE { { { "level", T::String }, { "text", T::String } } };

const std::array<Command, 12> COMMANDS { {
    { "ui.snapshot", NONE, ui::snapshot },
    { "ui.mounted", NONE, ui::mounted },
    { "config.get", NONE, config::get },
    { "settings.setSwitch", SWITCH, settings::set_switch },
    { "log.write", LOG_LINE, log::write },
    { "window.startDrag", NONE, window::start_drag },
    { "window.minimize", NONE, window::minimize },
    { "window.hide", NONE, window::hide },
    { "window.close", NONE, window::close },
    { "app.info", NONE, app::info },
    { "app.openAppDirectory", NONE, app::open_app_directory },
    { "updates.install", NONE, updates::install },
} };

constexpr std::array<std::string_view, 8> EVENTS {
    "config", "savedThemes", "themesConfig", "notices", "keyState", "refresh", "update", "logGeneration",
};

} // namespace

std::span<const Command> command_table()
{
    return COMMANDS;
}

std::span<const std::string_view> push_events()
{
    return EVENTS;
}

} // namespace bridge
