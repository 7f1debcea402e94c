#include "state/auto_start.h"

#include "platform/file.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "state/config.h"
#include "state/paths.h"
#include "utils/log.h"
#include "utils/text.h"

#include <fstream>
#include <sstream>

namespace state {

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

std::optional<fs::path> legacy_autostart_file()
{
    auto file = autostart_file();
    if (!file)
        return std::nullopt;
    return file->parent_path() / "tapmoor.desktop";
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
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            out += next;
            break; // "\\" and anything else: the character itself
        }
    }
    return out;
}

// The first argument of an Exec command: a double-quoted one with its
// backslash escapes (for the quote, backquote, dollar and backslash)
// undone, or the text up to the first blank; "%%" stands for "%".
std::string first_argument(std::string_view command)
{
    std::string out;
    std::size_t i = 0;
    while (i < command.size() && command[i] == ' ')
        ++i;
    auto take_percent = [&] {
        if (command[i] == '%' && i + 1 < command.size() && command[i + 1] == '%')
            ++i;
    };
    if (i < command.size() && command[i] == '"') {
        for (++i; i < command.size() && command[i] != '"'; ++i) {
            if (command[i] == '\\' && i + 1 < command.size())
                ++i;
            else
                take_percent();
            out += command[i];
        }
        return out;
    }
    for (; i < command.size() && command[i] != ' '; ++i) {
        take_percent();
        out += command[i];
    }
    return out;
}

} // namespace

// The Exec= value of the [Desktop Entry] group, string escapes undone.
std::optional<std::string> exec_line(std::string_view entry)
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
        if (equals == std::string_view::npos || utils::trim(rest.substr(0, equals)) != "")
            continue;
        return unescape_value(utils::trim(rest.substr(equals + 1)));
    }
    return std::nullopt;
}

std::optional<std::string> exec_program(std::string_view entry)
{
    auto line = exec_line(entry);
    if (!line)
        return std::nullopt;
    return first_argument(*line);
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

std::string exec_value(std::string_view program, bool minimized)
{
    // The quoting rule first: the four characters that keep a meaning
    // inside double quotes get a backslash; "%" is doubled (field codes).
    std::string quoted = "\"";
    for (char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // Then the escapes of a string value, which readers undo first.
    std::string value;
    for (char c : quoted) {
        switch (c) {
        case '\\':
            value += "\\\\";
            break;
        case '\n':
            value += "\\n";
            break;
        case '\t':
            value += "\\t";
            break;
        case '\r':
            value += "\\r";
            break;
        default:
            value += c;
            break;
        }
    }
    if (minimized)
        value += " --minimized";
    return value;
}

std::string desktop_entry(std::string_view program, bool minimized)
{
    return "[Desktop Entry]\nType=Application\nName=Clackwave\nExec=" + exec_value(program, minimized)
        + "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
}

utils::Result<void> set_auto_start_in(bool enable, const fs::path& file, const fs::path& executable, bool minimized)
{
    if (!enable) {
        std::error_code error;
        if (fs::remove(file, error)) {
            utils::info("✅ Auto startup disabled!");
            return utils::ok();
        }
        if (!error) {
            utils::info("ℹ️ Auto startup was not enabled");
            return utils::ok();
        }
        return utils::Error("Failed to delete the autostart file: " + error.message());
    }
    auto program = executable.string();
    if (!utils::is_valid_utf8(program))
        return utils::Error("Failed to convert executable path to string");
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    if (error)
        return utils::Error("Failed to open the autostart folder: " + error.message());
    if (auto written = platform::replace_file(file, desktop_entry(program, minimized)); written.is_error())
        return utils::Error("Failed to write the autostart file: " + written.error().message());
    utils::info("✅ Auto startup enabled: {}", exec_value(program, minimized));
    return utils::ok();
}

utils::Result<void> set_auto_start(bool enable)
{
    auto file = autostart_file();
    if (!file)
        return utils::Error("Failed to open the autostart folder: no home folder");
    if (!enable)
        return set_auto_start_in(false, *file, {}, false);
    auto exe = platform::executable_path();
    if (exe.is_error())
        return utils::Error("Failed to get executable path: " + exe.error().message());
    return set_auto_start_in(true, *file, launch_program(exe.value()), current_config().start_minimized);
}

void migrate_autostart_entry_in(const fs::path& legacy, const fs::path& file, const fs::path& executable)
{
    auto content = platform::read_file(legacy);
    if (content.is_error())
        return;
    auto line = exec_line(content.value());
    if (!line || !utils::is_valid_utf8(executable.string()))
        return;
    auto program = first_argument(*line);
    // Only an entry for a copy in our own folder is ours to take over.
    auto legacy_slash = program.find_last_of('/');
    auto exe = executable.string();
    auto exe_slash = exe.find_last_of('/');
    if (legacy_slash == std::string::npos || exe_slash == std::string::npos
        || program.substr(0, legacy_slash) != exe.substr(0, exe_slash))
        return;
    // The switch counts wherever the old entry holds it, not only on its
    // Exec= line.
    bool minimized = content->find("--minimized") != std::string::npos;
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    auto written = platform::replace_file(file, desktop_entry(exe, minimized));
    if (written.is_error()) {
        utils::warn("⚠️ Could not move the auto startup entry: {}", written.error().message());
        return;
    }
    fs::remove(legacy, error);
    utils::info("🔄 Auto startup entry moved from {} to {}", "Tapmoor", "Clackwave");
}

void migrate_autostart_entry()
{
    auto file = autostart_file();
    auto legacy = legacy_autostart_file();
    auto exe = platform::executable_path();
    if (!file || !legacy || exe.is_error())
        return;
    migrate_autostart_entry_in(*legacy, *file, launch_program(exe.value()));
}

bool is_auto_start_enabled()
{
    auto file = autostart_file();
    auto exe = platform::executable_path();
    if (!file || exe.is_error())
        return false;
    return names_executable(*file, launch_program(*exe));
}

} // namespace state
