// config.*: the settings as they are.
#include "bridge/bridge.h"

#include "state/config.h"
#include "utils/text.h"

#include <fmt/format.h>

#include <cmath>

namespace bridge::config {

utils::Result<Value> get(WindowedApp& app, const NoParams&)
{
    return config_reply(app);
}

} // namespace bridge::config

namespace bridge {

Value config_reply(WindowedApp& app)
{
    // The revision is read before the copy, so the content is never older.
    auto revision = state::CONFIG_GENERATION.load();
    auto settings = state::current_config();
    app.pump().note_config_sent(revision, settings);
    return libs::shell::config_snapshot(revision, settings);
}

utils::Result<float> checked_volume(const Value& value, double max)
{
    double volume = value.as_double();
    if (!std::isfinite(volume))
        return utils::Error("The volume must be a finite number.");
    if (volume < 0.0 || volume > max)
        return utils::Error(fmt::format("The volume must be between 0 and {}.", max));
    return static_cast<float>(volume);
}

std::string quoted_input(std::string_view text)
{
    std::string kept = utils::truncate_chars(text, QUOTED_CHARS);
    bool cut = kept.size() < text.size();
    return "\"" + utils::strip_control_chars(kept) + (cut ? "…\"" : "\"");
}

} // namespace bridge
