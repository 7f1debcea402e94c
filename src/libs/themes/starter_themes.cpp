#include "libs/themes/starter_themes.h"

#include "libs/themes/carried_images.h"
#include "libs/themes/theme_file.h"
#include "state/theme_share.h"
#include "utils/log.h"

namespace libs::themes {

std::optional<StarterTheme> load_starter_theme(const StarterThemeRow& row)
{
    auto file = import_theme_file(row.bytes);
    if (file.is_error()) {
        utils::warn("❌ The starter theme '{}' could not be read: {}", row.id, file.error().message());
        return std::nullopt;
    }
    return StarterTheme { std::string(row.id), file.release_value(), row.bytes };
}

const std::vector<StarterTheme>& starter_themes()
{
    static const std::vector<StarterTheme> themes = [] {
        std::vector<StarterTheme> out;
        for (const auto& row : starter_theme_rows()) {
            if (auto theme = load_starter_theme(row))
                out.push_back(std::move(*theme));
        }
        return out;
    }();
    return themes;
}

const StarterTheme* find_starter_theme(std::string_view id)
{
    for (const auto& theme : starter_themes()) {
        if (theme.id == id)
            return &theme;
    }
    return nullptr;
}

std::string starter_listed_id(std::string_view id)
{
    return "starter:" + std::string(id);
}

std::optional<StarterImage> starter_theme_image(std::string_view id, std::string_view name)
{
    const StarterTheme* theme = find_starter_theme(id);
    if (!theme)
        return std::nullopt;
    auto found = theme->file.images.find(std::string(name));
    if (found == theme->file.images.end())
        return std::nullopt;
    auto kind = state::image_extension_of(found->second);
    if (!kind)
        return std::nullopt;
    std::string_view type = *kind == "png" ? "image/png"
        : *kind == "jpg"                   ? "image/jpeg"
        : *kind == "gif"                   ? "image/gif"
        : *kind == "webp"                  ? "image/webp"
                                           : "image/bmp";
    return StarterImage { found->second, type };
}

ListedTheme listed_starter_theme(const StarterTheme& theme, const std::filesystem::path& image_folder,
    const std::filesystem::path& owned_list)
{
    return ListedTheme { look_with_saved_images(theme.file, image_folder, owned_list), starter_listed_id(theme.id),
        theme.file.name, utils::UtcTime {}, state::ListedKind::Starter };
}

ListedTheme listed_saved_theme(const state::SavedTheme& theme)
{
    return ListedTheme { state::look_of(theme), theme.id, theme.name, theme.updated_at,
        state::listed_kind(theme.kind) };
}

std::vector<ListedTheme> listed_themes(const state::SavedThemes& store, const std::filesystem::path& image_folder,
    const std::filesystem::path& owned_list)
{
    std::vector<ListedTheme> out;
    for (const auto& entry : store.entries) {
        if (entry.kind == state::SavedThemeEntry::Kind::Usable && entry.record)
            out.push_back(listed_saved_theme(*entry.record));
    }
    for (const auto& theme : starter_themes())
        out.push_back(listed_starter_theme(theme, image_folder, owned_list));
    return out;
}

} // namespace libs::themes
