#pragma once
// Writing a log line: format once, print on the line's stream with a line end
// (flushed at once, also into a pipe or file), and hand the same text to the
// in-memory ring (utils::log_buffer::push_log). Debug lines do all of it only
// while the debug-logging switch is on; before that they are dropped.
// Any thread may call these.

#include <fmt/format.h>

#include <string_view>

namespace utils {

// Standard output: progress, migrations, information.
void info_line(std::string_view text);
// Standard error: warnings and failures.
void warn_line(std::string_view text);
// The same, only while debug logging is on.
void debug_line(std::string_view text);
void debug_warn_line(std::string_view text);

template<typename... Args>
void info(fmt::format_string<Args...> format, Args&&... args)
{
    info_line(fmt::format(format, std::forward<Args>(args)...));
}

template<typename... Args>
void warn(fmt::format_string<Args...> format, Args&&... args)
{
    warn_line(fmt::format(format, std::forward<Args>(args)...));
}

bool debug_enabled();

template<typename... Args>
void debug(fmt::format_string<Args...> format, Args&&... args)
{
    if (debug_enabled())
        debug_line(fmt::format(format, std::forward<Args>(args)...));
}

template<typename... Args>
void debug_warn(fmt::format_string<Args...> format, Args&&... args)
{
    if (debug_enabled())
        debug_warn_line(fmt::format(format, std::forward<Args>(args)...));
}

} // namespace utils
