#include "state/soundpack_library/first_seen.h"

#include <algorithm>
#include <ctime>

namespace state::soundpack_library {

std::uint64_t unix_seconds_now()
{
    std::time_t now = std::time(nullptr);
    return now > 0 ? static_cast<std::uint64_t>(now) : 0;
}

bool record_new_soundpacks_at(AddedAt& added_at, std::vector<std::string>& seen,
    const std::vector<std::string>& pack_ids, std::uint64_t now)
{
    bool inserted = false;
    for (const auto& id : pack_ids) {
        if (!added_at.emplace(id, now).second)
            continue;
        inserted = true;
        if (std::find(seen.begin(), seen.end(), id) == seen.end())
            seen.push_back(id);
    }
    return inserted;
}

bool record_new_soundpacks(AddedAt& added_at, std::vector<std::string>& seen, const std::vector<std::string>& pack_ids)
{
    return record_new_soundpacks_at(added_at, seen, pack_ids, unix_seconds_now());
}

bool record_soundpack_added_at(AddedAt& added_at, std::string_view pack_id, std::uint64_t now)
{
    return added_at.emplace(std::string(pack_id), now).second;
}

bool record_soundpack_added(AddedAt& added_at, std::string_view pack_id)
{
    return record_soundpack_added_at(added_at, pack_id, unix_seconds_now());
}

} // namespace state::soundpack_library
