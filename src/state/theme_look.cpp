#include "state/theme_look.h"

#include "state/theme_share.h"
#include "utils/file_names.h"
#include "utils/json/record_reader.h"
#include "utils/text.h"

#include <unicode/utf8.h>

#include <fmt/format.h>

#include <set>

namespace state {

using namespace utils::json;

namespace {

utils::Result<CustomThemeData> read_custom_theme(const Value& value)
{
    CustomThemeData out;
    RecordReader reader("struct CustomThemeData");
    reader.bind("id", Presence::Required, out.id, read_string)
        .bind("name", Presence::Required, out.name, read_string)
        .bind("description", Presence::Required, out.description, read_string)
        .bind("css", Presence::Required, out.css, read_string)
        .bind("created_at", Presence::Required, out.created_at, read_date_time)
        .bind("updated_at", Presence::Required, out.updated_at, read_date_time)
        .bind("is_built_in", Presence::Required, out.is_built_in, read_bool)
        .object_only();
    TRY(reader.read(value));
    return out;
}

} // namespace

const std::array<OutField<CustomThemeData>, 7> CustomThemeData::JSON_FIELDS {
    out_field<&CustomThemeData::id>("id"),
    out_field<&CustomThemeData::name>("name"),
    out_field<&CustomThemeData::description>("description"),
    out_field<&CustomThemeData::css>("css"),
    out_field<&CustomThemeData::created_at>("created_at"),
    out_field<&CustomThemeData::updated_at>("updated_at"),
    out_field<&CustomThemeData::is_built_in>("is_built_in"),
};

const std::array<OutField<ThemesConfig>, 3> ThemesConfig::JSON_FIELDS {
    out_field<&ThemesConfig::version>("version"),
    out_field<&ThemesConfig::custom_themes>("custom_themes"),
    out_field<&ThemesConfig::last_updated>("last_updated"),
};

Value ThemesConfig::serialize() const
{
    return record_value(*this);
}

utils::Result<ThemesConfig> ThemesConfig::deserialize(const Value& value)
{
    ThemesConfig out;
    RecordReader reader("struct ThemesConfig");
    reader.bind("version", Presence::Required, out.version, read_string)
        .field("custom_themes", Presence::Required,
            [&out](const Value& v) -> utils::Result<void> {
                if (!v.is_object())
                    return invalid_type(v, "a map");
                std::set<std::string> seen;
                for (const auto& member : v.members()) {
                    if (!seen.insert(member.key).second)
                        return duplicate_field(member.key, member);
                    out.custom_themes.insert_or_assign(member.key, TRY(read_custom_theme(member.value)));
                }
                return {};
            })
        .bind("last_updated", Presence::Required, out.last_updated, read_date_time)
        .object_only();
    TRY(reader.read(value));
    return out;
}

std::string data_theme_name(BuiltInTheme theme)
{
    if (theme == BuiltInTheme::System)
        return "light";
    return utils::to_lower(built_in_theme_name(theme));
}

std::string data_theme_value(const Theme& theme, const ThemesConfig& colors)
{
    if (const auto* built_in = std::get_if<Theme::BuiltIn>(&theme.value))
        return data_theme_name(built_in->theme);
    const auto& id = std::get<Theme::Custom>(theme.value).name;
    if (colors.custom_themes.contains(id))
        return "custom-" + id;
    return "light";
}

LogoCustomization logo_preset_primary()
{
    LogoCustomization preset;
    preset.border_color = "var(--color-primary)";
    preset.text_color = "var(--color-primary)";
    preset.shadow_color = "var(--color-primary)";
    preset.background_color = "oklch(from var(--color-primary) l c h / 0.05)";
    preset.muted_background = "oklch(from var(--color-primary) l c h / 0.05)";
    preset.dimmed_when_muted = true;
    return preset;
}

ThemeLook default_look()
{
    return ThemeLook { SharedColors { SharedColors::BuiltIn { BuiltInTheme::System } }, std::nullopt, std::nullopt };
}

ThemeLook look_on_screen(const AppConfig& config, const ThemesConfig& colors)
{
    ThemeLook look;
    if (const auto* built_in = std::get_if<Theme::BuiltIn>(&config.theme.value)) {
        look.colors = SharedColors { SharedColors::BuiltIn { built_in->theme } };
    } else {
        const auto& id = std::get<Theme::Custom>(config.theme.value).name;
        auto found = colors.custom_themes.find(id);
        if (found != colors.custom_themes.end())
            look.colors = SharedColors { SharedColors::Custom { found->second.css } };
        else
            look.colors = MissingColors { id };
    }
    if (config.enable_logo_customization)
        look.logo = config.logo_customization;
    if (config.enable_background_customization)
        look.background = config.background_customization;
    return look;
}

void apply_theme_look(const ThemeLook& look, const Theme& theme, AppConfig& config)
{
    config.theme = theme;
    config.enable_logo_customization = look.logo.has_value();
    if (look.logo)
        config.logo_customization = *look.logo;
    config.enable_background_customization = look.background.has_value();
    if (look.background)
        config.background_customization = *look.background;
}

ThemeLook merge_look_parts(const ThemeLook& current, const ThemeLook& offered, LookParts parts)
{
    ThemeLook out = current;
    if (parts.colors)
        out.colors = offered.colors;
    if (parts.logo && offered.logo)
        out.logo = offered.logo;
    if (parts.background && offered.background)
        out.background = offered.background;
    return out;
}

void apply_look_parts(const ThemeFile& offered, const std::optional<Theme>& theme, LookParts parts, AppConfig& config)
{
    if (parts.colors && theme)
        config.theme = *theme;
    if (parts.logo && offered.look.logo) {
        config.enable_logo_customization = true;
        config.logo_customization = *offered.look.logo;
    }
    if (parts.background && offered.look.background) {
        config.enable_background_customization = true;
        config.background_customization = *offered.look.background;
    }
}

std::vector<ThemePartRow> describe_theme_parts(const ThemeFile& offered, const AppConfig& config)
{
    static constexpr std::string_view NOT_IN_THEME = "Not in this theme. Yours stays as it is.";
    std::vector<ThemePartRow> rows;
    ThemePartRow colors { "Colors: ", std::nullopt, true, ThemePart::ColorsPart };
    if (const auto* known = std::get_if<SharedColors>(&offered.look.colors)) {
        if (const auto* built_in = std::get_if<SharedColors::BuiltIn>(&known->value))
            colors.title += built_in_theme_name(built_in->theme);
        else
            colors.title += "Custom colors";
    }
    rows.push_back(std::move(colors));

    ThemePartRow logo { "Logo", std::string(NOT_IN_THEME), false, ThemePart::LogoPart };
    if (const auto& l = offered.look.logo) {
        logo.title = (l->use_background_image || l->use_muted_background_image) ? "Logo with images" : "Logo style";
        logo.note = config.enable_logo_customization ? std::optional<std::string>("Replaces your logo") : std::nullopt;
        logo.present = true;
    }
    rows.push_back(std::move(logo));

    ThemePartRow background { "Background", std::string(NOT_IN_THEME), false, ThemePart::BackgroundPart };
    if (const auto& b = offered.look.background) {
        background.title = b->use_image ? "Background image" : "Background color";
        background.note = config.enable_background_customization
            ? std::optional<std::string>("Replaces your background")
            : std::nullopt;
        background.present = true;
    }
    rows.push_back(std::move(background));
    return rows;
}

void keep_chosen_parts(ThemeFile& theme, LookParts parts)
{
    if (!parts.logo)
        theme.look.logo.reset();
    if (!parts.background)
        theme.look.background.reset();
    std::set<std::string> kept;
    if (theme.look.logo) {
        if (theme.look.logo->background_image)
            kept.insert(*theme.look.logo->background_image);
        if (theme.look.logo->muted_background_image)
            kept.insert(*theme.look.logo->muted_background_image);
    }
    if (theme.look.background && theme.look.background->background_image)
        kept.insert(*theme.look.background->background_image);
    std::erase_if(theme.images, [&](const auto& entry) { return !kept.contains(entry.first); });
}

void rename_image_ref(const std::map<std::string, std::string>& table, std::optional<std::string>& reference)
{
    if (!reference)
        return;
    auto found = table.find(*reference);
    if (found == table.end())
        reference.reset();
    else
        reference = found->second;
}

// --- Checks ------------------------------------------------------------------

namespace {

bool is_control(UChar32 c)
{
    return (c >= 0 && c <= 0x1F) || (c >= 0x7F && c <= 0x9F);
}

bool is_custom_image_file_name(std::string_view name)
{
    std::size_t dot = name.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size())
        return false;
    auto part_ok = [](std::string_view part) {
        auto bytes = reinterpret_cast<const uint8_t*>(part.data());
        auto length = static_cast<int32_t>(part.size());
        for (int32_t i = 0; i < length;) {
            UChar32 c;
            U8_NEXT(bytes, i, length, c);
            if (c < 0)
                return false;
            if (c == '-' || c == '_')
                continue;
            if (!utils::is_letter(char32_t(c)) && !utils::is_decimal_digit(char32_t(c)))
                return false;
        }
        return true;
    };
    return part_ok(name.substr(0, dot)) && part_ok(name.substr(dot + 1)) && utils::is_valid_folder_name(name);
}

utils::Result<void> clean_color(std::string& value, std::string_view default_value)
{
    value = TRY(check_theme_color(value, default_value));
    return {};
}

} // namespace

