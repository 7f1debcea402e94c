#pragma once
// File helpers the pack code shares: whole-file reads and atomic writes,
// generic JSON parsing of pack files, folder removal. No state; any thread.

#include "utils/result.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <string>
#include <string_view>

namespace state::soundpack_library {

// The whole file as text; "Failed to read file '{}': {}" on failure, also for
// content that is not valid UTF-8. A byte-order mark stays in the text.
utils::Result<std::string> read_text_file(const std::filesystem::path& path);

// Replaces the file through a temp file beside it (fsync, rename, fsync of the
// folder); on failure the old file is whole and the temp file is gone. The
// error is the system's text ("rename: ...").
utils::Result<void> write_file_atomic(const std::filesystem::path& path, std::string_view content);

// Copies a file's bytes over another file, atomically as above.
utils::Result<void> copy_file_atomic(const std::filesystem::path& from, const std::filesystem::path& to);

// One JSON value of any kind; the error is the reader's description with its
// line and column. A byte-order mark is not JSON.
utils::Result<nlohmann::json> parse_json_value(std::string_view text);

// Pretty JSON, two spaces, keys in byte order, no newline at the end.
std::string dump_pretty(const nlohmann::json& value);

// Removes a folder with its contents; errors are ignored (best effort clean-up).
void remove_all_quietly(const std::filesystem::path& path);

// True when the path exists (its metadata can be read, links not followed).
bool path_exists(const std::filesystem::path& path);

// Whether a file path, after resolving links, still lies inside the folder.
// Used before reading any file a pack's config names.
bool resolves_inside(const std::filesystem::path& folder, const std::filesystem::path& candidate);

bool is_valid_utf8(std::string_view text);

} // namespace state::soundpack_library
