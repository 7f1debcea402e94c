#include "libs/themes/theme_fixtures.h"

#include <archive.h>
#include <archive_entry.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <random>
#include <stdexcept>

namespace test {

namespace {

std::string save(GdkPixbuf* pixbuf, const char* type, const char* quality)
{
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    gboolean saved = quality
        ? gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, &error, "quality", quality, nullptr)
        : gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, &error, nullptr);
    if (!saved)
        throw std::runtime_error(error ? error->message : "save failed");
    std::string out(buffer, size);
    g_free(buffer);
    return out;
}

la_ssize_t append(struct archive*, void* user, const void* buffer, size_t length)
{
    static_cast<std::string*>(user)->append(static_cast<const char*>(buffer), length);
    return la_ssize_t(length);
}

} // namespace

std::string picture(std::string_view type, int width, int height, std::uint8_t red, std::uint8_t alpha)
{
    bool with_alpha = type != "jpeg";
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, with_alpha, 8, width, height);
    guint32 fill = (guint32(red) << 24) | (0x40u << 16) | (0x20u << 8) | alpha;
    gdk_pixbuf_fill(pixbuf, fill);
    std::string out = save(pixbuf, std::string(type).c_str(), nullptr);
    g_object_unref(pixbuf);
    return out;
}

std::string noisy_jpeg(int width, int height, int quality)
{
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    std::mt19937 random(7);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x)
            pixels[y * stride + x] = guchar(random() & 0xFF);
    std::string q = std::to_string(quality);
    std::string out = save(pixbuf, "jpeg", q.c_str());
    g_object_unref(pixbuf);
    return out;
}

std::string zip(const std::vector<ZipEntry>& entries)
{
    std::string out;
    struct archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_set_bytes_in_last_block(a, 1);
    archive_write_open2(a, &out, nullptr, append, nullptr, nullptr);
    for (const auto& e : entries) {
        if (e.deflate)
            archive_write_zip_set_compression_deflate(a);
        else
            archive_write_zip_set_compression_store(a);
        struct archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        if (e.folder) {
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
        } else if (e.symlink) {
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, e.data.c_str());
            archive_entry_set_perm(entry, 0777);
        } else {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_size(entry, la_int64_t(e.data.size()));
        }
        archive_write_header(a, entry);
        if (!e.folder && !e.symlink && !e.data.empty())
            archive_write_data(a, e.data.data(), e.data.size());
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
    return out;
}

std::string manifest(std::string_view colors_json, std::string_view extra)
{
    return std::string(R"({"format": 1, "name": "Dusk", "colors": )") + std::string(colors_json)
        + (extra.empty() ? "" : ", ") + std::string(extra) + "}";
}

} // namespace test
