// window.*: the title bar's buttons and its drag area.
#include "bridge/bridge.h"

#include "libs/shell/window_requests.h"
#include "utils/log.h"

namespace bridge::window {

utils::Result<Value> start_drag(WindowedApp& app, const NoParams&)
{
    app.window().begin_move_drag();
    return Value();
}

utils::Result<Value> minimize(WindowedApp& app, const NoParams&)
{
    app.window().minimize();
    return Value();
}

utils::Result<Value> hide(WindowedApp&, const NoParams&)
{
    libs::shell::request_window_hide();
    utils::info("🔽 Window minimized to system tray");
    return Value();
}

utils::Result<Value> close(WindowedApp& app, const NoParams&)
{
    app.close();
    return Value();
}

} // namespace bridge::window
