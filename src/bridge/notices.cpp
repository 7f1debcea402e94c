// notices.*: the toasts' buttons.
#include "bridge/bridge.h"

#include "libs/shell/opener.h"
#include "state/log_export.h"

namespace bridge::notices {

utils::Result<Value> show_file(WindowedApp& app, const NoticeParams& params)
{
    // Only a file the back end attached to a notice it pushed: the page
    // names the notice, never a path.
    std::optional<std::filesystem::path> file;
    if (params.id)
        file = app.pump().notice_file(*params.id);
    if (!file)
        return utils::Error("This notice has no file to show.");
    // The file manager is reached over D-Bus, which may wait.
    app.run_job([path = file->string()] { state::reveal_log_file(path, &libs::shell::show_file); });
    return Value();
}

} // namespace bridge::notices
