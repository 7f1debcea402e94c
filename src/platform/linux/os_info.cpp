#include "platform/os_info.h"

#include "platform/file.h"

#include <sys/utsname.h>

namespace platform {

namespace {

// A value as os-release writes it: optionally in double or single quotes,
// with backslash escapes inside double quotes.
std::string unquote(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        char quote = value.front();
        value = value.substr(1, value.size() - 2);
        if (quote == '\'')
            return std::string(value);
        std::string result;
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size())
                ++i;
            result += value[i];
        }
        return result;
    }
    return std::string(value);
}

} // namespace

OsInfo parse_os_release(std::string_view content)
{
    std::string name;
    std::string pretty;
    std::string version;
    std::size_t start = 0;
    while (start < content.size()) {
        auto end = content.find('\n', start);
        auto line = content.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? content.size() : end + 1;
        auto equals = line.find('=');
        if (line.empty() || line.front() == '#' || equals == std::string_view::npos)
            continue;
        auto key = line.substr(0, equals);
        auto value = unquote(line.substr(equals + 1));
        if (key == "NAME")
            name = value;
        else if (key == "PRETTY_NAME")
            pretty = value;
        else if (key == "VERSION_ID")
            version = value;
    }
    return OsInfo { name.empty() ? pretty : name, version };
}

OsInfo os_info()
{
    for (const char* file : { "/etc/os-release", "/usr/lib/os-release" }) {
        auto content = read_file(file);
        if (content.is_error())
            continue;
        auto info = parse_os_release(*content);
        if (!info.name.empty())
            return info;
    }
    utsname names {};
    if (::uname(&names) == 0)
        return OsInfo { names.sysname, names.release };
    return OsInfo { "Linux", "" };
}

std::string_view build_architecture()
{
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__aarch64__)
    return "aarch64";
#elif defined(__i386__)
    return "x86";
#elif defined(__arm__)
    return "arm";
#else
    return "unknown";
#endif
}

std::optional<std::string> machine_name()
{
    struct utsname machine {};
    if (::uname(&machine) != 0)
        return std::nullopt;
    return std::string(machine.machine);
}

} // namespace platform
