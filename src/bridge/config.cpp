// config.*: the settings as they are.
#include "bridge/bridge.h"

#include "state/config.h"

namespace bridge::config {

utils::Result<Value> get(WindowedApp& app, const Value&)
{
    auto revision = state::config::CONFIG_GENERATION.load();
    auto settings = state::config::current_config();
    app.pump().note_config_sent(revision, settings);
    return libs::shell::state_pump::config_snapshot(revision, settings);
}

} // namespace bridge::config
