// mood.*: the Mood page's player.
#include "bridge/bridge.h"

#include "libs/input/input_manager.h"
#include "libs/mood/ambiance_environment.h"
#include "libs/shell/file_tokens.h"
#include "libs/shell/state_pump.h"
#include "state/ambiance.h"
#include "state/mood_sounds.h"

namespace bridge::mood {

namespace {

// The record as the page shows it; the sound files stay here.
utils::Result<Value> state_reply()
{
    auto state = libs::mood::snapshot();
    if (!state)
        return utils::Error("The mood player is not ready.");
    return libs::shell::ambiance_value(*state);
}

} // namespace

utils::Result<Value> state(WindowedApp&, const NoParams&)
{
    libs::mood::init_state();
    return state_reply();
}

utils::Result<Value> toggle_playing(WindowedApp&, const NoParams&)
{
    libs::mood::toggle_playing();
    return state_reply();
}

utils::Result<Value> toggle_mute(WindowedApp&, const NoParams&)
{
    libs::mood::toggle_mood_mute();
    libs::input::request_tray_update();
    return state_reply();
}

utils::Result<Value> set_global_volume(WindowedApp&, const PercentParams& params)
{
    libs::mood::set_global_volume(params.percent);
    return state_reply();
}

utils::Result<Value> toggle_sound(WindowedApp&, const IdParams& params)
{
    const std::string& id = params.id;
    if (!libs::mood::toggle_sound(id)) {
        TRY(state_reply()); // not ready yet: says so
        return utils::Error("There is no mood sound " + quoted_input(id) + ".");
    }
    return state_reply();
}

utils::Result<Value> set_sound_volume(WindowedApp&, const SoundVolumeParams& params)
{
    libs::mood::set_sound_volume(params.id, params.volume);
    return state_reply();
}

// Only the user's sounds go; the record deletes their imported file itself.
utils::Result<Value> remove_sound(WindowedApp&, const IdParams& params)
{
    libs::mood::remove_custom_sound(params.id);
    return state_reply();
}

utils::Result<Value> save(WindowedApp&, const NoParams&)
{
    libs::mood::save_to_config();
    return Value();
}

// Copying and test-decoding the file run on a job thread; the sound joins the
// list on the interface thread.
void import_sound(WindowedApp& app, const TokenParams& params, Done done)
{
    auto path = libs::shell::find(libs::shell::Purpose::MoodSound, params.token);
    if (!path)
        return done(utils::Error("This sound file is no longer chosen. Pick it again."));
    answer_after_job<state::CustomMoodSound>(
        app, std::move(done), [path = *path] { return state::import_mood_sound(path); },
        [](utils::Result<state::CustomMoodSound> sound) -> utils::Result<Value> {
            if (sound.is_error())
                return sound.release_error();
            libs::mood::init_state();
            bool added = libs::mood::add_custom_sound(sound.value());
            auto out = Value::object();
            out.set("added", added);
            out.set("state", TRY(state_reply()));
            return out;
        },
        "Could not add the sound: {}");
}

} // namespace bridge::mood
