#include "libs/themes/theme_file.h"

#include "libs/online/http.h"
#include "libs/online/services.h"
#include "libs/themes/custom_images.h"
#include "libs/themes/image_codec.h"
#include "platform/file.h"
#include "platform/module.h"
#include "state/soundpack_library/archive/zip_module.h"
#include "state/soundpack_library/zip_reader.h"
#include "state/theme_manifest.h"
#include "state/theme_share.h"
#include "utils/file_names.h"
#include "utils/text.h"

#include <fmt/format.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>

namespace libs::themes {

namespace {

using ZipEntry = state::soundpack_library::ZipReader::Entry;
using ZipType = state::soundpack_library::ZipReader::Type;

// libarchive lives in the archive module, opened by the first theme file.
utils::Result<const state::soundpack_library::archive::Functions*> zip_functions()
{
    auto table = platform::module_table<state::soundpack_library::archive::Functions>(
        state::soundpack_library::archive::MODULE_FILE, state::soundpack_library::archive::ENTRY);
    if (table.is_error())
        return utils::Error(fmt::format("The archive module is missing: {}", table.error().message()));
    return table.value();
}

// One reader over the theme file's bytes, freed with it.
class MemoryReader {
public:
    static utils::Result<MemoryReader> open(std::string_view bytes, std::string_view refusal)
    {
        const state::soundpack_library::archive::Functions* zip = TRY(zip_functions());
        std::string why;
        struct archive* a = zip->open_memory(bytes.data(), bytes.size(), why);
        if (!a)
            return utils::Error(std::string(refusal));
        return MemoryReader(zip, a);
    }
    MemoryReader(MemoryReader&& other) noexcept : m_zip(other.m_zip), m_archive(std::exchange(other.m_archive, nullptr))
    {
    }
    MemoryReader(const MemoryReader&) = delete;
    ~MemoryReader()
    {
        if (m_archive)
            m_zip->close(m_archive);
    }
    // 1 with the entry, 0 at the end, -1 when the archive is damaged.
    int next(ZipEntry& entry)
    {
        std::string why;
        return m_zip->next(m_archive, entry, why);
    }
    long read(char* buffer, std::size_t size)
    {
        std::string why;
        return m_zip->read(m_archive, buffer, size, why);
    }

private:
    MemoryReader(const state::soundpack_library::archive::Functions* zip, struct archive* a) : m_zip(zip), m_archive(a)
    {
    }
    const state::soundpack_library::archive::Functions* m_zip;
    struct archive* m_archive;
};

// At most cap + 1 bytes, so a caller can tell a file over its cap.
utils::Result<std::string> read_up_to(int fd, std::uint64_t cap, std::uint64_t size_hint = 0)
{
    std::string bytes;
    bytes.reserve(std::size_t(std::min(size_hint, cap + 1)));
    char buffer[65536];
    while (bytes.size() <= cap) {
        auto got = platform::read_some(fd, buffer, std::min<std::uint64_t>(sizeof buffer, cap + 1 - bytes.size()));
        if (got.is_error()) {
            if (got.error().code() == EINTR)
                continue;
            return got.release_error();
        }
        if (got.value() == 0)
            break;
        bytes.append(buffer, got.value());
    }
    return bytes;
}

utils::Error error(std::string_view message)
{
    return utils::Error(std::string(message));
}

} // namespace

utils::Result<ThemeArchive> ThemeArchive::open(std::string_view bytes)
{
    MemoryReader reader = TRY(MemoryReader::open(bytes, NOT_A_THEME));
    ThemeArchive archive(bytes);
    std::set<std::string> seen;
    bool first = true;
    ZipEntry entry;
    while (true) {
        int status = reader.next(entry);
        if (status == 0)
            break;
        if (status < 0)
            return error(first ? NOT_A_THEME : DAMAGED);
        first = false;
        if (entry.type == ZipType::Other || utils::is_unsafe_entry_path(entry.name) || entry.encrypted)
            return error(DAMAGED);
        if (!seen.insert(entry.name).second)
            return error(DAMAGED);
        if (entry.type == ZipType::File)
            archive.m_files.push_back(entry.name);
    }
    return archive;
}

utils::Result<std::optional<std::string>> ThemeArchive::read_capped(std::string_view name, std::uint64_t cap) const
{
    if (std::find(m_files.begin(), m_files.end(), name) == m_files.end())
        return std::optional<std::string>();
    MemoryReader reader = TRY(MemoryReader::open(m_bytes, DAMAGED));
    ZipEntry entry;
    while (true) {
        int status = reader.next(entry);
        if (status == 0)
            return std::optional<std::string>();
        if (status < 0)
            return error(DAMAGED);
        if (entry.name != name || entry.type != ZipType::File)
            continue;
        std::string out;
        // The declared size only sizes the buffer; the cap counts what is inflated.
        if (entry.size > 0)
            out.reserve(std::size_t(std::min<std::uint64_t>(std::uint64_t(entry.size), cap)));
        char buffer[65536];
        while (true) {
            long got = reader.read(buffer, sizeof buffer);
            if (got < 0)
                return error(DAMAGED);
            if (got == 0)
                break;
            // Counted on what was inflated, so a small entry that unpacks
            // to gigabytes stops at the cap.
            if (out.size() + std::size_t(got) > cap)
                return error(TOO_LARGE);
            out.append(buffer, std::size_t(got));
        }
        return std::optional<std::string>(std::move(out));
    }
}

utils::Result<std::optional<std::string>> read_theme_image(const ThemeArchive& archive,
    const std::optional<std::string>& reference, std::map<std::string, std::string>& images)
{
    if (!reference)
        return std::optional<std::string>();
    if (!utils::is_valid_folder_name(*reference) || *reference == "theme.json")
        return error(IMAGE_UNREADABLE);
    auto bytes = TRY(archive.read_capped(*reference, MAX_IMAGE));
    if (!bytes || !state::image_extension_of(*bytes) || !decoded_image_type(*bytes))
        return error(IMAGE_UNREADABLE);
    images.insert_or_assign(*reference, std::move(*bytes));
    return reference;
}

utils::Result<state::ThemeFile> import_theme_file(std::string_view bytes)
{
    if (bytes.size() > MAX_THEME_FILE)
        return error(TOO_LARGE);
    auto archive = TRY(ThemeArchive::open(bytes));
    auto manifest_bytes = TRY(archive.read_capped("theme.json", MAX_MANIFEST));
    if (!manifest_bytes)
        return error(NOT_A_THEME);
    switch (state::manifest_version(*manifest_bytes)) {
    case state::ManifestVersion::NotATheme:
        return error(NOT_A_THEME);
    case state::ManifestVersion::Newer:
        return error(NEWER_THEME);
    case state::ManifestVersion::Readable:
        break;
    }
    auto manifest = state::ManifestV1::deserialize(*manifest_bytes);
    if (manifest.is_error())
        return error(DAMAGED);
    state::ManifestV1& m = manifest.value();

    state::ThemeFile theme;
    auto name = state::clean_name(m.name, 64);
    if (!name)
        return error(DAMAGED);
    theme.name = std::move(*name);
    if (m.author)
        theme.author = state::clean_name(*m.author, 64);
    if (m.description)
        theme.description = state::clean_description(*m.description);

    auto colors = state::colors_from_manifest(m.colors);
    if (!colors)
        return error(DAMAGED);
    if (auto* custom = std::get_if<state::SharedColors::Custom>(&colors->value)) {
        custom->css = state::tidy_css(custom->css);
        if (custom->css.empty())
            return error(NO_USABLE_COLORS);
    }
    theme.look.colors = std::move(*colors);

    if (m.logo) {
        state::LogoCustomization logo = *m.logo;
        state::LogoCustomization defaults;
        logo.border_color = TRY(state::check_theme_color(logo.border_color, defaults.border_color));
        logo.text_color = TRY(state::check_theme_color(logo.text_color, defaults.text_color));
        logo.shadow_color = TRY(state::check_theme_color(logo.shadow_color, defaults.shadow_color));
        logo.background_color = TRY(state::check_theme_color(logo.background_color, defaults.background_color));
        logo.muted_background = TRY(state::check_theme_color(logo.muted_background, defaults.muted_background));
        logo.background_image = TRY(read_theme_image(archive, logo.background_image, theme.images));
        logo.muted_background_image = TRY(read_theme_image(archive, logo.muted_background_image, theme.images));
        if (!logo.background_image)
            logo.use_background_image = false;
        if (!logo.muted_background_image)
            logo.use_muted_background_image = false;
        theme.look.logo = std::move(logo);
    }
    if (m.background) {
        state::BackgroundCustomization background = *m.background;
        background.background_color = TRY(
            state::check_theme_color(background.background_color, state::BackgroundCustomization {}.background_color));
        background.background_image = TRY(read_theme_image(archive, background.background_image, theme.images));
        if (!background.background_image)
            background.use_image = false;
        theme.look.background = std::move(background);
    }
    return theme;
}

utils::Result<state::ThemeFile> read_theme_file_at(const fs::path& path)
{
    auto status = platform::file_status(path);
    if (status.is_error())
        return utils::Error(state::open_error_text(std::strerror(status.error().code())));
    if (!status->is_regular())
        return error(NOT_A_THEME);
    auto fd = platform::open_file(path, platform::OpenMode {});
    if (fd.is_error())
        return utils::Error(state::open_error_text(std::strerror(fd.error().code())));
    status = platform::descriptor_status(fd.value().get());
    if (status.is_error())
        return utils::Error(state::open_error_text(std::strerror(status.error().code())));
    if (!status->is_regular())
        return error(NOT_A_THEME);
    auto read = read_up_to(fd.value().get(), MAX_THEME_FILE, status->size);
    if (read.is_error())
        return utils::Error(state::open_error_text(std::strerror(read.error().code())));
    std::string bytes = read.release_value();
    if (bytes.size() > MAX_THEME_FILE)
        return error(TOO_LARGE);
    fd.value().reset();
    return import_theme_file(bytes);
}

utils::Result<std::vector<fs::path>> keep_carried_images(state::ThemeLook& look,
    const std::map<std::string, std::string>& images, const fs::path& image_folder, const fs::path& owned_list)
{
    std::vector<fs::path> created;
    std::map<std::string, std::string> urls;
    for (const auto& [name, bytes] : images) {
        auto stored = store_custom_image(image_folder, owned_list, bytes);
        if (stored.is_error()) {
            for (const auto& file : created)
                (void)platform::remove_file(file);
            return utils::Error(fmt::format("Could not save the theme's images. {}", stored.error().message()));
        }
        if (stored.value().created)
            created.push_back(image_folder / stored.value().file_name);
        urls[name] = std::string(REFERENCE_PREFIX) + stored.value().file_name;
    }
    if (look.logo) {
        state::rename_image_ref(urls, look.logo->background_image);
        state::rename_image_ref(urls, look.logo->muted_background_image);
    }
    if (look.background)
        state::rename_image_ref(urls, look.background->background_image);
    return created;
}

utils::Result<std::vector<fs::path>> keep_theme_file_images(state::ThemeFile& theme, const fs::path& image_folder,
    const fs::path& owned_list)
{
    auto created = TRY(keep_carried_images(theme.look, theme.images, image_folder, owned_list));
    theme.images.clear();
    return created;
}

utils::Result<std::vector<fs::path>> keep_theme_file_images(state::ThemeFile& theme)
{
    return keep_theme_file_images(theme, custom_images_dir(), owned_images_path());
}

// --- Export -----------------------------------------------------------------

std::string colors_display_name(const state::AppConfig& config, const state::ThemesConfig& colors)
{
    if (const auto* built_in = std::get_if<state::Theme::BuiltIn>(&config.theme.value))
        return fmt::format("My {} theme", state::built_in_theme_name(built_in->theme));
    auto found = colors.custom_themes.find(std::get<state::Theme::Custom>(config.theme.value).name);
    if (found != colors.custom_themes.end())
        return found->second.name;
    return "My theme";
}

utils::Result<SavePath> theme_file_save_path(const fs::path& chosen)
{
    std::string file_name = utils::lossy_utf8(chosen.filename().string());
    std::string extension = chosen.extension().string();
    bool ours = extension.size() == 8;
    for (std::size_t i = 0; ours && i < extension.size(); ++i)
        ours = std::tolower(static_cast<unsigned char>(extension[i])) == ".kxtheme"[i];
    if (ours)
        return SavePath { chosen, utils::lossy_utf8(chosen.stem().string()) };
    fs::path final_path = chosen;
    final_path += ".kxtheme";
    if (platform::link_status(final_path))
        return utils::Error(fmt::format("There is already a file called \"{}.{}\". Share again and pick another name.",
            file_name, "kxtheme"));
    return SavePath { final_path, file_name };
}

utils::Result<std::string> read_local_image(const fs::path& path)
{
    auto fd = platform::open_file(path, platform::OpenMode {});
    if (fd.is_error())
        return utils::Error(fmt::format("Could not read the image '{}'. Pick it again and retry.", path.string()));
    auto read = read_up_to(fd.value().get(), MAX_IMAGE);
    if (read.is_error())
        return utils::Error(
            fmt::format("Could not read the image '{}': {}", path.string(), std::strerror(read.error().code())));
    std::string bytes = read.release_value();
    if (bytes.size() > MAX_IMAGE)
        return utils::Error(fmt::format("The image '{}' is larger than 10 MB. Use a smaller one.", path.string()));
    return bytes;
}

utils::Result<std::string> download_theme_image(const std::string& url)
{
    std::string body;
    auto response = libs::online::get(url,
        libs::online::options_for(libs::online::Services::from_build(), MAX_IMAGE, false), [&](std::string_view piece) {
            body.append(piece);
            return true;
        });
    if (response.outcome == libs::online::Response::Outcome::NoClient)
        return utils::Error(response.start_failure());
    if (response.outcome == libs::online::Response::Outcome::TooLarge)
        return utils::Error(fmt::format("The image {} is larger than 10 MB. Use a smaller one.", url));
    if (!response.success())
        return utils::Error(fmt::format(
            "Could not download the image {}. Check your connection, or pick the image from your computer.", url));
    return body;
}

utils::Result<std::optional<std::string>> fetch_theme_image(std::string_view reference, std::string_view base_name,
    bool in_use, std::map<std::string, std::string>& images, const fs::path& custom_folder,
    const ImageDownloader& download)
{
    std::string trimmed(utils::trim(reference));
    if (!in_use || trimmed.empty())
        return std::optional<std::string>();
    std::string bytes;
    if (trimmed.starts_with(REFERENCE_PREFIX)) {
        auto file = custom_image_path(custom_folder, trimmed);
        if (!file)
            return utils::Error(fmt::format("Could not read the image '{}'.", trimmed));
        bytes = TRY(read_local_image(*file));
    } else if (trimmed.starts_with("https://") || trimmed.starts_with("http://")) {
        bytes = TRY(download(trimmed));
    } else {
        bytes = TRY(read_local_image(trimmed));
    }
    auto type = state::image_extension_of(bytes);
    if (!type || !decoded_image_type(bytes))
        return utils::Error(fmt::format("'{}' is not a PNG, JPEG, GIF, WebP or BMP image.", trimmed));
    std::string name = fmt::format("{}.{}", base_name, *type);
    images.insert_or_assign(name, std::move(bytes));
    return std::optional<std::string>(name);
}

namespace {

int round_half_up(double value)
{
    return int(std::floor(value + 0.5));
}

} // namespace

std::string shrink_theme_image(std::string_view bytes, bool is_background)
{
    std::string incoming(bytes);
    if (is_animated_image(bytes) || !image_dimensions_ok(bytes))
        return incoming;
    Picture picture = decode_picture(bytes);
    if (!picture)
        return incoming;
    picture = apply_exif_orientation(std::move(picture), jpeg_exif_orientation(bytes));
    int box_w = 960;
    int box_h = 960;
    if (is_background) {
        int w = picture.width();
        int h = picture.height();
        int crop_w = std::max(1, std::min(w, round_half_up(h * 47.0 / 60.0)));
        int crop_h = std::max(1, std::min(h, round_half_up(w * 60.0 / 47.0)));
        picture = crop_picture(picture, (w - crop_w) / 2, (h - crop_h) / 2, crop_w, crop_h);
        box_w = 1692;
        box_h = 2160;
    }
    if (picture.width() > box_w || picture.height() > box_h) {
        double scale = std::min(double(box_w) / picture.width(), double(box_h) / picture.height());
        int w = std::max(1, std::min(box_w, int(std::lround(picture.width() * scale))));
        int h = std::max(1, std::min(box_h, int(std::lround(picture.height() * scale))));
        picture = resize_picture(picture, w, h, ResizeFilter::Lanczos3);
    }
    if (!picture)
        return incoming;
    bool transparent = picture.is_transparent();
    bool was_png = state::image_extension_of(bytes) == std::optional<std::string_view>("png");
    bool as_png = is_background ? transparent : (transparent || was_png);
    auto encoded = as_png ? encode_png(picture) : encode_jpeg(picture, 85);
    if (encoded && encoded->size() < bytes.size())
        return std::move(*encoded);
    return incoming;
}

namespace {

std::string stem_of(std::string_view name)
{
    std::size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

} // namespace

utils::Result<std::string> build_theme_archive(const state::ThemeFile& theme, std::int64_t mtime)
{
    if (!std::holds_alternative<state::SharedColors>(theme.look.colors))
        return utils::Error(state::write_error_text("its colors are missing from the colors list"));
    std::string background_name;
    if (theme.look.background && theme.look.background->background_image)
        background_name = *theme.look.background->background_image;
    std::map<std::string, std::string> renamed; // old name -> archive name
    std::map<std::string, std::string> entries; // archive name -> bytes, in byte order
    for (const auto& [name, bytes] : theme.images) {
        std::string stored = shrink_theme_image(bytes, name == background_name);
        auto ext = state::image_extension_of(stored);
        std::string archive_name = fmt::format("{}.{}", stem_of(name), ext ? *ext : std::string_view("png"));
        renamed[name] = archive_name;
        entries[archive_name] = std::move(stored);
    }
    state::ManifestV1 manifest;
    manifest.format = 1;
    manifest.name = theme.name;
    manifest.author = theme.author;
    manifest.description = theme.description;
    manifest.colors = state::colors_for_manifest(state::colors_of(theme.look));
    manifest.logo = theme.look.logo;
    manifest.background = theme.look.background;
    if (manifest.logo) {
        state::rename_image_ref(renamed, manifest.logo->background_image);
        state::rename_image_ref(renamed, manifest.logo->muted_background_image);
    }
    if (manifest.background)
        state::rename_image_ref(renamed, manifest.background->background_image);
    std::string manifest_text = manifest.serialize();

    const state::soundpack_library::archive::Functions* zip = TRY(zip_functions());
    std::vector<state::soundpack_library::archive::WriteEntry> items;
    items.push_back({ "theme.json", manifest_text.data(), manifest_text.size(), true });
    for (const auto& [name, bytes] : entries)
        items.push_back({ name.c_str(), bytes.data(), bytes.size(), false });
    std::string out;
    std::string why;
    if (!zip->write_zip(items.data(), items.size(), mtime, out, why))
        return utils::Error(state::write_error_text(why));
    return out;
}

utils::Result<void> export_theme_file(const state::ThemeFile& theme, const fs::path& path)
{
    std::string bytes = TRY(build_theme_archive(theme, std::time(nullptr)));
    if (auto written = platform::replace_file(path, bytes); written.is_error())
        return utils::Error(fmt::format("Could not save the file: {}",
            written.error().code() ? std::strerror(written.error().code()) : written.error().message()));
    return {};
}

} // namespace libs::themes
