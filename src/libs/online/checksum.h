#pragma once
// Proving a file is the one it should be: its SHA-256 against an expected
// digest written in hex (white space around it and letter case do not
// matter). Reads in 64 KiB blocks; blocking, on the caller's thread.

#include "libs/online/update_errors.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace libs::online {

inline constexpr std::size_t CHECKSUM_BLOCK = 65'536;

// Nothing on success; Io ("Cannot open {}: {}", "Cannot read {}: {}") or
// ChecksumMismatch.
std::optional<InstallError> sha256_file(const std::filesystem::path& path, std::string_view expected);

// The same over an open descriptor, read from where it stands to its end;
// `path` only names the file in messages.
std::optional<InstallError> sha256_fd(int fd, const std::filesystem::path& path, std::string_view expected);

// The expected digest as compared: trimmed, lower case.
std::string normalized_digest(std::string_view expected);

} // namespace libs::online