bool is_usable_image_ref(const std::optional<std::string>& reference, bool strict)
{
    if (!reference || reference->empty())
        return true;
    const std::string& text = *reference;
    auto bytes = reinterpret_cast<const uint8_t*>(text.data());
    auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0 || is_control(c) || utils::is_white_space(char32_t(c)) || c == '\'' || c == ')' || c == ';')
            return false;
    }
    static constexpr std::string_view CUSTOM = "/custom-images/";
    if (text.size() >= CUSTOM.size() && text.starts_with(CUSTOM))
        return is_custom_image_file_name(std::string_view(text).substr(CUSTOM.size()));
    if (strict)
        return false;
    return text.starts_with("https://") || text.starts_with('/');
}

std::optional<ThemeLook> clean_look(ThemeLook look, bool strict)
{
    auto* known = std::get_if<SharedColors>(&look.colors);
    if (!known)
        return std::nullopt;
    if (auto* custom = std::get_if<SharedColors::Custom>(&known->value)) {
        custom->css = tidy_css(custom->css);
        if (custom->css.empty())
            return std::nullopt;
    }
    if (auto& logo = look.logo) {
        LogoCustomization defaults;
        if (clean_color(logo->border_color, defaults.border_color).is_error()
            || clean_color(logo->text_color, defaults.text_color).is_error()
            || clean_color(logo->shadow_color, defaults.shadow_color).is_error()
            || clean_color(logo->background_color, defaults.background_color).is_error()
            || clean_color(logo->muted_background, defaults.muted_background).is_error())
            return std::nullopt;
        if (!is_usable_image_ref(logo->background_image, strict)
            || !is_usable_image_ref(logo->muted_background_image, strict))
            return std::nullopt;
    }
    if (auto& background = look.background) {
        if (clean_color(background->background_color, BackgroundCustomization {}.background_color).is_error())
            return std::nullopt;
        if (!is_usable_image_ref(background->background_image, strict))
            return std::nullopt;
    }
    return look;
}

