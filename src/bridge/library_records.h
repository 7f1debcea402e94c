#pragma once
// What the library dialogs' commands send and hold: a library pack and its
// installed state as the page reads them, a library theme's texts put into
// the theme file read from its download, and the checked records kept per
// identifier between a lookup and the install or download that follows it.

#include "libs/online/library_client.h"
#include "state/soundpack_library/identifiers.h"
#include "utils/json/json.h"
#include "utils/theme_look.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace bridge::library_records {

using libs::online::library_client::LibraryPack;
using libs::online::library_client::LibraryTheme;

// The library's own keys: id, name, author, type, category, revision,
// checksum, zipSize.
utils::json::Value pack_value(const LibraryPack& pack);
// {state: "not_installed"} | {state: "installed", version: n | null} |
// {state: "up_to_date", version: n}
utils::json::Value install_state_value(const state::soundpack_library::InstalledVersion& installed);

// The record's name (already cleaned) replaces the file's; its author and
// description replace the file's when it has them.
utils::theme_share::ThemeFile with_library_texts(utils::theme_share::ThemeFile file, const LibraryTheme& theme);

// The latest checked record of each identifier. Taking a record removes it:
// one lookup serves one install or download. Interface thread.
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

} // namespace bridge::library_records
