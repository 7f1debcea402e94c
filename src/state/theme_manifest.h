#pragma once
// theme.json, the manifest of a theme file: its record, its strict reader
// (keys matched exactly, each once; unknown keys skipped; "colors" exactly
// one of "built_in" or "custom") and its writer (pretty JSON, keys in field
// order, absent optional parts left out). Also the version check run on the
// same bytes first, and the conversions between the manifest's colours and
// the look's. Pure; any thread.

#include "state/theme_records.h"
#include "utils/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace state {

struct ColorsV1 {
    struct BuiltIn {
        std::string name; // free text; the import matches it against the 36
        bool operator==(const BuiltIn&) const = default;
    };
    struct Custom {
        std::string css;
        bool operator==(const Custom&) const = default;
    };
    std::variant<BuiltIn, Custom> value;
    bool operator==(const ColorsV1&) const = default;
};

struct ManifestV1 {
    std::uint32_t format = 1;
    std::string name;
    std::optional<std::string> author;
    std::optional<std::string> description;
    ColorsV1 colors;
    std::optional<LogoCustomization> logo;             // image fields: entry names
    std::optional<BackgroundCustomization> background; // likewise

    static utils::Result<ManifestV1> deserialize(std::string_view bytes);
    std::string serialize() const;
    bool operator==(const ManifestV1&) const = default;
};

enum class ManifestVersion { NotATheme, Newer, Readable };
// Generic JSON whose top level is an object with a non-negative integer
// "format": 0 and 1 readable, 2 and above newer.
ManifestVersion manifest_version(std::string_view bytes);

// None when the built-in name is not one of the 36 (exact case).
std::optional<SharedColors> colors_from_manifest(const ColorsV1& colors);
ColorsV1 colors_for_manifest(const SharedColors& colors);

std::string open_error_text(std::string_view error);
std::string write_error_text(std::string_view error);

} // namespace state
