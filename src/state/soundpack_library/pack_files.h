#pragma once
// File helpers the pack code shares. No state; any thread.

#include "utils/json/json.h"
#include "utils/result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace state::soundpack_library {

// Replaces the file through a temp file beside it (fsync, rename, fsync of the
// folder); on failure the old file is whole and the temp file is gone. The
// error is the system's text ("rename: ...").
utils::Result<void> write_file_atomic(const std::filesystem::path& path, std::string_view content);

// Copies a file's bytes over another file, atomically as above.
utils::Result<void> copy_file_atomic(const std::filesystem::path& from, const std::filesystem::path& to);

// The whole file as UTF-8 text ("Failed to read file '{}': {}").
utils::Result<std::string> read_text(const std::filesystem::path& path);

// Reads and parses a file; the error is the reader's or the parser's text.
utils::Result<utils::json::Value> read_json_file(const std::filesystem::path& path);

// Removes a folder with its contents; errors are ignored (best-effort clean-up).
void remove_all_quietly(const std::filesystem::path& path);

// True when the path exists (its metadata can be read, links not followed).
bool path_exists(const std::filesystem::path& path);

// Whether an existing path, after resolving links, lies strictly inside the
// (existing) folder. Checked before reading any file a pack's config names.
bool resolves_inside(const std::filesystem::path& folder, const std::filesystem::path& candidate);

// The string member of an object, or none (also for a non-object).
const std::string* string_member(const utils::json::Value& value, std::string_view key);
bool has_member(const utils::json::Value& value, std::string_view key);

} // namespace state::soundpack_library
