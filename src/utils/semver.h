#pragma once
// Semantic versions (2.0.0): strict reading and the updater's ordering,
// which after the standard's precedence also orders by build metadata (none
// first). Pure; any thread.

#include "utils/result.h"

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace utils {

struct Version {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre;   // without the "-"; empty: none
    std::string build; // without the "+"; empty: none
};

// No leading "v", no white space, three parts without leading zeros.
// Errors name the fault ("unexpected character 'v' while parsing major version number").
Result<Version> parse(std::string_view text);

std::string to_string(const Version& version);

std::strong_ordering compare(const Version& a, const Version& b);

} // namespace utils
