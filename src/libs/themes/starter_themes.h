#pragma once
// The four starter themes built into the program (theme files zipped at
// build time from assets/starter-themes/), read once on first use, and the
// list of selectable themes: the readable saved themes in store order, then
// the starter themes. Any thread; the list is built once and then read
// without a lock.

#include "state/saved_themes.h"
#include "state/theme_look.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace libs::themes {

using state::ListedTheme;
using state::ThemeFile;

struct StarterThemeRow {
    std::string_view id;
    std::string_view bytes;
};
// The embedded files, in table order (generated).
const std::vector<StarterThemeRow>& starter_theme_rows();

struct StarterTheme {
    std::string id;
    ThemeFile file;
    std::string_view bytes;
};

// None (and a log line) when the embedded file cannot be read.
std::optional<StarterTheme> load_starter_theme(const StarterThemeRow& row);
const std::vector<StarterTheme>& starter_themes();
const StarterTheme* find_starter_theme(std::string_view id);
// "starter:<id>".
std::string starter_listed_id(std::string_view id);

struct StarterImage {
    std::string_view bytes;
    std::string_view content_type;
};
std::optional<StarterImage> starter_theme_image(std::string_view id, std::string_view name);

// The starter's look with its images saved as custom images.
ListedTheme listed_starter_theme(const StarterTheme& theme, const std::filesystem::path& image_folder,
    const std::filesystem::path& owned_list);
ListedTheme listed_saved_theme(const state::SavedTheme& theme);
std::vector<ListedTheme> listed_themes(const state::SavedThemes& store, const std::filesystem::path& image_folder,
    const std::filesystem::path& owned_list);

} // namespace libs::themes
