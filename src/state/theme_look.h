#pragma once
// Looks: the colours, logo and background shown together, as the settings
// hold them, as saved themes and theme files carry them, and the plain
// operations on them: reading the look on screen out of the settings,
// putting a look or some of its parts in, the checks a look must pass
// before it is saved or compared, the look edits the customizer makes, and
// the naming of new themes. Also the colours-list record, which the look on
// screen is resolved against. Plain values and pure functions; any thread.

#include "state/app_config.h"
#include "state/theme_records.h"
#include "utils/json/json.h"
#include "utils/result.h"
#include "utils/rfc3339.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace state {

// --- Colours list (themes.json) ---------------------------------------------

struct CustomThemeData {
    std::string id;
    std::string name;
    std::string description;
    std::string css;
    utils::UtcTime created_at;
    utils::UtcTime updated_at;
    bool is_built_in = false;
    bool operator==(const CustomThemeData&) const = default;
    static constexpr std::string_view PAGE_NAME = "CustomThemeData";
    static const std::array<utils::json::OutField<CustomThemeData>, 7> JSON_FIELDS;
};

struct ThemesConfig {
    std::string version = "1.0.0";
    std::map<std::string, CustomThemeData> custom_themes;
    utils::UtcTime last_updated;

    // Keys in field order.
    Value serialize() const;
    // Every key required, each once; other keys skipped.
    static utils::Result<ThemesConfig> deserialize(const Value& value);
    bool operator==(const ThemesConfig&) const = default;
    static constexpr std::string_view PAGE_NAME = "ThemesConfig";
    static const std::array<utils::json::OutField<ThemesConfig>, 3> JSON_FIELDS;
};

// The `data-theme` value of a built-in theme: "light" for System, else the
// name in lower case.
std::string data_theme_name(BuiltInTheme theme);
// For the settings' theme: "custom-<id>" when the colours list has the id,
// "light" when it has not.
std::string data_theme_value(const Theme& theme, const ThemesConfig& colors);

// The logo as it looks while logo customisation is off.
LogoCustomization logo_preset_primary();

// The colours of a look: known, or the id of a colours-list entry the
// settings name but the list lacks (only the look on screen can be that).
struct MissingColors {
    std::string id;
    bool operator==(const MissingColors&) const = default;
};
using LookColors = std::variant<SharedColors, MissingColors>;

struct ThemeLook {
    LookColors colors = SharedColors {};
    std::optional<LogoCustomization> logo;
    std::optional<BackgroundCustomization> background;
    bool operator==(const ThemeLook&) const = default;
};

// Built-in System, no logo, no background.
ThemeLook default_look();

// A theme as read from or written to a theme file: the look's image fields
// hold names of entries in `images`.
struct ThemeFile {
    std::string name;
    std::optional<std::string> author;
    std::optional<std::string> description;
    ThemeLook look;
    std::map<std::string, std::string> images; // entry name -> bytes
};

// --- The look on screen ------------------------------------------------------

ThemeLook look_on_screen(const AppConfig& config, const ThemesConfig& colors);
// Puts the whole look on: `theme`, each part with its switch (a part the
// look lacks only turns its switch off). The look's colours are not used.
void apply_theme_look(const ThemeLook& look, const Theme& theme, AppConfig& config);

struct LookParts {
    bool colors = false;
    bool logo = false;
    bool background = false;
};
// The chosen parts of `offered` over `current`; a part the offer lacks
// keeps the current one.
ThemeLook merge_look_parts(const ThemeLook& current, const ThemeLook& offered, LookParts parts);
// Writes the chosen parts the offer has into the settings; nothing is
// switched off.
void apply_look_parts(const ThemeFile& offered, const std::optional<Theme>& theme, LookParts parts, AppConfig& config);

enum class ThemePart { ColorsPart = 0, LogoPart = 1, BackgroundPart = 2 };
struct ThemePartRow {
    std::string title;
    std::optional<std::string> note;
    bool present = false;
    ThemePart part = ThemePart::ColorsPart;
};
std::vector<ThemePartRow> describe_theme_parts(const ThemeFile& offered, const AppConfig& config);
// Drops the parts not chosen and the carried images no kept part names.
void keep_chosen_parts(ThemeFile& theme, LookParts parts);

// A present reference becomes the table's new one, or absent when the table
// lacks it.
void rename_image_ref(const std::map<std::string, std::string>& table, std::optional<std::string>& reference);

// --- Checks before saving or comparing ---------------------------------------

// Absent or empty: usable. Never white space, control characters, ' ) ;.
// "/custom-images/<stem>.<ext>" with letters, digits, - and _ only; other
// references only when not strict: "https://..." or an absolute path.
bool is_usable_image_ref(const std::optional<std::string>& reference, bool strict);
// The look in saved form (custom CSS tidied, blank colours defaulted) or
// none when something cannot be saved.
std::optional<ThemeLook> clean_look(ThemeLook look, bool strict);
std::optional<ThemeLook> comparable_look(const ThemeLook& look);
bool look_matches_theme(const ThemeLook& a, const ThemeLook& b);

// --- Look edits (each runs inside one settings update) -----------------------

using LogoChange = std::function<void(LogoCustomization&)>;
using BackgroundChange = std::function<void(BackgroundCustomization&)>;

void set_theme(AppConfig& config, const Theme& theme);
void set_theme_if_given(AppConfig& config, const std::optional<Theme>& theme);
void edit_logo(AppConfig& config, const LogoChange& change);
void edit_background(AppConfig& config, const BackgroundChange& change);
void reset_logo(AppConfig& config);
void reset_background(AppConfig& config);
void set_logo_enabled(AppConfig& config, bool enabled);
void set_background_enabled(AppConfig& config, bool enabled);
BackgroundCustomization resolve_background_customization(const BackgroundCustomization& stored,
    const BackgroundCustomization& starting);

// Built-in System, both switches off, no active theme id.
bool is_default_look_on(const AppConfig& config);
// "Default" for the Default look, else none.
std::optional<std::string> previous_look_name(const AppConfig& config);
// Put the Default look on and clear the id when it names the deleted theme.
void clear_active_theme_if_deleted(AppConfig& config, std::string_view id);

// --- Listed themes and names ------------------------------------------------

enum class ListedKind { Mine, Imported, Library, Starter };
int kind_preference(ListedKind kind); // mine 0, imported/library 1, starter 2
ListedKind listed_kind(ThemeKind kind);

struct ListedTheme {
    ThemeLook look;
    std::string id; // a saved theme's id, or "starter:<id>"
    std::string name;
    utils::UtcTime updated_at;
    ListedKind kind = ListedKind::Mine;
};

std::optional<std::string> current_theme_name(const AppConfig& config, const std::vector<ListedTheme>& themes);
// "<base> (<suffix>)", then "<base> (<suffix> 2)", ... unequal (lower-cased)
// to every listed name, the base cut to keep the whole within 64 characters.
std::string unique_copy_name(std::string_view base, std::string_view suffix, const std::vector<ListedTheme>& themes);
// "My theme", "My theme 2", ... unequal (lower-cased) to every listed name.
std::string next_my_theme_name(const std::vector<ListedTheme>& themes);
// The colours of a saved theme, in the form the look carries.
SharedColors colors_of(const ThemeLook& look); // only for known colours

// Full Unicode lower-case, for name clashes.
std::string lower_name(std::string_view name);

} // namespace state
