#pragma once
// The operating system's name and version, and the processor architecture we
// were built for.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct OsInfo {
    std::string name;    // "Debian GNU/Linux"
    std::string version; // "12"; may be empty
};

// From /etc/os-release (else /usr/lib/os-release), else uname.
OsInfo os_info();

// Parses the content of an os-release file; empty name when it holds none.
OsInfo parse_os_release(std::string_view content);

// "x86_64", "aarch64", ...
std::string_view build_architecture();
// The machine uname(2) names ("x86_64"), none when it fails.
std::optional<std::string> machine_name();

} // namespace platform
