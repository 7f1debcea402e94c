#pragma once
// The look records the settings hold and the saved-theme records the
// saved-themes store reads: built-in colour themes, the `theme` value, the
// logo and background looks, saved themes and their colours, and the
// per-entry reading of the saved-themes store. Plain values; any thread.

#include "utils/json/json.h"
#include "utils/json/record_writer.h"
#include "utils/result.h"
#include "utils/rfc3339.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace state {

using utils::json::Value;

enum class BuiltInTheme {
    Light,
    Dark,
    System,
    Cupcake,
    Bumblebee,
    Emerald,
    Corporate,
    Synthwave,
    Retro,
    Cyberpunk,
    Valentine,
    Halloween,
    Garden,
    Forest,
    Aqua,
    Lofi,
    Pastel,
    Fantasy,
    Wireframe,
    Black,
    Luxury,
    Dracula,
    Cmyk,
    Autumn,
    Business,
    Acid,
    Lemonade,
    Night,
    Coffee,
    Winter,
    Dim,
    Nord,
    Sunset,
    Abyss,
    Silk,
    Caramellatte,
};

// Display and JSON names, in declaration order.
extern const std::array<std::string_view, 36> BUILT_IN_THEME_NAMES;
std::string_view built_in_theme_name(BuiltInTheme theme);
std::optional<BuiltInTheme> built_in_theme_from_name(std::string_view name);
// A string naming one, or an object whose single key names one with null.
utils::Result<BuiltInTheme> read_built_in_theme(const Value& value);

// The settings' colour theme: a built-in theme or a colours entry by name.
struct Theme {
    struct BuiltIn {
        BuiltInTheme theme = BuiltInTheme::System;
        bool operator==(const BuiltIn&) const = default;
    };
    struct Custom {
        std::string name;
        bool operator==(const Custom&) const = default;
    };
    std::variant<BuiltIn, Custom> value = BuiltIn {};

    static Theme built_in(BuiltInTheme theme) { return Theme { BuiltIn { theme } }; }
    static Theme custom(std::string name) { return Theme { Custom { std::move(name) } }; }
    // {"BuiltIn": "System"} or {"Custom": "name"}
    Value serialize() const;
    static constexpr std::string_view PAGE_NAME = "Theme";
    bool operator==(const Theme&) const = default;
};
// Only an object with exactly one entry, "BuiltIn" or "Custom".
utils::Result<Theme> deserialize_theme(const Value& value);

struct LogoCustomization {
    std::string border_color = "var(--color-base-content)";
    std::string text_color = "var(--color-base-content)";
    std::string shadow_color = "var(--color-base-content)";
    std::string background_color = "var(--color-base-200)";
    std::optional<std::string> background_image;
    bool use_background_image = false;
    std::string muted_background = "var(--color-base-300)";
    std::optional<std::string> muted_background_image;
    bool use_muted_background_image = false;
    bool dimmed_when_muted = false;

    // Keys in declaration order.
    Value serialize() const;
    // Keys in ascending byte order (a generic JSON object).
    Value to_value() const;
    // Object form by key, or array form by position.
    static utils::Result<LogoCustomization> from_value(const Value& value);
    static constexpr std::string_view PAGE_NAME = "LogoCustomization";
    static const std::array<utils::json::OutField<LogoCustomization>, 10> JSON_FIELDS;
    bool operator==(const LogoCustomization&) const = default;
};

struct BackgroundCustomization {
    std::string background_color = "var(--color-base-100)";
    std::optional<std::string> background_image;
    bool use_image = false;

    Value serialize() const;
    Value to_value() const;
    static utils::Result<BackgroundCustomization> from_value(const Value& value);
    static constexpr std::string_view PAGE_NAME = "BackgroundCustomization";
    static const std::array<utils::json::OutField<BackgroundCustomization>, 3> JSON_FIELDS;
    bool operator==(const BackgroundCustomization&) const = default;
};

