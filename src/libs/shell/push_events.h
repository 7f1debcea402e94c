#pragma once
// The events the back end pushes to the page. Every push site names its
// event by this enum; the wire carries its `push_name`. The order is the
// page's list (PUSH_EVENTS).

#include <array>
#include <cstddef>
#include <string_view>

namespace libs::shell {

enum class PushEvent {
    Config,
    SavedThemes,
    ThemesConfig,
    Notices,
    NoticesWithdrawn,
    KeyState,
    Refresh,
    Update,
    LogGeneration,
    PackLink,
    ThemeFile,
    ThemeLink,
    OutputDevices,
    Mood,
    ThemeDrag,
};

// In the order of PushEvent.
inline constexpr std::array<std::string_view, 15> PUSH_NAMES {
    "config",
    "savedThemes",
    "themesConfig",
    "notices",
    "noticesWithdrawn",
    "keyState",
    "refresh",
    "update",
    "logGeneration",
    "packLink",
    "themeFile",
    "themeLink",
    "outputDevices",
    "mood",
    "themeDrag",
};
static_assert(PUSH_NAMES.size() == std::size_t(PushEvent::ThemeDrag) + 1);

constexpr std::string_view push_name(PushEvent event)
{
    return PUSH_NAMES[std::size_t(event)];
}

} // namespace libs::shell
