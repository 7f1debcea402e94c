#pragma once
// Release discovery: the newest full release on the code-hosting service,
// through its REST interface or, when that fails, its release pages, turned
// into the offered update; and the release's checksum list. Blocking, on
// the caller's thread (the interface's worker pool or the periodic task's
// thread); nothing is shared between calls.

#include "libs/online/installed_copy.h"
#include "libs/online/outcome.h"
#include "libs/online/services.h"
#include "libs/online/update_errors.h"
#include "libs/online/update_state.h"
#include "utils/json/json.h"
#include "utils/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace libs::online {

struct GitHubAsset {
    std::string name;
    std::string browser_download_url;
    std::string content_type;
    std::uint64_t size = 0;
};

struct GitHubRelease {
    std::string tag_name;
    std::string name;
    std::string body;
    std::string published_at;
    bool prerelease = false;
    std::vector<GitHubAsset> assets;
};

// A JSON array of releases; every listed key required, unknown keys skipped.
utils::Result<std::vector<GitHubRelease>> read_release_list(std::string_view text);

Outcome<UpdateInfo, UpdateError> check_for_updates(const Services& services);
Outcome<UpdateInfo, UpdateError> check_for_updates();

Outcome<UpdateInfo, UpdateError> update_info_from_release(std::string_view running_version,
    const GitHubRelease& release, const Services& services);

std::optional<std::string> tag_from_release_url(std::string_view url);
std::vector<GitHubAsset> scan_release_assets_page(std::string_view page, std::string_view tag,
    const Services& services);
std::optional<std::string> find_checksum_in_sums(std::string_view sums, std::string_view file_path);

} // namespace libs::online
