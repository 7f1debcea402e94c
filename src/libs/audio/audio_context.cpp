#include "libs/audio/audio_context.h"

#include "libs/audio/device_manager.h"
#include "state/app.h"
#include "state/config.h"
#include "utils/log.h"

#include <algorithm>

#include <mutex>

namespace libs::audio {

namespace {

// Every setter's order: the setting first, then the engine.
template<typename Command, typename T>
bool save_then_send(const std::function<bool(T)>& save, const libs::audio::engine::CommandSender& sender, T value)
{
    bool const saved = save(value);
    sender.send(Command { value });
    return saved;
}

} // namespace

AudioContext AudioContext::create()
{
    SettingsPort port;
    port.flip_enable_sound = [] { return state::flip_sound(); };
    port.save_volume = state::set_volume;
    port.save_mouse_volume = state::set_mouse_volume;
    port.save_enable_sound = state::set_enable_sound;
    port.save_enable_keyboard_sound = state::set_enable_keyboard_sound;
    port.save_enable_mouse_sound = state::set_enable_mouse_sound;
    auto sender = libs::audio::engine::audio_engine_sender();
    return AudioContext(std::move(sender), std::move(port));
}

AudioContext::AudioContext(libs::audio::engine::CommandSender sender, SettingsPort settings)
    : m_sender(std::move(sender))
    , m_settings(std::move(settings))
{
}

bool AudioContext::set_keyboard_volume(float volume) const
{
    return save_then_send<libs::audio::engine::SetKeyboardVolume>(m_settings.save_volume, m_sender, volume);
}

bool AudioContext::set_mouse_volume(float volume) const
{
    return save_then_send<libs::audio::engine::SetMouseVolume>(m_settings.save_mouse_volume, m_sender, volume);
}

void AudioContext::preview_keyboard_volume(float volume) const
{
    m_sender.send(libs::audio::engine::SetKeyboardVolume { volume });
}

void AudioContext::preview_mouse_volume(float volume) const
{
    m_sender.send(libs::audio::engine::SetMouseVolume { volume });
}

bool AudioContext::set_sound_enabled(bool enabled) const
{
    return save_then_send<libs::audio::engine::SetSoundEnabled>(m_settings.save_enable_sound, m_sender, enabled);
}

bool AudioContext::toggle_sound_enabled() const
{
    // One change of the settings: a flip by another thread in between is
    // turned over, not overwritten.
    bool const enabled = m_settings.flip_enable_sound();
    m_sender.send(libs::audio::engine::SetSoundEnabled { enabled });
    return enabled;
}

bool AudioContext::set_keyboard_sound_enabled(bool enabled) const
{
    return save_then_send<libs::audio::engine::SetKeyboardSoundEnabled>(m_settings.save_enable_keyboard_sound, m_sender,
        enabled);
}

bool AudioContext::set_mouse_sound_enabled(bool enabled) const
{
    return save_then_send<libs::audio::engine::SetMouseSoundEnabled>(m_settings.save_enable_mouse_sound, m_sender,
        enabled);
}

namespace {

struct Follower {
    std::mutex mutex;
    std::function<void(const std::optional<std::string>&)> follow;
};

Follower& device_follower()
{
    static Follower follower;
    return follower;
}

} // namespace

void set_device_follower(std::function<void(const std::optional<std::string>& device)> follower)
{
    std::lock_guard lock(device_follower().mutex);
    device_follower().follow = std::move(follower);
}

bool select_output_device(const std::optional<std::string>& id)
{
    // The system default is stored as no device, never as "default".
    std::optional<std::string> device;
    if (id && *id != "default")
        device = *id;
    if (device && device != state::current_config().selected_audio_device
        && !DeviceCache::global().has_output_device(*device))
        return false;
    state::update_config([&](state::AppConfig& config) { config.selected_audio_device = device; });
    if (auto sender = libs::audio::engine::try_audio_engine_sender())
        sender->send(libs::audio::engine::SwitchDevice { device });
    std::function<void(const std::optional<std::string>&)> follow;
    {
        std::lock_guard lock(device_follower().mutex);
        follow = device_follower().follow;
    }
    if (follow)
        follow(device);
    return true;
}

bool select_soundpack(state::soundpack_library::SoundpackType kind, const std::string& id)
{
    namespace engine = libs::audio::engine;
    bool keyboard = kind == state::soundpack_library::SoundpackType::Keyboard;
    // Only a pack the list shows, of the row's kind, is taken.
    auto snapshot = state::snapshot_soundpacks();
    const auto& packs = snapshot.soundpack_cache->soundpacks;
    auto found = packs.find(id);
    if (found == packs.end() || found->second.soundpack_type != kind)
        return false;

    if (state::update_config([&](state::AppConfig& config) {
            if (std::find(config.soundpacks_seen.begin(), config.soundpacks_seen.end(), id)
                == config.soundpacks_seen.end())
                config.soundpacks_seen.push_back(id);
            (keyboard ? config.keyboard_soundpack : config.mouse_soundpack) = id;
        }))
        utils::debug("✅ [config_utils] Config saved successfully");
    if (auto sender = engine::try_audio_engine_sender()) {
        if (keyboard)
            (void)engine::request_keyboard_soundpack_load(*sender, id, true);
        else
            (void)engine::request_mouse_soundpack_load(*sender, id, true);
    }
    return true;
}

} // namespace libs::audio
