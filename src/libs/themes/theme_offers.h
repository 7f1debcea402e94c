#pragma once
// The theme the import dialog offers: a theme file read from a file or from
// a library download, held under an id until its parts are put on or a new
// offer replaces it. Only the latest offer is kept: the page offers one theme
// at a time. Interface thread.

#include "state/saved_themes.h"
#include "state/theme_look.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace libs::themes {

struct ThemeOffer {
    std::uint64_t id = 0;
    // Shared with a put-on's job, which stores the pictures without a copy.
    std::shared_ptr<const state::ThemeFile> file;
    state::ThemeSource source;
};

class ThemeOffers {
public:
    static constexpr std::string_view GONE = "This theme is no longer offered. Open it again.";

    // The new offer, in place of the one before: its id.
    std::uint64_t offer(state::ThemeFile file, state::ThemeSource source);
    // The offer of that id while it is the latest.
    const ThemeOffer* find(std::optional<std::uint64_t> id) const;

private:
    std::optional<ThemeOffer> m_offer;
    std::uint64_t m_last_id = 0;
};

// The import dialog's offers.
ThemeOffers& theme_offers();

} // namespace libs::themes
