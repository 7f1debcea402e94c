// log.*: lines the page writes to the program's log.
#include "bridge/bridge.h"

#include "utils/log.h"
#include "utils/text.h"

namespace bridge::log {

namespace {
constexpr std::size_t MAX_CHARACTERS = 4096;
}

utils::Result<Value> write(WindowedApp&, const Value& params)
{
    const auto& level = params.find("level")->as_string();
    const auto& text = params.find("text")->as_string();
    if (level != "info" && level != "debug" && level != "error")
        return utils::Error("There is no log level \"" + level + "\".");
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
    if (level == "info")
        utils::log::info("{}", line);
    else if (level == "debug")
        utils::log::debug("{}", line);
    else
        utils::log::warn("{}", line);
    return Value();
}

} // namespace bridge::log
