#include "state/theme_manifest.h"

#include "utils/json/json.h"
#include "utils/json/record_reader.h"

#include <fmt/format.h>

namespace state {

using namespace utils::json;

namespace {

utils::Result<ColorsV1> read_colors(const Value& value)
{
    if (!value.is_object())
        return invalid_type(value, "enum ColorsV1");
    if (value.members().size() != 1)
        return invalid_length(value.members().size(), "enum ColorsV1 with one variant", value);
    const Member& entry = value.members().front();
    if (entry.key == "built_in")
        return ColorsV1 { ColorsV1::BuiltIn { TRY(read_string(entry.value)) } };
    if (entry.key == "custom") {
        ColorsV1::Custom custom;
        RecordReader reader("struct CustomV1");
        reader.bind("css", Presence::Required, custom.css, read_string);
        TRY(reader.read(entry.value));
        return ColorsV1 { custom };
    }
    return unknown_variant(entry.key, { "built_in", "custom" }, value);
}

} // namespace

utils::Result<ManifestV1> ManifestV1::deserialize(std::string_view bytes)
{
    auto value = TRY(parse(bytes));
    ManifestV1 out;
    RecordReader reader("struct ManifestV1");
    reader.bind("format", Presence::Required, out.format, read_u32)
        .bind("name", Presence::Required, out.name, read_string)
        .bind("author", Presence::Optional, out.author, read_optional_string)
        .bind("description", Presence::Optional, out.description, read_optional_string)
        .bind("colors", Presence::Required, out.colors, read_colors)
        .bind("logo", Presence::Optional, out.logo, read_optional_logo)
        .bind("background", Presence::Optional, out.background, read_optional_background)
        .object_only();
    TRY(reader.read(value));
    return out;
}

std::string ManifestV1::serialize() const
{
    Value out = Value::object();
    out.set("format", Value::from_u64(format));
    out.set("name", name);
    if (author)
        out.set("author", *author);
    if (description)
        out.set("description", *description);
    Value colors_value = Value::object();
    if (const auto* built_in = std::get_if<ColorsV1::BuiltIn>(&colors.value)) {
        colors_value.set("built_in", built_in->name);
    } else {
        Value custom = Value::object();
        custom.set("css", std::get<ColorsV1::Custom>(colors.value).css);
        colors_value.set("custom", std::move(custom));
    }
    out.set("colors", std::move(colors_value));
    if (logo)
        out.set("logo", logo->serialize());
    if (background)
        out.set("background", background->serialize());
    return to_pretty_string(out);
}

ManifestVersion manifest_version(std::string_view bytes)
{
    auto value = parse(bytes);
    if (value.is_error() || !value.value().is_object())
        return ManifestVersion::NotATheme;
    const Value* format = value.value().find("format");
    if (!format || !format->is_number() || format->number_kind() != NumberKind::Unsigned)
        return ManifestVersion::NotATheme;
    return format->as_u64_bits() >= 2 ? ManifestVersion::Newer : ManifestVersion::Readable;
}

std::optional<SharedColors> colors_from_manifest(const ColorsV1& colors)
{
    if (const auto* custom = std::get_if<ColorsV1::Custom>(&colors.value))
        return SharedColors { SharedColors::Custom { custom->css } };
    auto theme = built_in_theme_from_name(std::get<ColorsV1::BuiltIn>(colors.value).name);
    if (!theme)
        return std::nullopt;
    return SharedColors { SharedColors::BuiltIn { *theme } };
}

ColorsV1 colors_for_manifest(const SharedColors& colors)
{
    if (const auto* built_in = std::get_if<SharedColors::BuiltIn>(&colors.value))
        return ColorsV1 { ColorsV1::BuiltIn { std::string(built_in_theme_name(built_in->theme)) } };
    return ColorsV1 { ColorsV1::Custom { std::get<SharedColors::Custom>(colors.value).css } };
}

std::string open_error_text(std::string_view error)
{
    return fmt::format("Could not open the file: {}", error);
}

std::string write_error_text(std::string_view error)
{
    return fmt::format("Could not write the theme: {}", error);
}

} // namespace state
