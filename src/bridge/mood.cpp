// mood.*: the Mood page's player.
#include "bridge/bridge.h"

#include "libs/input_manager.h"
#include "state/ambiance.h"

namespace bridge::mood {

namespace {

namespace ambiance = state::ambiance;

Value sound_value(const ambiance::MoodSound& sound)
{
    auto value = Value::object();
    value.set("id", sound.id);
    value.set("name", sound.name);
    value.set("description", sound.description);
    value.set("icon", sound.icon);
    value.set("is_custom", sound.is_custom);
    return value;
}

// The record as the page shows it; the sound files stay here.
utils::Result<Value> state_reply()
{
    auto state = ambiance::snapshot();
    if (!state)
        return utils::Error("The mood player is not ready.");
    auto sounds = Value::array();
    for (const auto& sound : state->sounds)
        sounds.push(sound_value(sound));
    auto active = Value::object();
    for (const auto& [id, volume] : state->active)
        active.set(id, Value::from_f32(volume));
    auto result = Value::object();
    result.set("sounds", std::move(sounds));
    result.set("active", std::move(active));
    result.set("global_volume", Value::from_f32(state->global_volume));
    result.set("is_muted", state->is_muted);
    result.set("is_playing", state->is_playing);
    result.set("muted_by_sound", state->muted_by_sound);
    return result;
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

utils::Result<Value> save(WindowedApp&, const Value&)
{
    ambiance::save_to_config();
    return Value();
}

} // namespace bridge::mood
