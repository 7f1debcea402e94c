#pragma once
// The in-memory log: one process-wide ring of the last 2000 lines, each
// stamped with the local time of day, plus the debug and verbose switches.
// Nothing of it reaches the disk on its own (the export to a text file is in
// state/log_export.h). Every function here may be called from any thread.

#include "utils/result.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace utils {

inline constexpr std::size_t LOG_CAPACITY = 2000;

// Raised by one after every push_log; readers compare it with what they saw.
extern std::atomic<std::uint64_t> LOG_GENERATION;
// Set once by the start-up; debug lines before that are dropped.
extern std::atomic<bool> DEBUG_LOGGING;
// The log viewer's verbose switch (written only by trace::set_verbose_logging).
extern std::atomic<bool> VERBOSE_LOGGING;

// Appends one line per line-feed-separated piece of the text (trailing
// carriage returns removed). Prints nothing, never fails.
void push_log(std::string_view text);
// While verbose logging is on: masks every standalone "key=" value as "***"
// and pushes the result. Otherwise does nothing.
void push_verbose_masked(std::string_view text);
// The masking push_verbose_masked applies, without the switch test.
std::string mask_key_identities(std::string_view text);

std::size_t line_count();
// A copy of the most recent `count` lines, oldest first.
std::vector<std::string> lines_from(std::size_t count);

// The text with `name` masked as "[username]" wherever it stands as a whole
// path component (compared case-insensitively); unchanged for an empty name.
std::string redact_user_name(std::string_view text, std::string_view name);

// Start-up: turns debug logging on and says so.
void log_startup_notices();

// The time-of-day stamp of a line, "HH:MM:SS.mmm", in local time.
std::string time_stamp_now();

} // namespace utils
