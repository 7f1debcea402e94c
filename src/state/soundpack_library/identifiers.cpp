#include "state/soundpack_library/identifiers.h"

#include "platform/process.h"
#include "state/soundpack_library/pack_files.h"

#include "state/paths.h"
#include "utils/text.h"

#include <fmt/format.h>
#include <unicode/utf8.h>

#include <array>
#include <charconv>

namespace state::soundpack_library {

std::string normalize_pack_id(std::string_view value, std::string_view kind_prefix)
{
    std::string trimmed(utils::trim(value));
    if (trimmed.starts_with("keyboard/") || trimmed.starts_with("mouse/"))
        return trimmed;
    if (trimmed.starts_with("keyboard\\") || trimmed.starts_with("mouse\\")) {
        for (char& c : trimmed)
            if (c == '\\')
                c = '/';
        return trimmed;
    }
    return std::string(kind_prefix) + trimmed;
}

bool is_builtin_soundpack(std::string_view pack_identifier)
{
    return state::is_builtin_pack_identifier(pack_identifier);
}

bool is_safe_pack_identifier(std::string_view pack_identifier)
{
    auto slash = pack_identifier.find('/');
    if (slash == std::string_view::npos)
        return false;
    auto kind = pack_identifier.substr(0, slash);
    if (kind != "keyboard" && kind != "mouse")
        return false;
    return utils::is_valid_folder_name(pack_identifier.substr(slash + 1));
}

InstallTarget check_install_target(const std::filesystem::path& target, std::string_view pack_identifier)
{
    if (path_exists(target))
        return { InstallTarget::Kind::AlreadyInstalled, target.string() };
    if (is_builtin_soundpack(pack_identifier))
        return { InstallTarget::Kind::Builtin, std::string(pack_identifier) };
    return { InstallTarget::Kind::Free, {} };
}

PackIdFromConfig pack_id_from_config(const utils::json::Value& config)
{
    if (const auto* id = string_member(config, "id"); id && !utils::trim(*id).empty())
        return { *id, false };
    return { "imported-" + random_uuid_v4(), true };
}

std::string pack_kind_from_config(const utils::json::Value& config, PackKindHint hint)
{
    if (hint == PackKindHint::Keyboard)
        return "keyboard";
    if (hint == PackKindHint::Mouse)
        return "mouse";
    if (!config.is_object())
        return "keyboard";
    if (const auto* type = config.find("type"); type && type->is_string())
        return type->as_string() == "mouse" ? "mouse" : "keyboard";
    if (const auto* defs = config.find("defs"); defs && defs->is_object() && !defs->members().empty()) {
        for (const auto& member : defs->members()) {
            const auto& key = member.key;
            if (key.starts_with("Mouse") || key.starts_with("Button") || key.starts_with("Wheel"))
                return "mouse";
        }
    }
    return "keyboard";
}

std::optional<uint64_t> config_version_number(const utils::json::Value& config)
{
    if (!config.is_object())
        return std::nullopt;
    const auto* version = config.find("version");
    if (!version)
        return std::nullopt;
    if (version->is_number() && version->number_kind() == utils::json::NumberKind::Unsigned)
        return version->as_u64_bits();
    if (version->is_string())
        return parse_plus_decimal(utils::trim(version->as_string()));
    return std::nullopt;
}

InstalledVersion installed_pack_version(const std::filesystem::path& pack_folder, uint64_t offered)
{
    if (!path_exists(pack_folder))
        return { InstalledVersion::Kind::NotInstalled, 0 };
    auto config = read_json_file(pack_folder / "config.json");
    if (config.is_error())
        return { InstalledVersion::Kind::VersionUnreadable, 0 };
    auto version = config_version_number(config.value());
    if (!version)
        return { InstalledVersion::Kind::VersionUnreadable, 0 };
    if (*version >= offered)
        return { InstalledVersion::Kind::SameOrNewer, *version };
    return { InstalledVersion::Kind::Older, *version };
}

std::string invalid_pack_id_message(std::string_view pack_id)
{
    return fmt::format("The sound pack ID '{}' is not a valid folder name.", pack_id);
}

std::string already_exists_message(std::string_view pack_id)
{
    return fmt::format(
        "A sound pack with ID '{}' already exists.\nPlease remove the existing sound pack and try again.", pack_id);
}

std::string builtin_clash_message(std::string_view pack_identifier)
{
    auto slash = pack_identifier.rfind('/');
    auto short_id = slash == std::string_view::npos ? pack_identifier : pack_identifier.substr(slash + 1);
    return fmt::format("The ID '{}' belongs to a sound pack that ships with Clackwave ({}).\n"
                       "Importing it would install a pack that never plays.\nPlease use a different ID.",
        short_id, pack_identifier);
}

std::optional<uint64_t> parse_plus_decimal(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string random_uuid_v4()
{
    std::array<uint8_t, 16> bytes {};
    size_t filled = 0;
    while (filled < bytes.size()) {
        auto got = platform::random_some(bytes.data() + filled, bytes.size() - filled);
        if (got && got.value() > 0)
            filled += got.value();
    }
    bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40);
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out.push_back('-');
        out += fmt::format("{:02x}", bytes[i]);
    }
    return out;
}

} // namespace state::soundpack_library
