// settings.*: the on/off rows of the Settings page and its Reset to
// Defaults; their follow-ups run in libs/shell/settings_switches.h.
#include "bridge/bridge.h"

#include "libs/shell/settings_switches.h"

namespace bridge::settings {

utils::Result<Value> set_switch(WindowedApp& app, const SwitchParams& params)
{
    libs::shell::set_switch(params.key, params.value);
    return config_reply(app);
}

utils::Result<Value> reset_defaults(WindowedApp& app, const NoParams&)
{
    libs::shell::reset_to_defaults();
    // The saved themes the look save changed, before the settings.
    app.pump().pass();
    return config_reply(app);
}

} // namespace bridge::settings
