// sound.*: the volume rows and the sound switches of the Home page.
#include "bridge/bridge.h"

#include "libs/audio/audio_context.h"
#include "libs/input_manager.h"
#include "utils/log.h"

namespace bridge::sound {

namespace {

using libs::audio::audio_context::AudioContext;

utils::Result<bool> keyboard_kind(const Value& params)
{
    const auto& kind = params.find("kind")->as_string();
    if (kind != "keyboard" && kind != "mouse")
        return utils::Error("There is no sound kind \"" + kind + "\".");
    return kind == "keyboard";
}

} // namespace

// A slider move: heard at once, saved only by save_volume.
utils::Result<Value> preview_volume(WindowedApp&, const Value& params)
{
    bool keyboard = TRY(keyboard_kind(params));
    float volume = TRY(checked_volume(*params.find("volume"), 2.0));
    auto audio = AudioContext::create();
    if (keyboard)
        audio.preview_keyboard_volume(volume);
    else
        audio.preview_mouse_volume(volume);
    return Value();
}

utils::Result<Value> save_volume(WindowedApp& app, const Value& params)
{
    bool keyboard = TRY(keyboard_kind(params));
    float volume = TRY(checked_volume(*params.find("volume"), 2.0));
    auto audio = AudioContext::create();
    if (keyboard ? audio.set_keyboard_volume(volume) : audio.set_mouse_volume(volume))
        utils::log::debug("✅ [config_utils] Config saved successfully");
    return config_reply(app);
}

utils::Result<Value> set_enabled(WindowedApp& app, const Value& params)
{
    AudioContext::create().set_sound_enabled(params.find("value")->as_bool());
    libs::input_manager::request_tray_update();
    return config_reply(app);
}

utils::Result<Value> set_kind_enabled(WindowedApp& app, const Value& params)
{
    bool keyboard = TRY(keyboard_kind(params));
    bool value = params.find("value")->as_bool();
    auto audio = AudioContext::create();
    if (keyboard)
        audio.set_keyboard_sound_enabled(value);
    else
        audio.set_mouse_sound_enabled(value);
    return config_reply(app);
}

} // namespace bridge::sound
