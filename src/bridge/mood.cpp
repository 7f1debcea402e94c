// mood.*: the Mood page's player.
#include "bridge/bridge.h"

#include "libs/input_manager.h"
#include "libs/shell/state_pump.h"
#include "state/ambiance.h"

namespace bridge::mood {

namespace {

namespace ambiance = state::ambiance;

// The record as the page shows it; the sound files stay here.
utils::Result<Value> state_reply()
{
    auto state = ambiance::snapshot();
    if (!state)
        return utils::Error("The mood player is not ready.");
    return libs::shell::state_pump::ambiance_value(*state);
}

} // namespace

utils::Result<Value> state(WindowedApp&, const Value&)
{
    ambiance::init_state();
    return state_reply();
}

utils::Result<Value> toggle_playing(WindowedApp&, const Value&)
{
    ambiance::toggle_playing();
    return state_reply();
}

utils::Result<Value> toggle_mute(WindowedApp&, const Value&)
{
    ambiance::toggle_mood_mute();
    libs::input_manager::request_tray_update();
    return state_reply();
}

utils::Result<Value> set_global_volume(WindowedApp&, const Value& params)
{
    float percent = TRY(checked_volume(*params.find("percent"), 100.0));
    ambiance::set_global_volume(percent);
    return state_reply();
}

utils::Result<Value> toggle_sound(WindowedApp&, const Value& params)
{
    ambiance::toggle_sound(params.find("id")->as_string());
    return state_reply();
}

utils::Result<Value> set_sound_volume(WindowedApp&, const Value& params)
{
    float volume = TRY(checked_volume(*params.find("volume"), 1.0));
    ambiance::set_sound_volume(params.find("id")->as_string(), volume);
    return state_reply();
}

// Only the user's sounds go; the record deletes their imported file itself.
utils::Result<Value> remove_sound(WindowedApp&, const Value& params)
{
    ambiance::remove_custom_sound(params.find("id")->as_string());
    return state_reply();
}

utils::Result<Value> save(WindowedApp&, const Value&)
{
    ambiance::save_to_config();
    return Value();
}

} // namespace bridge::mood
