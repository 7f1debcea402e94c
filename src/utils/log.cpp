#include "utils/log.h"

#include "utils/log_buffer.h"

#include <cstdio>

namespace utils {

namespace {

// One whole line per call, flushed at once so a pipe or file reader sees it
// while the program runs.
void print_line(FILE* stream, std::string_view text)
{
    flockfile(stream);
    fwrite_unlocked(text.data(), 1, text.size(), stream);
    fputc_unlocked('\n', stream);
    fflush_unlocked(stream);
    funlockfile(stream);
}

} // namespace

void info_line(std::string_view text)
{
    print_line(stdout, text);
    push_log(text);
}

void warn_line(std::string_view text)
{
    print_line(stderr, text);
    push_log(text);
}

bool debug_enabled()
{
    return DEBUG_LOGGING.load(std::memory_order_relaxed);
}

void debug_line(std::string_view text)
{
    if (debug_enabled())
        info_line(text);
}

void debug_warn_line(std::string_view text)
{
    if (debug_enabled())
        warn_line(text);
}

} // namespace utils
