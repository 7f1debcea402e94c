#pragma once
// The file routines every JSON store shares.
//
// write_atomic: pretty JSON through platform::ReplacingWriter (a temporary
// file of its own beside the target, fsync, rename, fsync the folder); any
// failure removes the temporary file and leaves the old target whole. What
// a crash leaves behind is cleared at the next start
// (platform::remove_stale_temp_files on the data folder).
// write: the same, with failures naming the target (pack cache, manifest).
// read: the whole file parsed as one JSON value.
// set_aside_damaged_file: moves a damaged store to "<name>.corrupt", or
// "<name>.corrupt.1" ... ".99" when taken; never replaces an existing copy.
//
// Failures are one line of text naming the file and the cause. No locks:
// each store has one writer at a time (its owner serialises). Any thread.

#include "utils/json/json.h"
#include "utils/result.h"

#include <filesystem>
#include <string>
#include <variant>

namespace state {

namespace fs = std::filesystem;
using utils::json::Value;

// "Failed to create directory '{}': {}", "Failed to write file '{}': {}"
// (the temporary file), "Failed to replace file '{}': {}" (the target).
utils::Result<void> write_atomic(const Value& value, const fs::path& target);
// "Failed to create directory '{}': {}", "Failed to write file '{}': {}".
utils::Result<void> write(const Value& value, const fs::path& target);
// write_atomic for bytes made by the caller (a pack's converted files), with
// the same steps and error texts.
utils::Result<void> write_bytes_atomic(std::string_view bytes, const fs::path& target);
// "Failed to read file '{}': {}", "Failed to parse JSON from '{}': {}".
utils::Result<Value> read(const fs::path& path);

// read, then `decode(const Value&) -> Result<T>`; a decoding error is
// reported as "Failed to parse JSON from '{}': {}" as well.
std::string parse_failure(const fs::path& path, std::string_view message);
template<typename F>
auto read(const fs::path& path, F&& decode) -> decltype(decode(std::declval<const Value&>()))
{
    auto value = TRY(read(path));
    auto decoded = decode(value);
    if (decoded.is_error())
        return utils::Error(parse_failure(path, decoded.error().message()));
    return decoded;
}

// True when nothing exists at the path (ENOENT): the only failed read that
// means "first start"; every other one is reported and nothing is replaced.
bool file_missing(const fs::path& path);

struct SetAsideMoved {
    fs::path path;
};
struct SetAsideNoFile {};
struct SetAsideFailed {
    std::string message; // the system's message, or "too many saved copies ..."
};
using SetAsideOutcome = std::variant<SetAsideMoved, SetAsideNoFile, SetAsideFailed>;

SetAsideOutcome set_aside_damaged_file(const fs::path& path);

// Creates a folder and its missing parents; an existing folder is fine.
// "Failed to create directory '{}': {}".
utils::Result<void> ensure_dir(const std::filesystem::path& folder);

} // namespace state
