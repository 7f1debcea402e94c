#pragma once
// Everything that acts on the main window from outside the page: fitting it
// into the monitor's work area, the window request channel, the tray icon
// and its commands. Runs on the interface thread. Instead of a fixed 50 ms
// tick it runs a tick when woken (a request, a tray event, a change) and
// then every 50 ms only while work is left, so an idle window costs nothing.

#include "libs/shell/tray.h"
#include "platform/window_host.h"
#include "utils/channel.h"

#include <functional>
#include <memory>
#include <optional>

namespace libs::shell {

using platform::Geometry;
using platform::WorkArea;

// The fitted geometry in physical pixels for logical sizes; none when the
// work area has no positive extent.
std::optional<Geometry> fit_to_work_area(const WorkArea& area, unsigned width, unsigned height, unsigned min_width,
    unsigned min_height);
// Applies the fit to the window and logs it.
void fit_window_to_work_area(platform::Window& window, unsigned width, unsigned height, unsigned min_width,
    unsigned min_height);

struct Actions {
    std::function<void()> close;                         // closes the window, ending the program
    std::function<void(std::string_view uri)> open_link; // in the browser, off this thread
};

class WindowController {
public:
    // Installs its request channel in WINDOW_REQUESTS.
    WindowController(platform::Window& window, Actions actions);

    // The tray, once built (none when it could not be).
    void set_tray(std::unique_ptr<Tray> tray);
    Tray* tray() { return m_tray.get(); }
    // Hides the window, or minimises it while no tray host shows the icon.
    void hide_window();

    // One tick; true while something is left for a later tick.
    bool tick();

private:
    void run(TrayCommand command);

    platform::Window& m_window;
    Actions m_actions;
    utils::Receiver<bool> m_requests;
    std::unique_ptr<Tray> m_tray;
    bool m_raise_pending = false;
};

} // namespace libs::shell
