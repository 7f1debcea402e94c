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
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace libs::online {

using state::soundpack_library::InstalledPack;
using state::soundpack_library::InstalledVersion;
using state::soundpack_library::PackKindHint;

struct LibraryFlowContext {
    LibraryContext library;
    // The installed version of a library pack in the custom pack folder.
    std::function<InstalledVersion(std::string_view pack_id, bool mouse, std::uint64_t revision)> install_state;
    // Installs (or replaces) the archive as the pack of that id.
    std::function<utils::Result<InstalledPack>(const std::filesystem::path& archive, std::string_view pack_id,
        PackKindHint kind)>
        install;
    // After a successful install: the engine reloads the chosen packs, the
    // pack cache is refreshed.
    std::function<void()> after_install;

    static LibraryFlowContext process(std::function<void()> after_install);
};

struct PackOffer {
    LibraryPack pack;
    InstalledVersion installed;
};

utils::Result<PackOffer> look_up_pack(const LibraryFlowContext& context, std::string_view pack_id);
utils::Result<InstalledPack> install_library_pack(const LibraryFlowContext& context, const LibraryPack& pack);

utils::Result<LibraryTheme> look_up_theme(const LibraryFlowContext& context, std::string_view theme_id);
// The theme file's bytes, for the theme-file import.
utils::Result<std::string> download_library_theme(const LibraryFlowContext& context, const LibraryTheme& theme);

// The latest checked record of each identifier, kept from a lookup for the
// install or download that follows it. Taking a record removes it: one
// lookup serves one install or download. Interface thread.
template<typename Record>
class Held {
public:
    void keep(std::string id, Record record) { m_records.insert_or_assign(std::move(id), std::move(record)); }
    std::optional<Record> take(std::string_view id)
    {
        auto found = m_records.find(id);
        if (found == m_records.end())
            return std::nullopt;
        Record record = std::move(found->second);
        m_records.erase(found);
        return record;
    }

private:
    std::map<std::string, Record, std::less<>> m_records;
};

// The install dialog's and the theme import dialog's lookups.
Held<LibraryPack>& looked_up_packs();
Held<LibraryTheme>& looked_up_themes();

} // namespace libs::online
