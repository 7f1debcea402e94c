#pragma once
// Records the bridge's own commands answer with, each field declared once
// for its JSON and for the page's interface of the same name.

#include "state/theme_records.h"
#include "utils/json/json.h"
#include "utils/json/record_writer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

} // namespace bridge
