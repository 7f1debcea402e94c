#include "libs/shell/window_controller.h"

#include "libs/audio/audio_context.h"
#include "libs/mood/ambiance_environment.h"
#include "libs/shell/links.h"
#include "libs/shell/window_requests.h"
#include "state/ambiance.h"
#include "utils/log.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace libs::shell {

namespace {

std::uint32_t to_physical(unsigned logical, double scale)
{
    double value = std::round(logical * scale);
    value = std::clamp(value, 0.0, static_cast<double>(std::numeric_limits<std::uint32_t>::max()));
    return static_cast<std::uint32_t>(value);
}

} // namespace

std::optional<Geometry> fit_to_work_area(const WorkArea& area, unsigned width, unsigned height, unsigned min_width,
    unsigned min_height)
{
    if (area.width <= 0 || area.height <= 0)
        return std::nullopt;
    auto work_w = static_cast<std::uint32_t>(area.width);
    auto work_h = static_cast<std::uint32_t>(area.height);
    auto w = to_physical(width, area.scale);
    auto h = to_physical(height, area.scale);
    auto min_w = to_physical(min_width, area.scale);
    auto min_h = to_physical(min_height, area.scale);
    std::uint32_t fitted_w = std::min(std::max(std::min(w, work_w), min_w), work_w);
    std::uint32_t fitted_h = std::min(std::max(std::min(h, work_h), min_h), work_h);
    Geometry g;
    g.min_width = static_cast<int>(std::min(min_w, fitted_w));
    g.min_height = static_cast<int>(std::min(min_h, fitted_h));
    g.max_width = static_cast<int>(fitted_w);
    g.max_height = static_cast<int>(work_h);
    g.width = static_cast<int>(fitted_w);
    g.height = static_cast<int>(fitted_h);
    g.x = area.left + static_cast<int>((work_w - fitted_w) / 2);
    g.y = area.top + static_cast<int>((work_h - fitted_h) / 2);
    return g;
}

void fit_window_to_work_area(platform::Window& window, unsigned width, unsigned height, unsigned min_width,
    unsigned min_height)
{
    auto area = window.work_area();
    auto fitted = area ? fit_to_work_area(*area, width, height, min_width, min_height) : std::nullopt;
    if (!fitted) {
        utils::debug("📐 Could not read the monitor work area; leaving the window alone");
        return;
    }
    window.apply_geometry(*fitted);
    utils::debug("📐 Window fitted to {}x{} at ({}, {}) in work area {}x{}+{}+{} (scale {:.2f})", fitted->width,
        fitted->height, fitted->x, fitted->y, area->width, area->height, area->left, area->top, area->scale);
}

WindowController::WindowController(platform::Window& window, Actions actions)
    : m_window(window)
    , m_actions(std::move(actions))
{
    auto [sender, receiver] = utils::make_channel<bool>();
    m_requests = std::move(receiver);
    set_window_request_sender(std::move(sender));
}

void WindowController::set_tray(std::unique_ptr<Tray> tray)
{
    m_tray = std::move(tray);
}

void WindowController::hide_window()
{
    if (m_tray && m_tray->is_shown()) {
        m_window.hide();
        return;
    }
    // Without a tray host a hidden window could not be found again.
    utils::info("🔽 No tray host: minimising instead of hiding");
    m_window.show();
    m_window.minimize();
}

bool WindowController::tick()
{
    bool worked = false;
    // 1. One window request.
    if (auto hide = m_requests.try_recv()) {
        worked = true;
        if (*hide) {
            hide_window();
            m_raise_pending = false;
            utils::info("🔽 Window hidden from internal action");
        } else {
            raise_main_window(m_window);
            m_raise_pending = true;
            utils::info("🔼 Window show requested from internal action");
        }
    }
    // 2. One tray refresh request.
    if (take_tray_refresh_request()) {
        worked = true;
        if (m_tray)
            m_tray->apply_update_request();
    }
    // 3. One tray command.
    if (m_tray) {
        if (m_tray->has_events())
            worked = true;
        if (auto command = m_tray->poll_command())
            run(*command);
    }
    // 4. A pending raise.
    if (m_raise_pending && m_window.is_visible()) {
        if (!m_window.is_minimized() && !m_window.is_active())
            m_window.present();
        m_raise_pending = false;
        utils::info("🔼 Window raised and focused");
    }
    // Whatever was taken may have had company: look again next tick.
    return worked || m_raise_pending;
}

void WindowController::run(TrayCommand command)
{
    using libs::shell::TrayCommand;
    switch (command) {
    case TrayCommand::Show:
        raise_main_window(m_window);
        m_raise_pending = true;
        utils::info("🔼 Window show requested from tray");
        break;
    case TrayCommand::Exit:
        utils::info("📢 Tray: Exit requested - closing application");
        m_tray.reset();
        if (m_actions.close)
            m_actions.close();
        break;
    case TrayCommand::ToggleMute: {
        bool enabled = libs::audio::AudioContext::create().toggle_sound_enabled();
        utils::debug("🔇 Sounds {} via tray menu", enabled ? "enabled" : "disabled");
        if (m_tray)
            m_tray->refresh_menu();
        break;
    }
    case TrayCommand::ToggleMoodMute:
        libs::mood::toggle_mood_mute();
        if (m_tray)
            m_tray->refresh_menu();
        break;
    case TrayCommand::OpenRepository:
        if (m_actions.open_link)
            m_actions.open_link(REPOSITORY);
        break;
    case TrayCommand::OpenCommunity:
        if (m_actions.open_link)
            m_actions.open_link(COMMUNITY);
        break;
    case TrayCommand::OpenWebsite:
        if (m_actions.open_link)
            m_actions.open_link(WEBSITE);
        break;
    }
}

} // namespace libs::shell
