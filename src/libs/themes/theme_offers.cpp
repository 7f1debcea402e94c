#include "libs/themes/theme_offers.h"

namespace libs::themes {

std::uint64_t ThemeOffers::offer(state::ThemeFile file, state::ThemeSource source)
{
    m_offer = ThemeOffer { ++m_last_id, std::make_shared<const state::ThemeFile>(std::move(file)), std::move(source) };
    return m_offer->id;
}

const ThemeOffer* ThemeOffers::find(std::optional<std::uint64_t> id) const
{
    if (!m_offer || !id || *id != m_offer->id)
        return nullptr;
    return &*m_offer;
}

ThemeOffers& theme_offers()
{
    static ThemeOffers offers;
    return offers;
}

} // namespace libs::themes
