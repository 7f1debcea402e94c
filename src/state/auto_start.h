#pragma once
// Whether the desktop starts this program at log-in: the XDG autostart file
// $XDG_CONFIG_HOME/autostart/clackwave.desktop (else ~/.config/autostart/...)
// whose Exec= line names the running executable (the installed package's
// /usr/bin/clackwave), with " --minimized" when
// `start_minimized` was on as it was written. The earlier edition's file
// tapmoor.desktop is moved to ours at start-up. The file is replaced whole
// (temp file, fsync, rename). Any thread.

#include "utils/result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace state {

// The autostart file's path; none without a config folder or home.
std::optional<std::filesystem::path> autostart_file();
// The earlier edition's file beside it.
std::optional<std::filesystem::path> legacy_autostart_file();

// The Exec= value that runs `program` (with " --minimized"): the path
// quoted and escaped by the Desktop Entry rules, so spaces, quotes, "%"
// and "\" come back unchanged through exec_program.
std::string exec_value(std::string_view program, bool minimized);
// A whole desktop entry around that value.
std::string desktop_entry(std::string_view program, bool minimized);

// Writes (enable) or removes the autostart file; the error is the sentence
// for the log. Reads `start_minimized` from the settings.
utils::Result<void> set_auto_start(bool enable);
// The same with the file, executable and switch given.
utils::Result<void> set_auto_start_in(bool enable, const std::filesystem::path& file,
    const std::filesystem::path& executable, bool minimized);

// Start-up: a legacy file naming a program in our executable's folder
// becomes ours (with --minimized when the legacy file holds it anywhere)
// and is removed.
void migrate_autostart_entry();
void migrate_autostart_entry_in(const std::filesystem::path& legacy, const std::filesystem::path& file,
    const std::filesystem::path& executable);

// The program of a desktop entry's Exec= line (in its [Desktop Entry]
// group), with the string and argument quoting of the Desktop Entry rules
// undone; none when the entry has no such line.
std::optional<std::string> exec_program(std::string_view desktop_entry);
// The whole Exec= value, string escapes undone.
std::optional<std::string> exec_line(std::string_view desktop_entry);

// True when the autostart file's program is the running executable. False
// when the file is missing or unreadable or names another program.
bool is_auto_start_enabled();
// The same test for a given file and executable.
bool names_executable(const std::filesystem::path& autostart, const std::filesystem::path& executable);

} // namespace state
