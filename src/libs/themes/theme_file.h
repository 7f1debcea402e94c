#pragma once
// Theme files (.kxtheme): a ZIP archive holding theme.json and the images it
// names. Reading trusts nothing: the whole file, the manifest and each image
// are capped (counting the bytes actually inflated), only regular files and
// folders may stand in the archive, names with a leading "/", "..", "\", ":"
// or NUL are refused, every text is cleaned, every colour checked, and an
// image must be an entry of the same archive whose content decodes as an
// image. Writing builds the archive in memory and replaces the target
// atomically. Blocking work; any thread; no shared state, apart from
// keep_theme_file_images, which stores through the custom image store.

#include "state/theme_look.h"
#include "utils/result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace libs::themes {

namespace fs = std::filesystem;

inline constexpr std::uint64_t MAX_THEME_FILE = 31'719'424;
inline constexpr std::uint64_t MAX_MANIFEST = 262'144;
inline constexpr std::uint64_t MAX_IMAGE = 10'485'760;

inline constexpr std::string_view TOO_LARGE = "This theme file is too large.";
inline constexpr std::string_view NOT_A_THEME = "This is not a Clackwave theme file.";
inline constexpr std::string_view DAMAGED = "This theme file is damaged.";
inline constexpr std::string_view NEWER_THEME = "This theme was made with a newer Clackwave. Update the app to use it.";
inline constexpr std::string_view NO_USABLE_COLORS = "This theme has no colors this app can use.";
inline constexpr std::string_view IMAGE_UNREADABLE = "This theme file is damaged: an image is missing or unreadable.";

// An opened archive in memory; entries are found by exact name.
class ThemeArchive {
public:
    // NOT_A_THEME when the bytes are no ZIP; DAMAGED when an entry is of
    // another kind than file or folder, has a refused name, is encrypted,
    // or a name stands twice.
    static utils::Result<ThemeArchive> open(std::string_view bytes);
    // The entry's bytes, none when there is no such file entry, DAMAGED
    // when it cannot be unpacked, TOO_LARGE above `cap` inflated bytes.
    utils::Result<std::optional<std::string>> read_capped(std::string_view name, std::uint64_t cap) const;

private:
    explicit ThemeArchive(std::string_view bytes) : m_bytes(bytes) {}
    std::string_view m_bytes;
    std::vector<std::string> m_files;
};

utils::Result<state::ThemeFile> import_theme_file(std::string_view bytes);
utils::Result<state::ThemeFile> read_theme_file_at(const fs::path& path);
// Adds the referenced image to `images`; the reference comes back as it was.
utils::Result<std::optional<std::string>> read_theme_image(const ThemeArchive& archive,
    const std::optional<std::string>& reference, std::map<std::string, std::string>& images);

// Stores the carried images in the custom image store and points the look
// at them; the files this call created, so a caller that cannot keep the
// theme can delete them. A failed store deletes what this call created.
utils::Result<std::vector<fs::path>> keep_theme_file_images(state::ThemeFile& theme, const fs::path& image_folder,
    const fs::path& owned_list);
// The same for a look whose images stay where they are (an offer that may be
// put on again).
utils::Result<std::vector<fs::path>> keep_carried_images(state::ThemeLook& look,
    const std::map<std::string, std::string>& images, const fs::path& image_folder, const fs::path& owned_list);
utils::Result<std::vector<fs::path>> keep_theme_file_images(state::ThemeFile& theme);

// --- Export -----------------------------------------------------------------

// "My <name> theme", the colours-list entry's name, or "My theme".
std::string colors_display_name(const state::AppConfig& config, const state::ThemesConfig& colors);
struct SavePath {
    fs::path path;
    std::string base_name;
};
utils::Result<SavePath> theme_file_save_path(const fs::path& chosen);
utils::Result<std::string> read_local_image(const fs::path& path);
// Downloads one https address (capped, timed out); the message of
// fetch_theme_image on failure.
using ImageDownloader = std::function<utils::Result<std::string>(const std::string& url)>;
utils::Result<std::string> download_theme_image(const std::string& url);
// The archive name given to the image ("<base>.<ext>"), or none when the
// image is not in use or the reference is blank.
utils::Result<std::optional<std::string>> fetch_theme_image(std::string_view reference, std::string_view base_name,
    bool in_use, std::map<std::string, std::string>& images, const fs::path& custom_folder,
    const ImageDownloader& download = download_theme_image);
// Shrinks still images as the writer's rules say, writes theme.json first
// and then the images by name, and replaces `path` atomically.
utils::Result<void> export_theme_file(const state::ThemeFile& theme, const fs::path& path);
// The archive bytes export_theme_file writes (for tests and the writer).
utils::Result<std::string> build_theme_archive(const state::ThemeFile& theme, std::int64_t mtime);
// One image as the export stores it: possibly turned, cropped, shrunk and
// re-encoded, or the incoming bytes.
std::string shrink_theme_image(std::string_view bytes, bool is_background);

} // namespace libs::themes
