#pragma once
// The tray icon's model: its menu, the muted look of its icon, the
// commands its events stand for and the double-click rule. The icon itself
// is the window host's (StatusNotifierItem with a dbusmenu menu). It never
// acts on a command: the window controller polls and carries them out.
// Interface thread, except the click clock (any thread).

#include "platform/window_host.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace libs::shell {

using platform::IconImage;
using platform::MenuItem;

enum class TrayCommand { Show, Exit, ToggleMute, ToggleMoodMute, OpenRepository, OpenCommunity, OpenWebsite };

// The ten entries, in display order, with the check marks set from the two
// settings.
std::vector<MenuItem> menu_items(bool sound_on, bool mood_muted);
// Every pixel's alpha × 0.4, rounded; colours unchanged.
IconImage muted_image(const IconImage& image);
// The command of a menu id (logging the line of each), none for an unknown id.
std::optional<TrayCommand> command_for_menu_id(std::string_view id);

// Two left clicks less than 500 ms apart make a double click; every click
// replaces the stored time, so a third quick click pairs with the second.
class ClickClock {
public:
    using Clock = std::chrono::steady_clock;
    bool click(Clock::time_point now);

private:
    std::mutex m_lock;
    std::optional<Clock::time_point> m_last;
};
// The process-wide clock of the icon's clicks.
ClickClock& last_tray_click();

// The two settings the icon and its check marks show.
struct MuteSettings {
    bool sound_on = true;
    bool mood_muted = false;
};
// The process's settings, read afresh on each call.
MuteSettings current_mute_settings();

// The icon with its two images and the events waiting to be polled.
class Tray final : public platform::TrayEvents {
public:
    using SettingsSource = std::function<MuteSettings()>;

    // Builds the icon from the program's icon; the error text when any
    // step fails (its line is logged by then).
    static std::unique_ptr<Tray> build(platform::Host& host, std::string& error,
        SettingsSource settings = current_mute_settings);

    // At most one command: an icon event first, then a menu event.
    std::optional<TrayCommand> poll_command();
    bool has_events() const { return !m_clicks.empty() || !m_menu_events.empty(); }
    // Check marks, then the icon, from a fresh settings snapshot; the tray
    // host's error when the icon could not be changed (the check marks are
    // set by then and the old icon stays).
    std::optional<std::string> update_mute_state();
    // update_mute_state, its failure written as the refresh after a tray
    // command writes it, or as the answer to a refresh request.
    void refresh_menu();
    void apply_update_request();
    // Whether a tray host shows the icon; callbacks when that changes. The
    // first time a host takes the icon the tray counts as initialised and
    // says so; when the bus answers first that none does, that is said.
    bool is_shown() const;
    std::function<void(bool shown)> on_shown_changed;
    // Called after an event was queued.
    std::function<void()> on_event;

    void activated() override;
    void menu_clicked(std::string_view id) override;
    void status_changed(bool shown) override;

private:
    explicit Tray(SettingsSource settings) : m_settings(std::move(settings)) {}
    SettingsSource m_settings;
    std::unique_ptr<platform::Tray> m_icon;
    platform::TrayIconHandle m_normal;
    platform::TrayIconHandle m_muted;
    bool m_told_shown = false;
    bool m_told_no_host = false;
    std::deque<ClickClock::Clock::time_point> m_clicks;
    std::deque<std::string> m_menu_events;
};

} // namespace libs::shell
