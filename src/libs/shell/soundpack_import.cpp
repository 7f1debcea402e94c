#include "libs/shell/soundpack_import.h"

#include "libs/shell/deep_link.h"
#include "libs/shell/file_tokens.h"
#include "state/soundpack_library/soundpack_library.h"
#include "state/soundpack_library/zip_install.h"
#include "state/soundpack_validator.h"

#include <fmt/format.h>

namespace libs::shell {

namespace fs = std::filesystem;
namespace library = state::soundpack_library;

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
    if (auto checked = state::check_zip_file(archive.string()); checked.is_error())
        return utils::Error(fmt::format("Invalid file: {}", checked.error().message()));
    TRY(state::validate_soundpack_zip(archive.string()));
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
    if (!is_valid_library_id(pack_id, "kx-"))
        return exists;
    auto offered = library::zip_pack_version(archive);
    if (offered.is_error() || !offered.value())
        return exists;
    auto installed = library::installed_pack_version(target->detail, *offered.value());
    switch (installed.kind) {
    case library::InstalledVersion::Kind::SameOrNewer:
        return utils::Error(fmt::format("You already have version {} of this sound pack, which is this one or newer.",
            installed.version));
    case library::InstalledVersion::Kind::Older:
    case library::InstalledVersion::Kind::VersionUnreadable:
        return InstallMode::Update;
    case library::InstalledVersion::Kind::NotInstalled:
        break;
    }
    return exists;
}

utils::Result<std::string> install(const fs::path& archive, PackKindHint hint, InstallMode mode,
    std::string_view pack_id)
{
    auto installed = mode == InstallMode::Update ? TRY(library::replace_soundpack_from_zip(archive, pack_id, hint))
                                                 : TRY(library::install_soundpack_zip(archive, hint));
    return std::move(installed.name);
}

namespace {

std::optional<fs::path> chosen_zip(const std::string& token)
{
    return find(Purpose::PackZip, token);
}

} // namespace

utils::Result<ZipImportFlow::Step> ZipImportFlow::requested(const std::string& token, double kind_hint,
    std::string_view request) const
{
    auto path = chosen_zip(token);
    if (!path)
        return utils::Error(std::string(FILE_GONE));
    auto hint = kind_hint_from(kind_hint);
    if (!hint)
        return utils::Error(fmt::format("The field \"kind_hint\" of {} must be 0, 1 or 2.", request));
    return Step { std::move(*path), *hint, InstallMode::Install, {} };
}

ZipImportFlow::Started* ZipImportFlow::current(const std::string& token)
{
    if (!m_import || m_import->token != token || !chosen_zip(token))
        return nullptr;
    return &*m_import;
}

utils::Result<fs::path> ZipImportFlow::start_check(const std::string& token)
{
    auto path = chosen_zip(token);
    if (!path)
        return utils::Error(std::string(FILE_GONE));
    m_import.reset();
    return *path;
}

void ZipImportFlow::end_check(const std::string& token, std::string pack_id)
{
    if (chosen_zip(token))
        m_import = Started { token, std::move(pack_id), std::nullopt };
}

utils::Result<ZipImportFlow::Step> ZipImportFlow::start_plan(const std::string& token, double kind_hint,
    std::string_view request)
{
    Step step = TRY(requested(token, kind_hint, request));
    auto* started = current(token);
    if (!started)
        return utils::Error(std::string(NOT_CHECKED));
    started->plan.reset();
    step.pack_id = started->pack_id;
    return step;
}

void ZipImportFlow::end_plan(const std::string& token, PackKindHint hint, InstallMode mode)
{
    if (auto* planned = current(token))
        planned->plan = Plan { hint, mode };
}

utils::Result<ZipImportFlow::Step> ZipImportFlow::start_install(const std::string& token, double kind_hint,
    std::string_view mode, std::string_view request)
{
    Step step = TRY(requested(token, kind_hint, request));
    if (mode != "install" && mode != "update")
        return utils::Error(fmt::format("The field \"mode\" of {} must be \"install\" or \"update\".", request));
    step.mode = mode == "update" ? InstallMode::Update : InstallMode::Install;
    auto* planned = current(token);
    if (!planned || !planned->plan || planned->plan->hint != step.hint || planned->plan->mode != step.mode)
        return utils::Error(std::string(NOT_PLANNED));
    // One install per check.
    planned->plan.reset();
    step.pack_id = planned->pack_id;
    return step;
}

ZipImportFlow& zip_import_flow()
{
    static ZipImportFlow flow;
    return flow;
}

} // namespace libs::shell
