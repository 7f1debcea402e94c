#pragma once
// Whether the desktop starts this program at log-in: the XDG autostart file
// $XDG_CONFIG_HOME/autostart/clackwave.desktop (else ~/.config/autostart/...)
// whose Exec= line names the running executable. Reading only; any thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace libs::auto_start {

// The autostart file's path; none without a config folder or home.
std::optional<std::filesystem::path> autostart_file();

// The program of a desktop entry's Exec= line (in its [Desktop Entry]
// group), with the string and argument quoting of the Desktop Entry rules
// undone; none when the entry has no such line.
std::optional<std::string> exec_program(std::string_view desktop_entry);

// True when the autostart file's program is the running executable. False
// when the file is missing or unreadable or names another program.
bool is_auto_start_enabled();
// The same test for a given file and executable.
bool names_executable(const std::filesystem::path& autostart, const std::filesystem::path& executable);

} // namespace libs::auto_start
