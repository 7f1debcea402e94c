#include "libs/audio/audio_context.h"

#include "state/config.h"

#include <mutex>
#include <optional>

namespace libs::audio::audio_context {

namespace {

std::mutex g_cache_mutex;
std::optional<bool> g_sound_enabled; // created once, by the first handle

} // namespace

AudioContext AudioContext::create()
{
    SettingsPort port;
    port.enable_sound = [] { return state::config::current_config().enable_sound; };
    port.save_volume = [](float v) { state::config::set_volume(v); };
    port.save_mouse_volume = [](float v) { state::config::set_mouse_volume(v); };
    port.save_enable_sound = [](bool on) { state::config::set_enable_sound(on); };
    port.save_enable_keyboard_sound = [](bool on) { state::config::set_enable_keyboard_sound(on); };
    port.save_enable_mouse_sound = [](bool on) { state::config::set_enable_mouse_sound(on); };
    auto sender = engine::audio_engine_sender();
    return AudioContext(std::move(sender), std::move(port));
}

AudioContext::AudioContext(engine::CommandSender sender, SettingsPort settings)
    : m_sender(std::move(sender))
    , m_settings(std::move(settings))
{
    bool const enabled = m_settings.enable_sound();
    std::lock_guard lock(g_cache_mutex);
    if (!g_sound_enabled)
        g_sound_enabled = enabled;
}

void AudioContext::set_keyboard_volume(float volume) const
{
    m_settings.save_volume(volume);
    m_sender.send(engine::SetKeyboardVolume { volume });
}

void AudioContext::set_mouse_volume(float volume) const
{
    m_settings.save_mouse_volume(volume);
    m_sender.send(engine::SetMouseVolume { volume });
}

void AudioContext::preview_keyboard_volume(float volume) const
{
    m_sender.send(engine::SetKeyboardVolume { volume });
}

void AudioContext::preview_mouse_volume(float volume) const
{
    m_sender.send(engine::SetMouseVolume { volume });
}

void AudioContext::set_sound_enabled(bool enabled) const
{
    cache_sound_enabled(enabled);
    m_settings.save_enable_sound(enabled);
    m_sender.send(engine::SetSoundEnabled { enabled });
}

void AudioContext::set_keyboard_sound_enabled(bool enabled) const
{
    m_settings.save_enable_keyboard_sound(enabled);
    m_sender.send(engine::SetKeyboardSoundEnabled { enabled });
}

void AudioContext::set_mouse_sound_enabled(bool enabled) const
{
    m_settings.save_enable_mouse_sound(enabled);
    m_sender.send(engine::SetMouseSoundEnabled { enabled });
}

bool AudioContext::is_sound_enabled()
{
    std::lock_guard lock(g_cache_mutex);
    return g_sound_enabled.value_or(true);
}

void AudioContext::cache_sound_enabled(bool enabled)
{
    std::lock_guard lock(g_cache_mutex);
    if (g_sound_enabled)
        g_sound_enabled = enabled;
}

} // namespace libs::audio::audio_context