std::optional<ThemeLook> comparable_look(const ThemeLook& look)
{
    return clean_look(look, false);
}

bool look_matches_theme(const ThemeLook& a, const ThemeLook& b)
{
    auto left = comparable_look(a);
    auto right = comparable_look(b);
    return left && right && *left == *right;
}

// --- Edits -------------------------------------------------------------------

void set_theme(AppConfig& config, const Theme& theme)
{
    config.theme = theme;
}

void set_theme_if_given(AppConfig& config, const std::optional<Theme>& theme)
{
    if (theme)
        config.theme = *theme;
}

void edit_logo(AppConfig& config, const LogoChange& change)
{
    if (!config.enable_logo_customization) {
        if (config.logo_customization == LogoCustomization {})
            config.logo_customization = logo_preset_primary();
        config.enable_logo_customization = true;
    }
    change(config.logo_customization);
}

void edit_background(AppConfig& config, const BackgroundChange& change)
{
    if (!config.enable_background_customization) {
        config.background_customization = resolve_background_customization(config.background_customization,
            BackgroundCustomization {});
        config.enable_background_customization = true;
    }
    change(config.background_customization);
}

void reset_logo(AppConfig& config)
{
    config.logo_customization = LogoCustomization {};
    config.enable_logo_customization = false;
}

