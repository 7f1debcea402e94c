#pragma once
// The application's own version, as shown to the user and compared with releases.

#include <string_view>

namespace utils {

inline constexpr std::string_view APP_VERSION = "3.5.11";

} // namespace utils
