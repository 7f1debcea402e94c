#pragma once
// UTC instants with nanoseconds and their RFC 3339 text. Pure; any thread.

#include "utils/result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace utils {

struct UtcTime {
    std::int64_t seconds = 0;      // since 1970-01-01T00:00:00Z
    std::uint32_t nanoseconds = 0; // 0 .. 999'999'999
    bool operator==(const UtcTime&) const = default;
};

// The system clock at its full precision.
UtcTime utc_now();

// "2025-01-02T03:04:05Z", with a fraction of 3, 6 or 9 digits only when it
// is not zero (the fewest that show every non-zero digit).
std::string format_rfc3339(UtcTime time);

// Date, "T" (or "t" or a blank), time with an optional fraction, and an
// offset: "Z"/"z", "+hh:mm"/"-hh:mm" below 24 hours, or "UTC" in any case.
// The instant is converted to UTC.
Result<UtcTime> parse_rfc3339(std::string_view text);

} // namespace utils
