#pragma once
// The custom image store: every image a look shows (picked by the user, or
// carried by a theme file or a starter theme) is kept once, in one folder,
// under a name made from its content ("img-" and 32 hex digits of its
// SHA-256, then the extension of its real type), and looks refer to it as
// "/custom-images/<name>". owned-images.json lists the images this copy
// created, with the time a clean-up first found each unused; the clean-up
// deletes only those, more than a week after that mark, when no settings
// file, saved-themes file or set-aside copy of them names them.
//
// Only content that decodes as PNG, JPEG, GIF, WebP, BMP or ICO is stored,
// always under the extension of what it really is, so a stored file can
// never be served as markup or script. A new file is written to a temporary
// name and published with a hard link (so it never replaces what another
// writer published first), an existing file of another length or kind is
// replaced by a rename. CUSTOM_IMAGES_LOCK serialises stores and the
// clean-up within the process. Any thread.

#include "utils/result.h"
#include "utils/rfc3339.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace libs::themes {

namespace fs = std::filesystem;

inline constexpr std::string_view NOT_AN_IMAGE = "This is not a PNG, JPEG, GIF, WebP or BMP image.";
inline constexpr std::string_view REFERENCE_PREFIX = "/custom-images/";

extern std::mutex CUSTOM_IMAGES_LOCK;

// SHA-256 as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

// "img-<32 hex>.<ext>" for content that decodes as an image; NOT_AN_IMAGE
// otherwise.
utils::Result<std::string> custom_image_file_name(std::string_view bytes);

struct StoredImage {
    std::string file_name;
    bool created = false; // this call made the file
};
utils::Result<StoredImage> store_custom_image(const fs::path& folder, const fs::path& owned_list,
    std::string_view bytes);

// The folder under the per-user root and the list in the data folder.
fs::path custom_images_dir();
fs::path owned_images_path();
struct SavedImage {
    std::string reference; // "/custom-images/<name>"
    bool created = false;
};
utils::Result<SavedImage> save_custom_image(std::string_view bytes);
// The image picker's saver (utils::path::copy_file): the picked file's
// extension plays no part, only what its bytes decode as. The reference.
utils::Result<std::string> save_picked_image(std::string bytes, std::optional<std::string> extension);

// The file a "/custom-images/<name>" reference stands for, only when the
// name is one plain file name; none for anything else.
std::optional<fs::path> custom_image_path(const fs::path& folder, std::string_view reference);

using OwnedMarks = std::map<std::string, std::optional<utils::UtcTime>>; // name -> unused since
struct OwnedList {
    OwnedMarks images;
};
struct OwnedSetAside {};
struct OwnedUnreadable {
    std::string message;
};
using OwnedImagesState = std::variant<OwnedList, OwnedSetAside, OwnedUnreadable>;

// "images" may be missing; other keys skipped; a second "images", a value
// that is neither null nor an RFC 3339 text, or not JSON: damaged.
utils::Result<OwnedMarks> deserialize_owned_images(std::string_view text);
OwnedImagesState load_owned_images(const fs::path& path);
void save_owned_images(const fs::path& path, const OwnedMarks& images);
// Only a not-found answer (links are not followed).
bool image_file_is_gone(const fs::path& path);

// --- Clean-up ---------------------------------------------------------------

// The two files (missing ones skipped) and every entry of `folder` whose
// name contains ".corrupt", each followed by a line break.
utils::Result<std::string> read_image_reference_text(const fs::path& config_file, const fs::path& saved_themes_file,
    const fs::path& folder);
// Marks owned images found unused, deletes those unused for more than
// `age_limit_seconds` (and still unnamed in a fresh reading), returns the
// deleted paths. Holds CUSTOM_IMAGES_LOCK throughout.
std::vector<fs::path> remove_unused_images(const fs::path& image_folder, const fs::path& owned_list,
    const fs::path& config_file, const fs::path& saved_themes_file, const fs::path& corrupt_folder,
    std::int64_t age_limit_seconds, utils::UtcTime now);
// The thread body: waits 120 s, then one run over the standard places.
void unused_image_cleanup(fs::path image_folder);
// Starts the thread when the custom image folder exists.
void spawn_unused_image_cleanup();

} // namespace libs::themes
