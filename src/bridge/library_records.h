#pragma once
// What the library dialogs' commands send: a library pack and its installed
// state as the page reads them, and a library theme's texts put into the
// theme file read from its download.

#include "bridge/params.h"
#include "libs/online/library_client.h"
#include "state/soundpack_library/identifiers.h"
#include "state/theme_look.h"
#include "utils/json/json.h"
#include "utils/json/record_writer.h"

#include <array>
#include <string>
#include <string_view>

namespace bridge {

using libs::online::LibraryPack;
using libs::online::LibraryTheme;

// The library's own keys, as the page's LibraryPack record has them.
inline constexpr std::array<utils::json::OutField<LibraryPack>, 8> PACK_FIELDS {
    utils::json::out_field<&LibraryPack::id>("id"),
    utils::json::out_field<&LibraryPack::name>("name"),
    utils::json::out_field<&LibraryPack::author>("author"),
    utils::json::out_field<&LibraryPack::type>("type"),
    utils::json::out_field<&LibraryPack::category>("category"),
    utils::json::out_field<&LibraryPack::revision>("revision"),
    utils::json::out_field<&LibraryPack::checksum>("checksum"),
    utils::json::out_field<&LibraryPack::zip_size>("zipSize"),
};
utils::json::Value pack_value(const LibraryPack& pack);
// {state: "not_installed"} | {state: "installed", version: n | null} |
// {state: "up_to_date", version: n}
utils::json::Value install_state_value(const state::soundpack_library::InstalledVersion& installed);

// The record's name (already cleaned) replaces the file's; its author and
// description replace the file's when it has them.
state::ThemeFile with_library_texts(state::ThemeFile file, const LibraryTheme& theme);

} // namespace bridge
