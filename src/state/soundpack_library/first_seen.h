#pragma once
// Bookkeeping of when each pack was first seen, kept in the settings
// (soundpack_added_at: pack id -> whole seconds since the epoch, and the
// list soundpacks_seen). Plain functions on the caller's copies; they run
// inside settings changes, so they take no lock.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace state::soundpack_library {

using AddedAt = std::unordered_map<std::string, std::uint64_t>;

// The system clock in whole seconds since the epoch; 0 before the epoch.
std::uint64_t unix_seconds_now();

// Every id not yet in `added_at` is inserted with `now` (read once) and
// appended to `seen` unless listed there already. True when any was inserted.
bool record_new_soundpacks(AddedAt& added_at, std::vector<std::string>& seen, const std::vector<std::string>& pack_ids);
bool record_new_soundpacks_at(AddedAt& added_at, std::vector<std::string>& seen,
    const std::vector<std::string>& pack_ids, std::uint64_t now);

// Inserts one id with the current time unless it is there; true when inserted.
bool record_soundpack_added(AddedAt& added_at, std::string_view pack_id);
bool record_soundpack_added_at(AddedAt& added_at, std::string_view pack_id, std::uint64_t now);

} // namespace state::soundpack_library
