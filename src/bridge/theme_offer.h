#pragma once
// What the theme import dialog shows of an offered theme, written once for
// its JSON and for the page's ThemeOffer.

#include "state/theme_records.h"
#include "utils/json/json.h"
#include "utils/json/record_writer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bridge {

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

} // namespace bridge
