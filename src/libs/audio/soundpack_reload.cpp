// The pack library's reload request, carried out as engine load commands.

#include "libs/audio/soundpack_reload.h"

#include "state/config.h"
#include "utils/log.h"

namespace libs::audio {

void reload_soundpacks(const std::string& keyboard_pack, const std::string& mouse_pack,
    const libs::audio::engine::CommandSender& sender)
{
    if (!keyboard_pack.empty()) {
        (void)libs::audio::engine::request_keyboard_soundpack_load(sender, keyboard_pack, false);
        utils::debug("✅ Keyboard soundpack '{}' reloaded successfully", keyboard_pack);
    }
    if (!mouse_pack.empty()) {
        (void)libs::audio::engine::request_mouse_soundpack_load(sender, mouse_pack, false);
        utils::debug("✅ Mouse soundpack '{}' reloaded successfully", mouse_pack);
    }
}

void reload_current_soundpacks(const libs::audio::engine::CommandSender& sender)
{
    auto config = state::current_config();
    reload_soundpacks(config.keyboard_soundpack, config.mouse_soundpack, sender);
}

} // namespace libs::audio