// --- Saved themes ------------------------------------------------------------

// Null as none, else the record.
utils::Result<std::optional<LogoCustomization>> read_optional_logo(const Value& value);
utils::Result<std::optional<BackgroundCustomization>> read_optional_background(const Value& value);
// An RFC 3339 string, as a UTC instant.
utils::Result<utils::UtcTime> read_date_time(const Value& value);

enum class ThemeKind { Mine, Imported, Library };
std::string_view theme_kind_name(ThemeKind kind); // "mine", "imported", "library"
utils::Result<ThemeKind> read_theme_kind(const Value& value);

// The colours of a saved theme: {"built_in": name} or {"custom": {"css": text}}.
struct SharedColors {
    struct BuiltIn {
        BuiltInTheme theme = BuiltInTheme::System;
        bool operator==(const BuiltIn&) const = default;
    };
    struct Custom {
        std::string css;
        bool operator==(const Custom&) const = default;
    };
    std::variant<BuiltIn, Custom> value = BuiltIn {};
    // {"built_in": name} or {"custom": {"css": text}}
    Value serialize() const;
    static utils::Result<SharedColors> deserialize(const Value& value);
    static constexpr std::string_view PAGE_NAME = "SharedColors";
    bool operator==(const SharedColors&) const = default;
};
// The content of the `custom` variant: `css` required, other keys skipped.
utils::Result<SharedColors::Custom> read_custom_colors(const Value& value);

struct SavedTheme {
    std::string id;
    std::string name;
    ThemeKind kind = ThemeKind::Mine;
    std::optional<std::string> library_id;
    std::optional<std::string> library_checksum;
    std::optional<std::string> fingerprint;
    SharedColors colors;
    std::optional<LogoCustomization> logo;
    std::optional<BackgroundCustomization> background;
    utils::UtcTime created_at;
    utils::UtcTime updated_at;
    // Every key of the stored object that is none of the eleven, kept.
    std::map<std::string, Value> other_keys;
    bool operator==(const SavedTheme&) const = default;
    // The eleven keys: the file holds them with `other_keys`, the page
    // these only.
    static constexpr std::string_view PAGE_NAME = "SavedTheme";
    static const std::array<utils::json::OutField<SavedTheme>, 11> JSON_FIELDS;
};

enum class SavedThemeField {
    Id,
    Name,
    Kind,
    LibraryId,
    LibraryChecksum,
    Fingerprint,
    Colors,
    Logo,
    Background,
    CreatedAt,
    UpdatedAt,
    Other
};
// Exact comparison with the eleven field names; anything else is Other.
SavedThemeField saved_theme_field(std::string_view key);

// Object only (no array form); keys matched exactly; other keys kept.
utils::Result<SavedTheme> saved_theme_from_value(const Value& value);
// None when the theme cannot be used: a blank id, a name empty once cleaned
// to at most 64 characters, or a look the look check refuses (strict about
// images unless the theme is the user's own). Drops a malformed library id;
// a library theme left without one becomes imported. The look comes back
// cleaned (tidied CSS, blank colours defaulted).
std::optional<SavedTheme> sanitize_saved_theme(SavedTheme theme);
// "th-" and 32 lower-case hexadecimal digits.
bool is_theme_library_id(std::string_view id);

struct SavedThemeEntry {
    enum class Kind { Usable, Unusable };
    Kind kind = Kind::Unusable;
    std::optional<SavedTheme> record; // Usable only: the cleaned theme
    std::optional<Value> as_found;    // the element as it stood in the file
    bool changed = false;
    bool operator==(const SavedThemeEntry&) const = default;
};

// One element of the `themes` array; never fails. An element that is not a
// usable saved theme is kept as found and sets `any_unusable`.
SavedThemeEntry read_saved_theme_entry(Value element, bool& any_unusable);
std::vector<SavedThemeEntry> collect_saved_theme_entries(std::vector<Value> elements, bool& any_unusable);

} // namespace state
