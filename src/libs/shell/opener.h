#pragma once
// Hands an address, a folder or a file to another program (browser, file
// manager). Test builds started with CLACKWAVE_TEST_OPENED=<file> append the
// address, folder or file to that file as one line instead. Any thread.

#include "utils/result.h"

#include <filesystem>
#include <string_view>

namespace libs::shell {

utils::Result<void> open_uri(std::string_view uri);
utils::Result<void> open_folder(const std::filesystem::path& folder);
// The file selected in the file manager (its folder where none selects).
utils::Result<void> show_file(const std::filesystem::path& file);

} // namespace libs::shell
