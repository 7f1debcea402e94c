// sound.*: the volume rows and the sound switches of the Home page.
#include "bridge/bridge.h"

#include "libs/audio/engine/engine.h"
#include "libs/input_manager.h"
#include "state/config.h"
#include "utils/log.h"

namespace bridge::sound {

namespace {

namespace engine = libs::audio::engine;

utils::Result<bool> keyboard_kind(const Value& params)
{
    const auto& kind = params.find("kind")->as_string();
    if (kind != "keyboard" && kind != "mouse")
        return utils::Error("There is no sound kind \"" + kind + "\".");
    return kind == "keyboard";
}

void send(engine::AudioCommand command)
{
    if (auto sender = engine::try_audio_engine_sender())
        sender->send(std::move(command));
}

void send_volume(bool keyboard, float volume)
{
    if (keyboard)
        send(engine::SetKeyboardVolume { volume });
    else
        send(engine::SetMouseVolume { volume });
}

} // namespace

// A slider move: heard at once, saved only by save_volume.
utils::Result<Value> preview_volume(WindowedApp&, const Value& params)
{
    bool keyboard = TRY(keyboard_kind(params));
    float volume = TRY(checked_volume(*params.find("volume"), 2.0));
    send_volume(keyboard, volume);
    return Value();
}

utils::Result<Value> save_volume(WindowedApp& app, const Value& params)
{
    bool keyboard = TRY(keyboard_kind(params));
    float volume = TRY(checked_volume(*params.find("volume"), 2.0));
    if (keyboard ? state::config::set_volume(volume) : state::config::set_mouse_volume(volume))
        utils::log::debug("✅ [config_utils] Config saved successfully");
    send_volume(keyboard, volume);
    return config_reply(app);
}

utils::Result<Value> set_enabled(WindowedApp& app, const Value& params)
{
    bool value = params.find("value")->as_bool();
    send(engine::SetSoundEnabled { value });
    state::config::set_enable_sound(value);
    libs::input_manager::request_tray_update();
    return config_reply(app);
}

utils::Result<Value> set_kind_enabled(WindowedApp& app, const Value& params)
{
    bool keyboard = TRY(keyboard_kind(params));
    bool value = params.find("value")->as_bool();
    if (keyboard) {
        send(engine::SetKeyboardSoundEnabled { value });
        state::config::set_enable_keyboard_sound(value);
    } else {
        send(engine::SetMouseSoundEnabled { value });
        state::config::set_enable_mouse_sound(value);
    }
    return config_reply(app);
}

} // namespace bridge::sound