void reset_background(AppConfig& config)
{
    config.background_customization = BackgroundCustomization {};
    config.enable_background_customization = false;
}

void set_logo_enabled(AppConfig& config, bool enabled)
{
    config.enable_logo_customization = enabled;
}

void set_background_enabled(AppConfig& config, bool enabled)
{
    config.enable_background_customization = enabled;
}

BackgroundCustomization resolve_background_customization(const BackgroundCustomization& stored,
    const BackgroundCustomization& starting)
{
    return stored == BackgroundCustomization {} ? starting : stored;
}

bool is_default_look_on(const AppConfig& config)
{
    return !config.active_theme_id && config.theme == Theme::built_in(BuiltInTheme::System)
        && !config.enable_logo_customization && !config.enable_background_customization;
}

std::optional<std::string> previous_look_name(const AppConfig& config)
{
    if (is_default_look_on(config))
        return std::string("Default");
    return std::nullopt;
}

void clear_active_theme_if_deleted(AppConfig& config, std::string_view id)
{
    if (!config.active_theme_id || *config.active_theme_id != id)
        return;
    config.theme = Theme::built_in(BuiltInTheme::System);
    config.enable_logo_customization = false;
    config.enable_background_customization = false;
    config.active_theme_id.reset();
}

// --- Names -------------------------------------------------------------------

int kind_preference(ListedKind kind)
{
    switch (kind) {
    case ListedKind::Mine:
        return 0;
    case ListedKind::Imported:
    case ListedKind::Library:
        return 1;
    case ListedKind::Starter:
        return 2;
    }
    return 2;
}

ListedKind listed_kind(ThemeKind kind)
{
    switch (kind) {
    case ThemeKind::Mine:
        return ListedKind::Mine;
    case ThemeKind::Imported:
        return ListedKind::Imported;
    case ThemeKind::Library:
        return ListedKind::Library;
    }
    return ListedKind::Mine;
}

std::string lower_name(std::string_view name)
{
    return utils::to_lower_full(name);
}

std::optional<std::string> current_theme_name(const AppConfig& config, const std::vector<ListedTheme>& themes)
{
    if (config.active_theme_id) {
        for (const auto& theme : themes) {
            if (theme.id == *config.active_theme_id)
                return theme.name;
        }
    }
    if (config.theme == Theme::built_in(BuiltInTheme::System) && !config.enable_logo_customization
        && !config.enable_background_customization)
        return std::string("Default");
    return std::nullopt;
}

namespace {

bool name_taken(std::string_view candidate, const std::vector<ListedTheme>& themes)
{
    std::string lowered = lower_name(candidate);
    for (const auto& theme : themes) {
        if (lower_name(theme.name) == lowered)
            return true;
    }
    return false;
}

std::size_t char_count(std::string_view text)
{
    std::size_t count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

std::string trim_end(std::string_view text)
{
    std::string out(text);
    while (!out.empty()) {
        std::string_view rest(out);
        std::size_t start = rest.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(rest[start]) & 0xC0) == 0x80)
            --start;
        if (!utils::trim(rest.substr(start)).empty())
            break;
        out.resize(start);
    }
    return out;
}

} // namespace

std::string unique_copy_name(std::string_view base, std::string_view suffix, const std::vector<ListedTheme>& themes)
{
    for (std::size_t n = 1;; ++n) {
        std::string decoration = n == 1 ? fmt::format(" ({})", suffix) : fmt::format(" ({} {})", suffix, n);
        std::size_t d = char_count(decoration);
        std::string cut = d >= 64 ? std::string() : trim_end(utils::truncate_chars(base, 64 - d));
        std::string candidate = cut + decoration;
        if (!name_taken(candidate, themes))
            return candidate;
    }
}

std::string next_my_theme_name(const std::vector<ListedTheme>& themes)
{
    for (std::size_t n = 1;; ++n) {
        std::string tail = n == 1 ? std::string() : fmt::format(" {}", n);
        std::size_t t = char_count(tail);
        std::string base = t > 64 ? std::string() : trim_end(utils::truncate_chars("My theme", 64 - t));
        std::string candidate = base + tail;
        if (!name_taken(candidate, themes))
            return candidate;
    }
}

SharedColors colors_of(const ThemeLook& look)
{
    return std::get<SharedColors>(look.colors);
}

} // namespace state
