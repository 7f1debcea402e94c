#include "state/theme_records.h"

#include "state/theme_look.h"
#include "state/theme_share.h"
#include "utils/json/record_reader.h"
#include "utils/text.h"

namespace state {

using namespace utils::json;

const std::array<std::string_view, 36> BUILT_IN_THEME_NAMES = {
    "Light",
    "Dark",
    "System",
    "Cupcake",
    "Bumblebee",
    "Emerald",
    "Corporate",
    "Synthwave",
    "Retro",
    "Cyberpunk",
    "Valentine",
    "Halloween",
    "Garden",
    "Forest",
    "Aqua",
    "Lofi",
    "Pastel",
    "Fantasy",
    "Wireframe",
    "Black",
    "Luxury",
    "Dracula",
    "Cmyk",
    "Autumn",
    "Business",
    "Acid",
    "Lemonade",
    "Night",
    "Coffee",
    "Winter",
    "Dim",
    "Nord",
    "Sunset",
    "Abyss",
    "Silk",
    "Caramellatte",
};

std::string_view built_in_theme_name(BuiltInTheme theme)
{
    return BUILT_IN_THEME_NAMES[static_cast<std::size_t>(theme)];
}

std::optional<BuiltInTheme> built_in_theme_from_name(std::string_view name)
{
    for (std::size_t i = 0; i < BUILT_IN_THEME_NAMES.size(); ++i) {
        if (BUILT_IN_THEME_NAMES[i] == name)
            return static_cast<BuiltInTheme>(i);
    }
    return std::nullopt;
}

namespace {

// A unit variant of an enumeration: its name as a string, or an object whose
// single key is the name and whose value is null.
template<typename Enum, typename Lookup>
utils::Result<Enum> read_unit_variant(const Value& value, std::string_view enum_name,
    const std::vector<std::string_view>& names, Lookup lookup)
{
    const Value* name_value = &value;
    if (value.is_object()) {
        if (value.members().size() != 1)
            return invalid_value(value, "map with a single key");
        const Member& m = value.members().front();
        if (!m.value.is_null())
            return invalid_type(m.value, "unit variant");
        auto found = lookup(m.key);
        if (!found)
            return unknown_variant(m.key, names, value);
        return *found;
    }
    if (!name_value->is_string())
        return invalid_type(value, enum_name);
    auto found = lookup(value.as_string());
    if (!found)
        return unknown_variant(value.as_string(), names, value);
    return *found;
}

std::vector<std::string_view> built_in_names()
{
    return std::vector<std::string_view>(BUILT_IN_THEME_NAMES.begin(), BUILT_IN_THEME_NAMES.end());
}

// The one entry of an externally tagged enumeration value.
utils::Result<const Member*> single_entry(const Value& value, std::string_view enum_name)
{
    if (!value.is_object())
        return invalid_type(value, enum_name);
    if (value.members().size() != 1)
        return invalid_value(value, "map with a single key");
    return &value.members().front();
}

} // namespace

utils::Result<BuiltInTheme> read_built_in_theme(const Value& value)
{
    return read_unit_variant<BuiltInTheme>(value, "enum BuiltInTheme", built_in_names(), built_in_theme_from_name);
}

Value Theme::serialize() const
{
    Value v = Value::object();
    if (auto* b = std::get_if<BuiltIn>(&value))
        v.set("BuiltIn", built_in_theme_name(b->theme));
    else
        v.set("Custom", std::get<Custom>(value).name);
    return v;
}

utils::Result<Theme> deserialize_theme(const Value& value)
{
    const Member* entry = TRY(single_entry(value, "enum Theme"));
    if (entry->key == "BuiltIn")
        return Theme::built_in(TRY(read_built_in_theme(entry->value)));
    if (entry->key == "Custom")
        return Theme::custom(TRY(read_string(entry->value)));
    return unknown_variant(entry->key, { "BuiltIn", "Custom" }, value);
}

// --- Looks -----------------------------------------------------------------------

Value SharedColors::serialize() const
{
    Value colors = Value::object();
    if (const auto* built_in = std::get_if<BuiltIn>(&value)) {
        colors.set("built_in", built_in_theme_name(built_in->theme));
    } else {
        Value custom = Value::object();
        custom.set("css", std::get<Custom>(value).css);
        colors.set("custom", std::move(custom));
    }
    return colors;
}

Value LogoCustomization::serialize() const
{
    return record_value(*this);
}

const std::array<OutField<LogoCustomization>, 10> LogoCustomization::JSON_FIELDS {
    out_field<&LogoCustomization::border_color>("border_color"),
    out_field<&LogoCustomization::text_color>("text_color"),
    out_field<&LogoCustomization::shadow_color>("shadow_color"),
    out_field<&LogoCustomization::background_color>("background_color"),
    out_field<&LogoCustomization::background_image>("background_image"),
    out_field<&LogoCustomization::use_background_image>("use_background_image"),
    out_field<&LogoCustomization::muted_background>("muted_background"),
    out_field<&LogoCustomization::muted_background_image>("muted_background_image"),
    out_field<&LogoCustomization::use_muted_background_image>("use_muted_background_image"),
    out_field<&LogoCustomization::dimmed_when_muted>("dimmed_when_muted"),
};

Value LogoCustomization::to_value() const
{
    return serialize().canonical();
}

utils::Result<LogoCustomization> LogoCustomization::from_value(const Value& value)
{
    LogoCustomization out;
    RecordReader reader("struct LogoCustomization");
    reader.bind("border_color", Presence::Required, out.border_color, read_string)
        .bind("text_color", Presence::Required, out.text_color, read_string)
        .bind("shadow_color", Presence::Required, out.shadow_color, read_string)
        .bind("background_color", Presence::Required, out.background_color, read_string)
        .bind("background_image", Presence::Optional, out.background_image, read_optional_string)
        .bind("use_background_image", Presence::Required, out.use_background_image, read_bool)
        .bind("muted_background", Presence::Required, out.muted_background, read_string)
        .bind("muted_background_image", Presence::Optional, out.muted_background_image, read_optional_string)
        .bind("use_muted_background_image", Presence::Required, out.use_muted_background_image, read_bool)
        .bind("dimmed_when_muted", Presence::Required, out.dimmed_when_muted, read_bool);
    TRY(reader.read(value));
    return out;
}

Value BackgroundCustomization::serialize() const
{
    return record_value(*this);
}

const std::array<OutField<BackgroundCustomization>, 3> BackgroundCustomization::JSON_FIELDS {
    out_field<&BackgroundCustomization::background_color>("background_color"),
    out_field<&BackgroundCustomization::background_image>("background_image")
        .doc("A \"/custom-images/...\" reference or a web address."),
    out_field<&BackgroundCustomization::use_image>("use_image"),
};

Value BackgroundCustomization::to_value() const
{
    return serialize().canonical();
}

utils::Result<BackgroundCustomization> BackgroundCustomization::from_value(const Value& value)
{
    BackgroundCustomization out;
    RecordReader reader("struct BackgroundCustomization");
    reader.bind("background_color", Presence::Required, out.background_color, read_string)
        .bind("background_image", Presence::Optional, out.background_image, read_optional_string)
        .bind("use_image", Presence::Required, out.use_image, read_bool);
    TRY(reader.read(value));
    return out;
}

// --- Saved themes ---------------------------------------------------------------

namespace {

constexpr std::array<std::string_view, 3> THEME_KIND_NAMES = { "mine", "imported", "library" };

std::optional<ThemeKind> theme_kind_from_name(std::string_view name)
{
    for (std::size_t i = 0; i < THEME_KIND_NAMES.size(); ++i) {
        if (THEME_KIND_NAMES[i] == name)
            return static_cast<ThemeKind>(i);
    }
    return std::nullopt;
}

} // namespace

utils::Result<std::optional<LogoCustomization>> read_optional_logo(const Value& value)
{
    if (value.is_null())
        return std::optional<LogoCustomization>();
    return std::optional<LogoCustomization>(TRY(LogoCustomization::from_value(value)));
}

utils::Result<std::optional<BackgroundCustomization>> read_optional_background(const Value& value)
{
    if (value.is_null())
        return std::optional<BackgroundCustomization>();
    return std::optional<BackgroundCustomization>(TRY(BackgroundCustomization::from_value(value)));
}

utils::Result<utils::UtcTime> read_date_time(const Value& value)
{
    std::string text = TRY(read_string(value));
    auto time = utils::parse_rfc3339(text);
    if (time.is_error())
        return custom_error(time.error().message(), value);
    return time.release_value();
}

std::string_view theme_kind_name(ThemeKind kind)
{
    return THEME_KIND_NAMES[static_cast<std::size_t>(kind)];
}

utils::Result<ThemeKind> read_theme_kind(const Value& value)
{
    return read_unit_variant<ThemeKind>(value, "enum ThemeKind",
        std::vector<std::string_view>(THEME_KIND_NAMES.begin(), THEME_KIND_NAMES.end()), theme_kind_from_name);
}

utils::Result<SharedColors::Custom> read_custom_colors(const Value& value)
{
    SharedColors::Custom out;
    RecordReader reader("struct CustomColors");
    reader.bind("css", Presence::Required, out.css, read_string).object_only();
    TRY(reader.read(value));
    return out;
}

utils::Result<SharedColors> SharedColors::deserialize(const Value& value)
{
    const Member* entry = TRY(single_entry(value, "enum SharedColors"));
    if (entry->key == "built_in")
        return SharedColors { BuiltIn { TRY(read_built_in_theme(entry->value)) } };
    if (entry->key == "custom")
        return SharedColors { TRY(read_custom_colors(entry->value)) };
    return unknown_variant(entry->key, { "built_in", "custom" }, value);
}

SavedThemeField saved_theme_field(std::string_view key)
{
    static constexpr std::pair<std::string_view, SavedThemeField> fields[] = {
        { "id", SavedThemeField::Id },
        { "name", SavedThemeField::Name },
        { "kind", SavedThemeField::Kind },
        { "library_id", SavedThemeField::LibraryId },
        { "library_checksum", SavedThemeField::LibraryChecksum },
        { "fingerprint", SavedThemeField::Fingerprint },
        { "colors", SavedThemeField::Colors },
        { "logo", SavedThemeField::Logo },
        { "background", SavedThemeField::Background },
        { "created_at", SavedThemeField::CreatedAt },
        { "updated_at", SavedThemeField::UpdatedAt },
    };
    for (const auto& [name, field] : fields) {
        if (name == key)
            return field;
    }
    return SavedThemeField::Other;
}

utils::Result<SavedTheme> saved_theme_from_value(const Value& value)
{
    SavedTheme out;
    RecordReader reader("struct SavedTheme");
    reader.bind("id", Presence::Required, out.id, read_string)
        .bind("name", Presence::Required, out.name, read_string)
        .bind("kind", Presence::Required, out.kind, read_theme_kind)
        .bind("library_id", Presence::Optional, out.library_id, read_optional_string)
        .bind("library_checksum", Presence::Optional, out.library_checksum, read_optional_string)
        .bind("fingerprint", Presence::Optional, out.fingerprint, read_optional_string)
        .bind("colors", Presence::Required, out.colors, SharedColors::deserialize)
        .bind("logo", Presence::Optional, out.logo, read_optional_logo)
        .bind("background", Presence::Optional, out.background, read_optional_background)
        .bind("created_at", Presence::Optional, out.created_at, read_date_time)
        .bind("updated_at", Presence::Optional, out.updated_at, read_date_time)
        .other_keys([&out](const Member& m) -> utils::Result<void> {
            out.other_keys.insert_or_assign(m.key, m.value);
            return {};
        })
        .object_only();
    TRY(reader.read(value));
    return out;
}

bool is_theme_library_id(std::string_view id)
{
    if (id.size() != 35 || id.substr(0, 3) != "th-")
        return false;
    for (char c : id.substr(3)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

std::optional<SavedTheme> sanitize_saved_theme(SavedTheme theme)
{
    if (utils::trim(theme.id).empty())
        return std::nullopt;
    auto name = clean_name(theme.name, 64);
    if (!name)
        return std::nullopt;
    theme.name = std::move(*name);
    if (theme.library_id && !is_theme_library_id(*theme.library_id))
        theme.library_id.reset();
    if (theme.kind == ThemeKind::Library && !theme.library_id)
        theme.kind = ThemeKind::Imported;
    // Themes from files and the library may only name images this program keeps.
    auto look = clean_look({ theme.colors, theme.logo, theme.background }, theme.kind != ThemeKind::Mine);
    if (!look)
        return std::nullopt;
    theme.colors = std::get<SharedColors>(look->colors);
    theme.logo = std::move(look->logo);
    theme.background = std::move(look->background);
    return theme;
}

SavedThemeEntry read_saved_theme_entry(Value element, bool& any_unusable)
{
    SavedThemeEntry entry;
    if (element.is_object()) {
        // The reader sees each key once, in byte order; the element stays as found.
        auto read = saved_theme_from_value(element.canonical());
        if (read.is_ok()) {
            auto cleaned = sanitize_saved_theme(read.release_value());
            if (cleaned) {
                entry.kind = SavedThemeEntry::Kind::Usable;
                entry.record = std::move(cleaned);
            }
        }
    }
    if (entry.kind == SavedThemeEntry::Kind::Unusable)
        any_unusable = true;
    entry.as_found = std::move(element);
    entry.changed = false;
    return entry;
}

std::vector<SavedThemeEntry> collect_saved_theme_entries(std::vector<Value> elements, bool& any_unusable)
{
    std::vector<SavedThemeEntry> entries;
    entries.reserve(elements.size());
    for (auto& element : elements)
        entries.push_back(read_saved_theme_entry(std::move(element), any_unusable));
    return entries;
}

} // namespace state
