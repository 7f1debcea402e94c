#pragma once
// What the sound-pack import dialog asks of the back end for a ZIP the user
// picked, one call per step it shows: the archive checked and its pack id
// read, the conflict check that decides between a new install and an update
// of the installed copy, and the install itself. Each failure is the
// sentence the dialog shows under its step.
//
// Blocking file work: run it on a job thread, never the interface thread.
// ZipImportFlow, on the interface thread, holds where the dialog is.

#include "state/soundpack_library/identifiers.h"
#include "utils/result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace libs::shell {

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

// The ZIP import the dialog is at: the chosen file its check read (by the
// token the page holds for it), the pack id that check read (the conflict
// check's texts name it) and the plan the conflict check made. Only what the
// same file's earlier steps decided is installed. Each step starts here,
// runs its blocking part above on a job thread and ends here; a refusal is
// the dialog's sentence. Interface thread.
class ZipImportFlow {
public:
    static constexpr std::string_view FILE_GONE = "This ZIP file is no longer selected. Select it again.";
    static constexpr std::string_view NOT_CHECKED = "This ZIP file has not been checked. Select it again.";
    static constexpr std::string_view NOT_PLANNED = "Check this ZIP file for conflicts before installing it.";

    // What a step works on.
    struct Step {
        std::filesystem::path archive;
        PackKindHint hint = PackKindHint::Keyboard;
        InstallMode mode = InstallMode::Install;
        std::string pack_id;
    };

    // The check of the file chosen under `token`: its path. The import under
    // way is forgotten.
    utils::Result<std::filesystem::path> start_check(const std::string& token);
    // The check read `pack_id`: the import of that file starts, unless
    // another file was chosen meanwhile (it starts an import of its own).
    void end_check(const std::string& token, std::string pack_id);
    // The conflict check of the checked file with the page's kind hint;
    // `request` names the request in the refusal of a wrong hint. Its plan
    // is forgotten until end_plan.
    utils::Result<Step> start_plan(const std::string& token, double kind_hint, std::string_view request);
    void end_plan(const std::string& token, PackKindHint hint, InstallMode mode);
    // The install of what the conflict check planned, with the same hint and
    // mode ("install" or "update"); one install per plan.
    utils::Result<Step> start_install(const std::string& token, double kind_hint, std::string_view mode,
        std::string_view request);

private:
    struct Plan {
        PackKindHint hint;
        InstallMode mode;
    };
    struct Started {
        std::string token;
        std::string pack_id;
        std::optional<Plan> plan;
    };
    // The file and the kind folder of a step's request.
    utils::Result<Step> requested(const std::string& token, double kind_hint, std::string_view request) const;
    // The import whose check is done for this token, if it still is the
    // file chosen.
    Started* current(const std::string& token);

    std::optional<Started> m_import;
};

// The program's import dialog's flow.
ZipImportFlow& zip_import_flow();

} // namespace libs::shell
