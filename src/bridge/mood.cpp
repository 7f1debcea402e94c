// mood.*: the Mood page's player.
#include "bridge/bridge.h"

#include "libs/input_manager.h"
#include "libs/mood/ambiance_environment.h"
#include "libs/shell/file_tokens.h"
#include "libs/shell/state_pump.h"
#include "state/ambiance.h"
#include "state/mood_sounds.h"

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

utils::Result<Value> state(WindowedApp&, const NoParams&)
{
    ambiance::init_state();
    return state_reply();
}

utils::Result<Value> toggle_playing(WindowedApp&, const NoParams&)
{
    ambiance::toggle_playing();
    return state_reply();
}

utils::Result<Value> toggle_mute(WindowedApp&, const NoParams&)
{
    ambiance::toggle_mood_mute();
    libs::input_manager::request_tray_update();
    return state_reply();
}

utils::Result<Value> set_global_volume(WindowedApp&, const PercentParams& params)
{
    ambiance::set_global_volume(params.percent);
    return state_reply();
}

utils::Result<Value> toggle_sound(WindowedApp&, const IdParams& params)
{
    const std::string& id = params.id;
    if (!ambiance::toggle_sound(id)) {
        TRY(state_reply()); // not ready yet: says so
        return utils::Error("There is no mood sound " + quoted_input(id) + ".");
    }
    return state_reply();
}

utils::Result<Value> set_sound_volume(WindowedApp&, const SoundVolumeParams& params)
{
    ambiance::set_sound_volume(params.id, params.volume);
    return state_reply();
}

// Only the user's sounds go; the record deletes their imported file itself.
utils::Result<Value> remove_sound(WindowedApp&, const IdParams& params)
{
    ambiance::remove_custom_sound(params.id);
    return state_reply();
}

utils::Result<Value> save(WindowedApp&, const NoParams&)
{
    ambiance::save_to_config();
    return Value();
}

// Copying and test-decoding the file run on a job thread; the sound joins the
// list on the interface thread.
void import_sound(WindowedApp& app, const TokenParams& params, Done done)
{
    namespace tokens = libs::shell::file_tokens;
    auto path = tokens::find(tokens::Purpose::MoodSound, params.token);
    if (!path)
        return done(utils::Error("This sound file is no longer chosen. Pick it again."));
    answer_after_job<ambiance::CustomMoodSound>(app, std::move(done),
        [path = *path] { return utils::mood_sounds::import_mood_sound(path); },
        [](utils::Result<ambiance::CustomMoodSound> sound) -> utils::Result<Value> {
            if (sound.is_error())
                return sound.release_error();
            ambiance::init_state();
            bool added = ambiance::add_custom_sound(sound.value());
            auto out = Value::object();
            out.set("added", added);
            out.set("state", TRY(state_reply()));
            return out;
        },
        "Could not add the sound: {}");
}

} // namespace bridge::mood
