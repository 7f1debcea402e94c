#pragma once
// What the sound-pack import dialog asks of the back end for a ZIP the user
// picked, one call per step it shows: the archive checked and its pack id
// read, the conflict check that decides between a new install and an update
// of the installed copy, and the install itself. Each failure is the
// sentence the dialog shows under its step.
//
// Blocking file work: run it on a job thread, never the interface thread.

#include "state/soundpack_library/identifiers.h"
#include "utils/result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace libs::soundpack_import {

using state::soundpack_library::PackKindHint;

enum class InstallMode { Install, Update };

// 0, 1 or 2 as the page sends it; none for anything else.
std::optional<PackKindHint> kind_hint_from(double value);

// "Validating": the file's basic checks, the pack's checks, then its id
// (a pack without one gets a new generated id at every call).
utils::Result<std::string> check_archive(const std::filesystem::path& archive);

// "Checking conflicts", against the custom pack folder `root`: a pack that is
// not there installs; an installed library pack whose archive carries a newer
// version than the installed copy updates it; anything else is refused.
// `pack_id` is the id the check read.
utils::Result<InstallMode> plan_install(const std::filesystem::path& archive, PackKindHint hint,
    std::string_view pack_id, const std::filesystem::path& root);

// "Installing sound pack", into the user's pack folder: the installed pack's
// name.
utils::Result<std::string> install(const std::filesystem::path& archive, PackKindHint hint, InstallMode mode,
    std::string_view pack_id);

} // namespace libs::soundpack_import
