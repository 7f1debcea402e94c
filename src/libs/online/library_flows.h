#pragma once
// What the library install dialog and the theme import dialog ask of the
// back end once a link brought them an identifier: the pack looked up and
// checked with its installed state, the pack downloaded, validated and
// installed (the archive deleted in every case), the theme looked up and its
// file downloaded. Blocking, on a worker thread.

#include "libs/online/library_client.h"
#include "state/soundpack_library/identifiers.h"
#include "state/soundpack_library/zip_install.h"
#include "utils/result.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace libs::online::library_flows {

using library_client::LibraryPack;
using library_client::LibraryTheme;
using state::soundpack_library::InstalledPack;
using state::soundpack_library::InstalledVersion;
using state::soundpack_library::PackKindHint;

struct Context {
    library_client::Context library;
    // The installed version of a library pack in the custom pack folder.
    std::function<InstalledVersion(std::string_view pack_id, bool mouse, std::uint64_t revision)> install_state;
    // Installs (or replaces) the archive as the pack of that id.
    std::function<utils::Result<InstalledPack>(const std::filesystem::path& archive, std::string_view pack_id, PackKindHint kind)> install;
    // After a successful install: the engine reloads the chosen packs, the
    // pack cache is refreshed.
    std::function<void()> after_install;

    static Context process(std::function<void()> after_install);
};

struct PackOffer {
    LibraryPack pack;
    InstalledVersion installed;
};

utils::Result<PackOffer> look_up_pack(const Context& context, std::string_view pack_id);
utils::Result<InstalledPack> install_library_pack(const Context& context, const LibraryPack& pack);

utils::Result<LibraryTheme> look_up_theme(const Context& context, std::string_view theme_id);
// The theme file's bytes, for the theme-file import.
utils::Result<std::string> download_library_theme(const Context& context, const LibraryTheme& theme);

} // namespace libs::online::library_flows
