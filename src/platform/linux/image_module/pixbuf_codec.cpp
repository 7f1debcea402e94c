// The image codec module: GdkPixbuf (PNG and JPEG built in, Debian's WebP
// loader, GIF, BMP and ICO loaders) behind the C table of image_codec.h.
#include "platform/image_codec.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

int decode(const char* type, const void* bytes, std::size_t length, CwImage* out)
{
    GError* error = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(type, &error);
    if (!loader) {
        g_clear_error(&error);
        return 1;
    }
    bool written = gdk_pixbuf_loader_write(loader, static_cast<const guchar*>(bytes), length, &error);
    g_clear_error(&error);
    bool closed = gdk_pixbuf_loader_close(loader, &error);
    g_clear_error(&error);
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    int status = 1;
    if (pixbuf && !out) {
        status = 0;
    } else if (pixbuf && gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 && gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB) {
        int width = gdk_pixbuf_get_width(pixbuf);
        int height = gdk_pixbuf_get_height(pixbuf);
        int channels = gdk_pixbuf_get_n_channels(pixbuf);
        int stride = gdk_pixbuf_get_rowstride(pixbuf);
        std::size_t row = std::size_t(width) * std::size_t(channels);
        auto* pixels = static_cast<unsigned char*>(std::malloc(row * std::size_t(height)));
        if (pixels) {
            const guchar* in = gdk_pixbuf_read_pixels(pixbuf);
            for (int y = 0; y < height; ++y)
                std::memcpy(pixels + std::size_t(y) * row, in + std::size_t(y) * std::size_t(stride), row);
            *out = CwImage { width, height, channels, pixels };
            status = 0;
        }
    }
    g_object_unref(loader);
    return status;
}

void free_image(CwImage* image)
{
    std::free(image->pixels);
    image->pixels = nullptr;
}

int encode(const char* type, const CwImage* image, int quality, void** bytes, std::size_t* length)
{
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(image->pixels, GDK_COLORSPACE_RGB, image->channels == 4, 8,
        image->width, image->height, image->width * image->channels, nullptr, nullptr);
    if (!pixbuf)
        return 1;
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    gboolean saved;
    if (std::string_view(type) == "jpeg") {
        std::string q = std::to_string(quality);
        saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "jpeg", &error, "quality", q.c_str(), nullptr);
    } else {
        saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, &error, nullptr);
    }
    g_clear_error(&error);
    g_object_unref(pixbuf);
    if (!saved)
        return 1;
    *bytes = buffer;
    *length = size;
    return 0;
}

void free_bytes(void* bytes)
{
    g_free(bytes);
}

const CwImageBackend TABLE { decode, free_image, encode, free_bytes };

} // namespace

extern "C" __attribute__((visibility("default"))) const CwImageBackend* cw_image_backend()
{
    return &TABLE;
}
