#include "state/log_export.h"

#include "platform/desktop.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "platform/os_info.h"
#include "utils/log.h"
#include "utils/log_buffer.h"
#include "utils/text.h"
#include "utils/version.h"

#include <fmt/format.h>

#include <cstring>
#include <ctime>
#include <optional>

namespace state {

namespace {

std::string local_time_text(const char* format)
{
    time_t now = time(nullptr);
    tm local {};
    localtime_r(&now, &local);
    char buffer[64];
    std::size_t length = strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, length);
}

std::optional<std::string> user_name()
{
    for (const char* variable : { "USERNAME", "USER", "LOGNAME" }) {
        auto value = platform::env(variable);
        if (!value || !utils::is_valid_utf8(*value))
            continue;
        auto trimmed = utils::trim(*value);
        if (trimmed.size() > 2)
            return std::string(trimmed);
    }
    return std::nullopt;
}

} // namespace

std::string redact_login_name(std::string_view text)
{
    auto name = user_name();
    return name ? utils::redact_user_name(text, *name) : std::string(text);
}

utils::Result<std::string> export_logs()
{
    auto temp = platform::private_temp_dir();
    if (temp.is_error())
        return utils::Error("Could not create " + temp.error().message());
    auto folder = platform::private_subdir(*temp, "clackwave-logs");
    if (folder.is_error())
        return utils::Error("Could not create " + folder.error().message());
    auto file = *folder / ("clackwave-log-" + local_time_text("%Y%m%d-%H%M%S") + ".txt");

    std::string header;
    header += "Clackwave log export\n";
    header += fmt::format("App version: {}\n", utils::APP_VERSION);
    header += fmt::format("OS: {} ({})\n", "linux", platform::build_architecture());
    header += fmt::format("Exported at: {}\n", local_time_text("%Y-%m-%d %H:%M:%S"));
    header += fmt::format("Verbose logging: {}\n",
        utils::VERBOSE_LOGGING.load() ? "on (key identities masked)" : "off");
    header += fmt::format("Lines captured: {} (buffer holds up to {})\n", utils::line_count(), utils::LOG_CAPACITY);
    header += std::string(60, '-') + "\n";

    std::string content = redact_login_name(header);
    for (auto& line : utils::lines_from(utils::LOG_CAPACITY)) {
        content += redact_login_name(line);
        content += '\n';
    }
    auto written = platform::replace_file(file, content, 0600);
    if (written.is_error())
        return utils::Error(
            fmt::format("Could not write {}: {}", file.string(), std::strerror(written.error().code())));
    return file.string();
}

void reveal_log_file(std::string_view path, FileShower show)
{
    auto shown = (show ? show : &platform::show_file)(std::filesystem::path(std::string(path)));
    if (shown.is_error())
        utils::debug_warn("⚠️ Could not open the log folder: {}", shown.error().message());
}

} // namespace state
