#include "state/soundpack_library/soundpack_library.h"

#include "state/config.h"
#include "state/paths.h"
#include "state/soundpack_library/pack_files.h"

#include <fmt/format.h>

#include <cstdio>
#include <thread>

namespace state::soundpack_library {

namespace fs = std::filesystem;

namespace {

constexpr int RENAME_ATTEMPTS = 6;

std::error_code rename_with_retries(const fs::path& from, const fs::path& to, const ReplaceHooks& hooks)
{
    std::error_code error;
    for (int attempt = 1; attempt <= RENAME_ATTEMPTS; ++attempt) {
        error = hooks.rename(from, to);
        if (!error)
            return error;
        if (attempt < RENAME_ATTEMPTS)
            hooks.sleep(std::chrono::milliseconds(100 * attempt));
    }
    return error;
}

} // namespace

ReplaceHooks ReplaceHooks::system()
{
    return {
        [](const fs::path& from, const fs::path& to) {
            std::error_code error;
            fs::rename(from, to, error);
            return error;
        },
        [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); },
    };
}

utils::Result<InstalledPack> install_soundpack_zip(const fs::path& archive, PackKindHint hint)
{
    auto installed = TRY(extract_soundpack_zip(archive, hint, state::custom_soundpacks_dir()));
    state::mark_pack_added(installed.pack_id);
    return installed;
}

InstalledVersion library_pack_install_state(std::string_view pack_id, bool mouse, uint64_t offered)
{
    // An id that is no folder name cannot name an installed pack.
    if (!utils::is_valid_folder_name(pack_id))
        return { InstalledVersion::Kind::NotInstalled, 0 };
    auto folder = state::custom_soundpacks_dir() / (mouse ? "mouse" : "keyboard") / std::string(pack_id);
    return installed_pack_version(folder, offered);
}

utils::Result<InstalledPack> replace_soundpack_from_zip(const fs::path& archive, std::string_view expected_pack_id,
    PackKindHint hint)
{
    auto installed = TRY(replace_soundpack_from_zip_in(archive, expected_pack_id, hint, state::custom_soundpacks_dir(),
        ReplaceHooks::system()));
    state::mark_pack_added(installed.pack_id);
    return installed;
}

utils::Result<InstalledPack> replace_soundpack_from_zip_in(const fs::path& archive, std::string_view expected_pack_id,
    PackKindHint hint, const fs::path& root, const ReplaceHooks& hooks)
{
    auto config = TRY(open_zip_config(archive));
    auto [pack_id, generated] = pack_id_from_config(config);
    if (generated || pack_id != expected_pack_id)
        return utils::Error("The downloaded sound pack is not the one you chose.");
    if (!utils::is_valid_folder_name(pack_id))
        return utils::Error(invalid_pack_id_message(pack_id));
    auto kind = pack_kind_from_config(config, hint);
    auto current = root / kind / pack_id;
    if (!path_exists(current))
        return extract_soundpack_zip(archive, hint, root);

    auto staging = root / fmt::format(".staging-{}", random_uuid_v4());
    auto previous = staging / "previous";
    auto unpacked = extract_soundpack_zip(archive, hint, staging);
    if (unpacked.is_error()) {
        remove_all_quietly(staging);
        return unpacked.release_error();
    }
    if (auto error = rename_with_retries(current, previous, hooks)) {
        remove_all_quietly(staging);
        return utils::Error(fmt::format("Could not replace the installed sound pack: {}", error.message()));
    }
    auto new_copy = staging / kind / pack_id;
    auto moved = rename_with_retries(new_copy, current, hooks);
    if (!moved) {
        remove_all_quietly(staging);
        return unpacked.release_value();
    }
    if (!rename_with_retries(previous, current, hooks)) {
        remove_all_quietly(staging);
        return utils::Error(fmt::format("Could not replace the installed sound pack: {}", moved.message()));
    }
    return utils::Error(fmt::format("Could not replace the installed sound pack ({}). Your previous copy is in {}.",
        moved.message(), state::display(previous)));
}

} // namespace state::soundpack_library
