#pragma once
// What the Customize page does to the look, by name: one field of the logo
// or background record, a part's switch, a part started over, the colours
// put on; the colours editor's save and the colour set deleted; the theme a
// card stands for; and sharing a theme as a theme file. The edits and the
// stores' changes run on the interface thread; write_shared_theme is the
// blocking part of a share (images read or downloaded, the file written)
// and runs on any thread.

#include "libs/themes/theme_file.h"
#include "libs/themes/theme_operations.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace libs::themes {

// --- Look edits ------------------------------------------------------------

enum class LookPart { Logo, Background };
// "logo" or "background"; the sentence for anything else.
utils::Result<LookPart> look_part(std::string_view name);

inline constexpr std::string_view UNUSABLE_VALUE = "This value cannot be used.";
inline constexpr std::size_t MAX_LOOK_VALUE = 2048;

// One record field set to a text, or to none for an image: each runs as
// apply_logo_edit / apply_background_edit (the first edit while the part is
// off turns it on from the values the page showed). Image references must
// be a custom image's "/custom-images/<name>" or an https address: the page
// never names a file of this machine.
utils::Result<LookEdit> look_text_edit(LookPart part, std::string_view field, const std::optional<std::string>& value);
utils::Result<LookEdit> look_flag_edit(LookPart part, std::string_view field, bool value);
// The fields look_text_edit and look_flag_edit take, of either part, each once.
std::vector<std::string_view> look_text_fields();
std::vector<std::string_view> look_flag_fields();
// The part's switch alone, the record kept.
LookEdit look_enabled_edit(LookPart part, bool enabled);
// The part's default record with its switch off.
LookEdit look_reset_edit(LookPart part);
// kind "built_in" with a built-in theme's name, or "custom" with an id.
utils::Result<state::Theme> colors_choice(std::string_view kind, std::string_view id);

// --- Colours list ----------------------------------------------------------

inline constexpr std::string_view NO_COLORS_HERE
    = "There are no colors here. Each line should look like --color-primary: #3b82f6;";

struct CheckedColors {
    std::string name; // trimmed
    std::string css;  // tidied
    bool lines_left_out = false;
};
utils::Result<CheckedColors> check_colors_input(std::string_view name, std::string_view css);

struct SavedColors {
    std::string id;
    std::string css;
};
// The editor's Save: a new colour set (put on at once) or an edited one
// (only recorded as a look edit). The sentence the editor shows.
utils::Result<SavedColors> save_colors(ThemeStores& stores, const std::optional<std::string>& id, std::string_view name,
    std::string_view css);
// Removes the set; only when the list was saved, settings naming it go
// back to the built-in System colours (no look edit recorded).
void delete_colors(ThemeStores& stores, std::string_view id);

// --- Themes -----------------------------------------------------------------

inline constexpr std::string_view THEME_GONE = "This theme is gone. Pick another one.";
// kind "default", "saved" (a saved theme's id) or "starter" (a starter's id).
utils::Result<ThemeRef> find_theme_ref(ThemeStores& stores, std::string_view kind, std::string_view id);

// --- Sharing ----------------------------------------------------------------

// The save dialog's proposal: the name with " * / : < > ? \ | made "-",
// then ".kxtheme".
std::string share_file_name(std::string_view name);

struct SharedLook {
    ThemeLook look;
    std::string name;
};
struct ShareSource {
    std::variant<SharedLook, const StarterTheme*> what;
    std::string name() const;
};
ShareSource share_source_of(const ThemeRef& theme);
// The theme on screen while it is unchanged, else the look on screen named
// after its colours.
ShareSource current_share_source(ThemeStores& stores);

// Writes the theme file at (or beside) the chosen path; the written path,
// or the sentence of the error notice. Blocking.
utils::Result<std::filesystem::path> write_shared_theme(const ShareSource& source, const std::filesystem::path& chosen,
    const std::filesystem::path& custom_folder, const ImageDownloader& download = download_theme_image);
// The outcome as the user sees it: a success notice that shows the file, or
// the error notice.
void report_share(const utils::Result<std::filesystem::path>& written);
inline constexpr std::string_view SHARE_STOPPED = "Saving stopped unexpectedly.";

} // namespace libs::themes
