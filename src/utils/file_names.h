#pragma once
// Whether a text can be one file or folder name: the strictest rules of the
// systems we ship on (Windows') applied everywhere. Pure; any thread.

#include <string_view>

namespace utils {

// One path component (not empty, "." or ".."), valid UTF-8, no control
// character, none of " * / : < > ? \\ |, no trailing blank or dot, and the
// part before the first dot (trailing white space ignored) no device name
// (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, any letter case).
bool is_valid_folder_name(std::string_view name);

// Archive entry paths that would point outside a folder if anyone ever
// recreated them: absolute, drive-qualified, with "..", or with a NUL.
bool is_unsafe_entry_path(std::string_view name);

} // namespace utils
