#pragma once
// Handing things to the desktop: opening a folder or a link with the user's
// default program and showing a file in the file manager. Never through a
// shell. They may block briefly on D-Bus, so call them off the interface thread.

#include "utils/result.h"

#include <filesystem>
#include <string_view>

namespace platform {

// Opens a folder (or any file) with its default program; does not wait for it.
utils::Result<void> open_path(const std::filesystem::path& path);

// Opens a link with its default program.
utils::Result<void> open_uri(std::string_view uri);

// Shows a file selected in the file manager (FileManager1.ShowItems over
// D-Bus), else opens its parent folder.
utils::Result<void> show_file(const std::filesystem::path& file);

// file:// link of an absolute path, percent-encoded.
std::string file_uri(const std::filesystem::path& path);

} // namespace platform
