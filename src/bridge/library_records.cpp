#include "bridge/library_records.h"

namespace bridge {

using utils::json::Value;
using Kind = state::soundpack_library::InstalledVersion::Kind;

Value pack_value(const LibraryPack& pack)
{
    return utils::json::record_value(PACK_FIELDS, pack);
}

Value install_state_value(const state::soundpack_library::InstalledVersion& installed)
{
    auto out = Value::object();
    switch (installed.kind) {
    case Kind::NotInstalled:
        out.set("state", "not_installed");
        break;
    case Kind::VersionUnreadable:
        out.set("state", "installed");
        out.set("version", Value());
        break;
    case Kind::Older:
        out.set("state", "installed");
        out.set("version", Value::from_u64(installed.version));
        break;
    case Kind::SameOrNewer:
        out.set("state", "up_to_date");
        out.set("version", Value::from_u64(installed.version));
        break;
    }
    return out;
}

state::ThemeFile with_library_texts(state::ThemeFile file, const LibraryTheme& theme)
{
    if (!theme.name.empty())
        file.name = theme.name;
    if (theme.author)
        file.author = theme.author;
    if (theme.description)
        file.description = theme.description;
    return file;
}

} // namespace bridge
