#pragma once
// Images carried inside a theme (a theme file being offered, or a starter
// theme): the look names them by entry name, and before the look is shown,
// compared or saved those names become something the web view or the stores
// understand. Only look_with_saved_images writes (through the custom image
// store); everything else computes. Any thread.

#include "state/theme_look.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace libs::themes {

// A reference names a carried image when the map has it exactly.
bool names_carried_image(const state::ThemeFile& theme, const std::optional<std::string>& reference);

// "/custom-images/<name>" for the image's content (what storing it would
// give), or absent when the bytes are no image.
void carried_image_url(const state::ThemeFile& theme, std::optional<std::string>& reference);
state::ThemeLook look_with_custom_image_urls(const state::ThemeFile& theme);
// The same, storing each carried image; a reference whose image cannot be
// stored becomes absent.
state::ThemeLook look_with_saved_images(const state::ThemeFile& theme, const std::filesystem::path& image_folder,
    const std::filesystem::path& owned_list);
// "starter-themes/<id>/<name>" for a carried image of a starter theme.
void starter_image_url(std::string_view starter_id, const state::ThemeFile& theme,
    std::optional<std::string>& reference);
state::ThemeLook look_with_starter_image_urls(std::string_view starter_id, const state::ThemeFile& theme);

// The SHA-256 of the carried bytes instead of the name.
void image_ref_digest(const state::ThemeFile& theme, std::optional<std::string>& reference);
// SHA-256 of the compact, key-sorted JSON of name, colours, logo and
// background with image names replaced by their contents' digests.
std::string theme_fingerprint(const state::ThemeFile& theme);

struct PreviewBox {
    bool crop = false;
    int crop_width = 0;
    int crop_height = 0;
    int max_width = 0;
    int max_height = 0;
};
inline constexpr PreviewBox LOGO_PREVIEW { false, 0, 0, 320, 320 };
inline constexpr PreviewBox BACKGROUND_PREVIEW { true, 360, 628, 360, 628 };
// "data:image/png;base64,..." or "data:image/jpeg;base64,...", or none.
std::optional<std::string> preview_image_data_url(const state::ThemeFile& theme, bool in_use,
    const std::optional<std::string>& reference, const PreviewBox& box);
state::ThemeLook theme_file_preview_look(const state::ThemeFile& theme);

} // namespace libs::themes
