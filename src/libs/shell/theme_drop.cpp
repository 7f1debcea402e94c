#include "libs/shell/theme_drop.h"

#include "libs/online/services.h"
#include "libs/shell/deep_link.h"

#include <variant>

namespace libs::shell {

std::optional<std::filesystem::path> first_theme_file(std::string_view uri_list)
{
    while (!uri_list.empty()) {
        std::size_t end = uri_list.find('\n');
        std::string_view line = uri_list.substr(0, end);
        uri_list = end == std::string_view::npos ? std::string_view {} : uri_list.substr(end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        // A bare path is no URI: only a file URL names a file here.
        if (line.starts_with('#') || !libs::online::ascii_istarts_with(line, "file:"))
            continue;
        auto link = parse_launch_link(line);
        if (auto* file = std::get_if<ThemeFile>(&link))
            return file->path;
    }
    return std::nullopt;
}

std::string_view phase_name(Phase phase)
{
    switch (phase) {
    case Phase::Over:
        return "over";
    case Phase::Leave:
        return "leave";
    case Phase::Drop:
        return "drop";
    }
    return "";
}

bool ThemeDrop::offered(std::string_view uri_list)
{
    if (!first_theme_file(uri_list))
        return false;
    m_tell(Phase::Over);
    return true;
}

void ThemeDrop::left()
{
    m_tell(Phase::Leave);
}

bool ThemeDrop::dropped(std::string_view uri_list)
{
    m_tell(Phase::Drop);
    auto file = first_theme_file(uri_list);
    if (!file)
        return false;
    m_queue(std::move(*file));
    return true;
}

} // namespace libs::shell
