#pragma once
// Records the bridge's own commands answer with, each field declared once
// for its JSON and for the page's interface of the same name.

#include "state/soundpack_library/metadata.h"
#include "state/theme_records.h"
#include "utils/json/json.h"
#include "utils/json/record_writer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bridge {

// What the theme import dialog shows of an offered theme.
struct ThemeOffer {
    std::string name;
    std::optional<std::string> author;
    std::optional<std::string> description;
    state::SharedColors colors;
    std::optional<state::LogoCustomization> logo;
    std::optional<state::BackgroundCustomization> background;
    std::optional<std::uint64_t> size;
    // The library's identifier of the theme; none for a theme file.
    std::optional<std::string> library_id;
    std::uint64_t offer_id = 0;

    static constexpr std::string_view PAGE_NAME = "ThemeOffer";
    static const std::array<utils::json::OutField<ThemeOffer>, 9> JSON_FIELDS;
};

// What the app information panel shows; read fresh on every call.
struct AppInfo {
    std::string executable_path;
    std::string working_dir;
    std::string data_dir;
    bool data_dir_exists = false;
    std::string config_file;
    bool config_file_exists = false;
    std::string os;
    std::string arch;

    static constexpr std::string_view PAGE_NAME = "AppInfo";
    static const std::array<utils::json::OutField<AppInfo>, 8> JSON_FIELDS;
};

// A starter theme as the Themes tab lists it.
struct StarterTheme {
    std::string id;
    std::string name;
    state::SharedColors colors;
    std::optional<state::LogoCustomization> logo;
    std::optional<state::BackgroundCustomization> background;

    static constexpr std::string_view PAGE_NAME = "StarterTheme";
    static const std::array<utils::json::OutField<StarterTheme>, 5> JSON_FIELDS;
};

// The pack cache as the pages read it.
struct PackList {
    std::vector<std::reference_wrapper<const state::soundpack_library::SoundpackMetadata>> soundpacks;
    std::uint64_t keyboard_count = 0;
    std::uint64_t mouse_count = 0;
    std::uint64_t last_scan = 0;
    std::vector<std::string> default_pins;

    static constexpr std::string_view PAGE_NAME = "PackList";
    static const std::array<utils::json::OutField<PackList>, 4> JSON_FIELDS;
};

// A file the user chose.
struct ChosenFile {
    std::string file_name;
    std::string token;

    static constexpr std::string_view PAGE_NAME = "ChosenFile";
    static const std::array<utils::json::OutField<ChosenFile>, 2> JSON_FIELDS;
};

// The newest lines of the log ring and how many it keeps.
struct LogLines {
    std::vector<std::string> lines;
    std::uint64_t kept = 0;

    static constexpr std::string_view PAGE_NAME = "LogLines";
    static const std::array<utils::json::OutField<LogLines>, 2> JSON_FIELDS;
};

} // namespace bridge
