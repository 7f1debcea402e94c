#include "bridge/library_records.h"

namespace bridge::library_records {

using utils::json::Value;
using Kind = state::soundpack_library::InstalledVersion::Kind;

Value pack_value(const LibraryPack& pack)
{
    auto out = Value::object();
    out.set("id", pack.id);
    out.set("name", pack.name);
    out.set("author", Value::from_optional(pack.author));
    out.set("type", Value::from_optional(pack.type));
    out.set("category", pack.category);
    out.set("revision", Value::from_u64(pack.revision));
    out.set("checksum", pack.checksum);
    out.set("zipSize", Value::from_u64(pack.zip_size));
    return out;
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

utils::theme_share::ThemeFile with_library_texts(utils::theme_share::ThemeFile file, const LibraryTheme& theme)
{
    if (!theme.name.empty())
        file.name = theme.name;
    if (theme.author)
        file.author = theme.author;
    if (theme.description)
        file.description = theme.description;
    return file;
}

} // namespace bridge::library_records
