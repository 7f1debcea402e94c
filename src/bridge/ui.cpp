// ui.*: the page's start.
#include "bridge/bridge.h"

#include "utils/version.h"

namespace bridge::ui {

utils::Result<Value> snapshot(WindowedApp& app, const NoParams&)
{
    app.page_loading();
    return app.pump().snapshot(utils::APP_VERSION);
}

utils::Result<Value> mounted(WindowedApp& app, const NoParams&)
{
    app.mounted();
    return Value();
}

} // namespace bridge::ui
