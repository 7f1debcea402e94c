// Pins of the pack library.

#include "state/soundpack_library/soundpack_library.h"

#include "state/app.h"
#include "state/config.h"
#include "state/paths.h"
#include "utils/log.h"

#include <algorithm>

namespace state::soundpack_library {

namespace {

std::string_view kind_of(std::string_view id)
{
    return id.substr(0, id.find('/'));
}

bool holds_kind(const std::vector<std::string>& pins, std::string_view kind)
{
    return std::any_of(pins.begin(), pins.end(), [&](const std::string& pin) { return kind_of(pin) == kind; });
}

bool holds(const std::vector<std::string>& list, std::string_view id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

} // namespace

bool is_pack_pinned(const std::vector<std::string>& pins, const std::vector<std::string>& default_pins,
    std::string_view id)
{
    if (holds_kind(pins, kind_of(id)))
        return holds(pins, id);
    return holds(default_pins, id);
}

void seed_pins_for_kind(std::vector<std::string>& pins, const std::vector<std::string>& default_pins,
    std::string_view kind)
{
    for (const auto& pin : default_pins)
        if (kind_of(pin) == kind)
            pins.push_back(pin);
}

void toggle_pinned(std::vector<std::string>& pins, const std::vector<std::string>& default_pins, std::string_view id)
{
    if (!holds_kind(pins, kind_of(id)))
        seed_pins_for_kind(pins, default_pins, kind_of(id));
    if (auto it = std::find(pins.begin(), pins.end(), id); it != pins.end())
        pins.erase(it);
    else
        pins.emplace_back(id);
}

bool toggle_pin(const std::string& id)
{
    auto snapshot = snapshot_soundpacks();
    auto pinned = current_config().pinned_soundpacks;
    if (!snapshot.soundpack_cache->soundpacks.contains(id) && !holds(pinned, id))
        return false;
    const auto& default_pins = builtin_pack_dirs();
    update_config([&](AppConfig& config) { toggle_pinned(config.pinned_soundpacks, default_pins, id); });
    return true;
}

} // namespace state::soundpack_library
