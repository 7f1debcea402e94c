// log.*: lines the page writes to the program's log.
#include "bridge/bridge.h"
#include "bridge/page_records.h"

#include "libs/shell/opener.h"
#include "state/log_export.h"
#include "state/trace.h"
#include "utils/log.h"
#include "utils/log_buffer.h"
#include "utils/text.h"

namespace bridge::log {

namespace {
constexpr std::size_t MAX_CHARACTERS = 4096;
}

utils::Result<Value> write(WindowedApp&, const LogLineParams& params)
{
    const std::string& text = params.text;
    // Line breaks stay (each becomes a line of the log); other control
    // characters go.
    std::string line;
    std::size_t characters = 0;
    for (unsigned char c : text) {
        if ((c < 0x20 && c != '\n') || c == 0x7f)
            continue;
        if ((c & 0xC0) != 0x80)
            ++characters;
        line += static_cast<char>(c);
    }
    if (characters > MAX_CHARACTERS)
        return utils::Error("The log line is longer than 4096 characters.");
    if (params.level == LogLevel::Info)
        utils::info("{}", line);
    else if (params.level == LogLevel::Debug)
        utils::debug("{}", line);
    else
        utils::warn("{}", line);
    return Value();
}

utils::Result<Value> lines(WindowedApp&, const CountParams& params)
{
    double count = params.count;
    if (!(count >= 1 && count <= 2000) || count != static_cast<double>(static_cast<std::size_t>(count)))
        return utils::Error("The number of log lines must be a whole number from 1 to 2000.");
    return utils::json::record_value(
        LogLines { utils::lines_from(static_cast<std::size_t>(count)), utils::line_count() });
}

utils::Result<Value> verbose(WindowedApp&, const NoParams&)
{
    return Value(utils::VERBOSE_LOGGING.load());
}

utils::Result<Value> set_verbose(WindowedApp&, const ValueParams& params)
{
    state::set_verbose_logging(params.value);
    return Value();
}

utils::Result<Value> export_file(WindowedApp& app, const NoParams&)
{
    auto path = TRY(state::export_logs());
    // Starting the file manager is not the interface thread's to wait on.
    app.run_job([path] { state::reveal_log_file(path, &libs::shell::show_file); });
    auto result = Value::object();
    result.set("path", path);
    return result;
}

} // namespace bridge::log
