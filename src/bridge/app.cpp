// app.*: the app information panel.
#include "bridge/bridge.h"
#include "bridge/page_records.h"

#include "libs/online/services.h"
#include "libs/shell/links.h"
#include "libs/shell/opener.h"
#include "platform/os_info.h"
#include "platform/process.h"
#include "state/path.h"
#include "utils/log.h"

namespace bridge::app {

utils::Result<Value> info(WindowedApp&, const NoParams&)
{
    auto exe = platform::executable_path();
    auto cwd = platform::working_dir();
    std::string arch = platform::machine_name().value_or("x86_64");
    return utils::json::record_value(AppInfo { exe.is_ok() ? state::display(exe.value()) : "Unknown",
        cwd.is_ok() ? state::display(cwd.value()) : "Unknown", state::data_dir_display(), state::data_dir_exists(),
        state::config_file_display(), state::config_file_exists(), "linux", arch });
}

utils::Result<Value> open_app_directory(WindowedApp&, const NoParams&)
{
    auto cwd = platform::working_dir();
    utils::Result<void> opened = cwd.is_error()
        ? utils::Result<void>(utils::Error("Failed to get current directory: " + cwd.error().message()))
        : libs::shell::open_folder(cwd.value());
    if (opened.is_error() && cwd.is_ok())
        opened = utils::Error("Failed to open path: " + opened.error().message());
    if (opened.is_error()) {
        utils::warn("❌ Failed to open app directory: {}", opened.error().message());
        return opened.release_error();
    }
    utils::debug("✅ Successfully opened app directory");
    return Value();
}

utils::Result<Value> web_addresses(WindowedApp&, const NoParams&)
{
    auto result = Value::object();
    // The page adds the path and the query to the site's address.
    result.set("website", std::string(libs::shell::WEBSITE.substr(0, libs::shell::WEBSITE.size() - 1)));
    // Without an editor address in this build the page shows its links disabled.
    auto editor = libs::online::Services::from_build().pack_editor_base;
    result.set("pack_editor", editor ? Value(*editor) : Value());
    return result;
}

utils::Result<Value> code_site(WindowedApp&, const NoParams&)
{
    auto result = Value::object();
    // The site the release checks use, so a release page the page links to
    // is the one the offer came from.
    result.set("base", libs::online::Services::from_build().releases_site_base);
    return result;
}

} // namespace bridge::app

namespace bridge {

const std::array<utils::json::OutField<AppInfo>, 8> AppInfo::JSON_FIELDS {
    utils::json::out_field<&AppInfo::executable_path>("executable_path").doc("\"Unknown\" when it cannot be read."),
    utils::json::out_field<&AppInfo::working_dir>("working_dir").doc("\"Unknown\" when it cannot be read."),
    utils::json::out_field<&AppInfo::data_dir>("data_dir"),
    utils::json::out_field<&AppInfo::data_dir_exists>("data_dir_exists"),
    utils::json::out_field<&AppInfo::config_file>("config_file"),
    utils::json::out_field<&AppInfo::config_file_exists>("config_file_exists"),
    utils::json::out_field<&AppInfo::os>("os").doc("\"linux\"."),
    utils::json::out_field<&AppInfo::arch>("arch").doc("The machine architecture, e.g. \"x86_64\"."),
};

} // namespace bridge
