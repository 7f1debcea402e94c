// Prints the "ui.snapshot" result of default settings, for the bare window
// of bench/window.sh. Reads no store and prints nothing else.
#include "libs/shell/state_pump.h"
#include "state/theme_look.h"
#include "utils/version.h"

#include <cstdio>

int main()
{
    auto sources = libs::shell::program_sources({});
    sources.config_revision = [] { return std::uint64_t { 1 }; };
    sources.config = [] { return state::AppConfig {}; };
    sources.take_notices = [] { return std::vector<utils::Notice> {}; };
    sources.saved_themes = [] {
        auto empty = utils::json::Value::object();
        empty.set("state", "usable");
        empty.set("themes", utils::json::Value::array());
        empty.set("some_unreadable", false);
        return empty;
    };
    sources.themes_config = [] { return state::ThemesConfig {}.serialize(); };
    libs::shell::StatePump pump(std::move(sources), [](std::string_view, const utils::json::Value&) {});
    std::printf("%s\n", utils::json::to_pretty_string(pump.snapshot(utils::APP_VERSION)).c_str());
    return 0;
}
