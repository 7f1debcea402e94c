#pragma once
// Hands an address or a folder to another program (browser, file manager).
// Test builds started with CLACKWAVE_TEST_OPENED=<file> append the address
// or folder to that file as one line instead. Any thread.

#include "utils/result.h"

#include <filesystem>
#include <string_view>

namespace libs::shell::opener {

utils::Result<void> open_uri(std::string_view uri);
utils::Result<void> open_folder(const std::filesystem::path& folder);

} // namespace libs::shell::opener
