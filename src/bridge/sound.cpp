// sound.*: the volume rows and the sound switches of the Home page.
#include "bridge/bridge.h"

#include "libs/audio/audio_context.h"
#include "libs/input/input_manager.h"
#include "utils/log.h"

namespace bridge::sound {

namespace {

using libs::audio::AudioContext;

} // namespace

// A slider move: heard at once, saved only by save_volume.
utils::Result<Value> preview_volume(WindowedApp&, const KindVolumeParams& params)
{
    auto audio = AudioContext::create();
    if (params.kind == PackKind::Keyboard)
        audio.preview_keyboard_volume(params.volume);
    else
        audio.preview_mouse_volume(params.volume);
    return Value();
}

utils::Result<Value> save_volume(WindowedApp& app, const KindVolumeParams& params)
{
    auto audio = AudioContext::create();
    bool keyboard = params.kind == PackKind::Keyboard;
    if (keyboard ? audio.set_keyboard_volume(params.volume) : audio.set_mouse_volume(params.volume))
        utils::debug("✅ [config_utils] Config saved successfully");
    return config_reply(app);
}

utils::Result<Value> set_enabled(WindowedApp& app, const ValueParams& params)
{
    AudioContext::create().set_sound_enabled(params.value);
    libs::input::request_tray_update();
    return config_reply(app);
}

utils::Result<Value> set_kind_enabled(WindowedApp& app, const KindValueParams& params)
{
    auto audio = AudioContext::create();
    if (params.kind == PackKind::Keyboard)
        audio.set_keyboard_sound_enabled(params.value);
    else
        audio.set_mouse_sound_enabled(params.value);
    return config_reply(app);
}

} // namespace bridge::sound
