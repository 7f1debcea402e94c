#include "state/auto_start.h"

#include "platform/file.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "utils/text.h"


namespace libs::auto_start {

namespace fs = std::filesystem;

std::optional<fs::path> autostart_file()
{
    auto config = platform::env("XDG_CONFIG_HOME");
    if (config && !config->empty() && config->front() == '/')
        return fs::path(*config) / "autostart" / "clackwave.desktop";
    if (auto home = platform::home_dir())
        return *home / ".config" / "autostart" / "clackwave.desktop";
    return std::nullopt;
}

namespace {

// The string escapes of a desktop entry value: \s \n \t \r \\.
std::string unescape_value(std::string_view value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        char next = value[++i];
        switch (next) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        default: out += next; break; // "\\" and anything else: the character itself
        }
    }
    return out;
}

// The first argument of an Exec command: a double-quoted one with its
// backslash escapes (for the quote, backquote, dollar and backslash)
// undone, or the text up to the first blank.
std::string first_argument(std::string_view command)
{
    std::string out;
    std::size_t i = 0;
    while (i < command.size() && command[i] == ' ')
        ++i;
    if (i < command.size() && command[i] == '"') {
        for (++i; i < command.size() && command[i] != '"'; ++i) {
            if (command[i] == '\\' && i + 1 < command.size())
                ++i;
            out += command[i];
        }
        return out;
    }
    for (; i < command.size() && command[i] != ' '; ++i)
        out += command[i];
    return out;
}

} // namespace

std::optional<std::string> exec_program(std::string_view entry)
{
    bool in_main_group = false;
    std::size_t start = 0;
    while (start <= entry.size()) {
        auto end = entry.find('\n', start);
        auto line = entry.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? entry.size() + 1 : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty() && line.front() == '[') {
            in_main_group = line == "[Desktop Entry]";
            continue;
        }
        if (!in_main_group || line.rfind("Exec", 0) != 0)
            continue;
        auto rest = line.substr(4);
        auto equals = rest.find('=');
        if (equals == std::string_view::npos || utils::text::trim(rest.substr(0, equals)) != "")
            continue;
        return first_argument(unescape_value(utils::text::trim(rest.substr(equals + 1))));
    }
    return std::nullopt;
}

bool names_executable(const fs::path& autostart, const fs::path& executable)
{
    auto content = platform::read_file(autostart);
    if (content.is_error())
        return false;
    auto program = exec_program(*content);
    // Linux file names are case-sensitive, so the paths must match exactly.
    return program && *program == executable.string();
}

bool is_auto_start_enabled()
{
    auto file = autostart_file();
    auto exe = platform::executable_path();
    if (!file || exe.is_error())
        return false;
    return names_executable(*file, *exe);
}

} // namespace libs::auto_start
