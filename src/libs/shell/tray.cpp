#include "libs/shell/tray.h"

#include "libs/shell/icon.h"
#include "state/config.h"
#include "utils/log.h"

#include <cmath>

namespace libs::shell {

std::vector<MenuItem> menu_items(bool sound_on, bool mood_muted)
{
    using Kind = MenuItem::Kind;
    return {
        { Kind::Plain, "show", "Show Clackwave", false },
        { Kind::Separator, "", "", false },
        { Kind::Check, "toggle_mute", "Mute sounds", !sound_on },
        { Kind::Check, "toggle_mood_mute", "Mute Mood", mood_muted },
        { Kind::Separator, "", "", false },
        { Kind::Plain, "github", "GitHub Repository", false },
        { Kind::Plain, "discord", "Discord Community", false },
        { Kind::Plain, "website", "Official Website", false },
        { Kind::Separator, "", "", false },
        { Kind::Plain, "exit", "Exit", false },
    };
}

IconImage muted_image(const IconImage& image)
{
    IconImage muted = image;
    for (std::size_t i = 3; i < muted.rgba.size(); i += 4) {
        double alpha = std::round(muted.rgba[i] * 0.4);
        muted.rgba[i] = static_cast<std::uint8_t>(std::clamp(alpha, 0.0, 255.0));
    }
    return muted;
}

std::optional<TrayCommand> command_for_menu_id(std::string_view id)
{
    struct Entry {
        std::string_view id;
        std::string_view line;
        TrayCommand command;
    };
    static constexpr Entry ENTRIES[] = {
        { "show", "🔼 Tray menu: Show Clackwave clicked", TrayCommand::Show },
        { "exit", "❌ Tray menu: Exit clicked", TrayCommand::Exit },
        { "toggle_mute", "🔇 Tray menu: Toggle Mute clicked", TrayCommand::ToggleMute },
        { "toggle_mood_mute", "🔇 Tray menu: Mute Mood clicked", TrayCommand::ToggleMoodMute },
        { "github", "🐙 Tray menu: GitHub Repository clicked", TrayCommand::OpenRepository },
        { "discord", "💬 Tray menu: Discord Community clicked", TrayCommand::OpenCommunity },
        { "website", "🌐 Tray menu: Official Website clicked", TrayCommand::OpenWebsite },
    };
    utils::info("🖱️ Tray menu event received: MenuEvent {{ id: MenuId(\"{}\") }}", id);
    for (auto& entry : ENTRIES) {
        if (entry.id == id) {
            utils::info("{}", entry.line);
            return entry.command;
        }
    }
    utils::info("❓ Tray menu: Unknown menu item: {}", id);
    return std::nullopt;
}

bool ClickClock::click(Clock::time_point now)
{
    std::lock_guard lock(m_lock);
    auto last = m_last;
    m_last = now;
    if (!last)
        return false;
    auto elapsed = now > *last ? now - *last : Clock::duration::zero();
    return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() < 500;
}

ClickClock& last_tray_click()
{
    static ClickClock clock;
    return clock;
}

MuteSettings current_mute_settings()
{
    auto config = state::current_config();
    return { config.enable_sound, config.ambiance_is_muted };
}

std::unique_ptr<Tray> Tray::build(platform::Host& host, std::string& error, SettingsSource settings)
{
    MuteSettings now = settings();
    std::unique_ptr<Tray> tray(new Tray(std::move(settings)));
    std::string failure;
    auto image = decode_icon(host, failure);
    if (!image) {
        utils::warn("❌ Failed to load embedded tray icon data: {}", failure);
        error = "Failed to load embedded icon: " + failure;
        return nullptr;
    }
    tray->m_normal = host.create_tray_icon(*image, error);
    if (!tray->m_normal) {
        utils::warn("❌ Failed to create tray icon from embedded data: {}", error);
        return nullptr;
    }
    tray->m_muted = host.create_tray_icon(muted_image(*image), error);
    if (!tray->m_muted) {
        utils::warn("❌ Failed to create muted tray icon: {}", error);
        return nullptr;
    }
    utils::info("✅ Loaded embedded tray icon ({}x{}, normal + muted)", image->width, image->height);
    platform::TraySpec spec;
    spec.id = "clackwave";
    spec.tooltip = "Clackwave";
    spec.icon = now.sound_on ? tray->m_normal : tray->m_muted;
    spec.menu = menu_items(now.sound_on, now.mood_muted);
    tray->m_icon = host.create_tray(spec, *tray, error);
    if (!tray->m_icon)
        return nullptr;
    return tray;
}

std::optional<TrayCommand> Tray::poll_command()
{
    if (!m_clicks.empty()) {
        auto at = m_clicks.front();
        m_clicks.pop_front();
        if (last_tray_click().click(at)) {
            utils::info("🔼 Tray icon double-clicked - showing window");
            return TrayCommand::Show;
        }
    }
    if (m_menu_events.empty())
        return std::nullopt;
    auto id = std::move(m_menu_events.front());
    m_menu_events.pop_front();
    return command_for_menu_id(id);
}

std::optional<std::string> Tray::update_mute_state()
{
    MuteSettings now = m_settings();
    m_icon->set_checked("toggle_mute", !now.sound_on);
    m_icon->set_checked("toggle_mood_mute", now.mood_muted);
    if (auto failed = m_icon->set_icon(now.sound_on ? m_normal : m_muted))
        return failed;
    utils::info("🔄 Tray updated: sounds {}", now.sound_on ? "on" : "muted");
    return std::nullopt;
}

void Tray::refresh_menu()
{
    if (auto failed = update_mute_state())
        utils::warn("❌ Failed to update tray menu: {}", *failed);
}

void Tray::apply_update_request()
{
    if (auto failed = update_mute_state())
        utils::warn("❌ Failed to update tray menu from global request: {}", *failed);
    else
        utils::info("✅ Tray menu updated from global request");
}

bool Tray::is_shown() const
{
    return m_icon && m_icon->is_shown();
}

void Tray::activated()
{
    // The item's Activate is the host's left click on the icon.
    m_clicks.push_back(ClickClock::Clock::now());
    if (on_event)
        on_event();
}

void Tray::menu_clicked(std::string_view id)
{
    m_menu_events.emplace_back(id);
    if (on_event)
        on_event();
}

void Tray::status_changed(bool shown)
{
    if (shown && !m_told_shown) {
        m_told_shown = true;
        utils::debug("✅ System tray initialized successfully");
    } else if (!shown && !m_told_shown && !m_told_no_host) {
        m_told_no_host = true;
        utils::info("⚠️ System tray icon created, but no tray host shows it (it appears when one starts)");
    }
    if (on_shown_changed)
        on_shown_changed(shown);
}

} // namespace libs::shell
