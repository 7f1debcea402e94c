#pragma once
// Per-user folders (XDG base directories) and the private per-user temp
// folder. Any thread may call these.

#include "utils/result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// $HOME, else the password database's home; none when neither is known.
std::optional<std::filesystem::path> home_dir();

// The value of an environment variable, when set.
std::optional<std::string> env(const char* name);

// The private per-user temp folder: $XDG_RUNTIME_DIR/clackwave, else
// ~/.cache/Clackwave/tmp. Created with mode 0700 when missing; refused when
// it is not a real folder owned by us. Group and other permissions are removed.
// Errors read "<path>: <cause>".
utils::Result<std::filesystem::path> private_temp_dir();

// A folder inside another private one, made and checked the same way.
utils::Result<std::filesystem::path> private_subdir(const std::filesystem::path& parent, std::string_view name);

// Makes (or checks) a folder owned by us with mode 0700.
utils::Result<void> ensure_private_dir(const std::filesystem::path& folder);

} // namespace platform
