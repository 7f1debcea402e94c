#include "libs/soundpack_import.h"

#include "libs/deep_link.h"
#include "state/soundpack_library/soundpack_library.h"
#include "state/soundpack_library/zip_install.h"
#include "state/soundpack_validator.h"

#include <fmt/format.h>

namespace libs::soundpack_import {

namespace fs = std::filesystem;
namespace library = state::soundpack_library;
namespace validator = utils::soundpack_validator;

namespace {

std::string unreadable_id(const utils::Error& error)
{
    return fmt::format("Failed to read soundpack ID: {}", error.message());
}

} // namespace

std::optional<PackKindHint> kind_hint_from(double value)
{
    if (value == 0)
        return PackKindHint::Keyboard;
    if (value == 1)
        return PackKindHint::Mouse;
    if (value == 2)
        return PackKindHint::FromConfig;
    return std::nullopt;
}

utils::Result<std::string> check_archive(const fs::path& archive)
{
    if (auto checked = validator::check_zip_file(archive.string()); checked.is_error())
        return utils::Error(fmt::format("Invalid file: {}", checked.error().message()));
    TRY(validator::validate_soundpack_zip(archive.string()));
    auto id = library::zip_pack_id(archive);
    if (id.is_error())
        return utils::Error(unreadable_id(id.error()));
    return id.release_value();
}

utils::Result<InstallMode> plan_install(const fs::path& archive, PackKindHint hint, std::string_view pack_id,
    const fs::path& root)
{
    auto target = library::zip_pack_install_state(archive, hint, root);
    if (target.is_error())
        return utils::Error(unreadable_id(target.error()));
    switch (target->kind) {
    case library::InstallTarget::Kind::Free:
        return InstallMode::Install;
    case library::InstallTarget::Kind::Builtin:
        return utils::Error(fmt::format(
            "'{}' is the ID of a built-in sound pack, so the built-in one would hide the pack you are importing.\n"
            "Edit the pack's config.json to use a different ID and try again.",
            target->detail));
    case library::InstallTarget::Kind::AlreadyInstalled:
        break;
    }
    // Only a library pack with a version of its own can replace the installed copy.
    auto exists = utils::Error(library::already_exists_message(pack_id));
    if (!libs::deep_link::is_valid_library_id(pack_id, "kx-"))
        return exists;
    auto offered = library::zip_pack_version(archive);
    if (offered.is_error() || !offered.value())
        return exists;
    auto installed = library::installed_pack_version(target->detail, *offered.value());
    switch (installed.kind) {
    case library::InstalledVersion::Kind::SameOrNewer:
        return utils::Error(fmt::format(
            "You already have version {} of this sound pack, which is this one or newer.", installed.version));
    case library::InstalledVersion::Kind::Older:
    case library::InstalledVersion::Kind::VersionUnreadable:
        return InstallMode::Update;
    case library::InstalledVersion::Kind::NotInstalled:
        break;
    }
    return exists;
}

utils::Result<std::string> install(const fs::path& archive, PackKindHint hint, InstallMode mode, std::string_view pack_id)
{
    auto installed = mode == InstallMode::Update ? TRY(library::replace_soundpack_from_zip(archive, pack_id, hint))
                                                 : TRY(library::install_soundpack_zip(archive, hint));
    return std::move(installed.name);
}

} // namespace libs::soundpack_import
