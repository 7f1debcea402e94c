// The image codec module: GdkPixbuf (PNG and JPEG built in, Debian's WebP
// loader, GIF, BMP and ICO loaders) behind the C table of image_codec.h, and
// libpng (which GdkPixbuf's PNG loader is built on) to read a PNG whole.
#include "platform/image_codec.h"

#include "platform/linux/gobject_ref.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

struct PngInput {
    const unsigned char* at;
    std::size_t left;
};

void read_png_input(png_structp png, png_bytep out, png_size_t length)
{
    auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
    if (length > input->left)
        png_error(png, "the file ends early");
    std::memcpy(out, input->at, length);
    input->at += length;
    input->left -= length;
}

// GdkPixbuf's loader reads a PNG as it arrives and, once the header is in,
// takes a file that ends early, or an image stream with rows missing, as a
// picture whose missing rows are blank. libpng's reader, one row at a time
// (every pass of an interlaced picture), fails on either and on a damaged
// chunk, up to the end chunk.
bool png_reads_whole(const void* bytes, std::size_t length)
{
    PngInput input { static_cast<const unsigned char*>(bytes), length };
    png_structp png = png_create_read_struct(
        PNG_LIBPNG_VER_STRING, nullptr, [](png_structp failed, png_const_charp) { png_longjmp(failed, 1); },
        [](png_structp, png_const_charp) {});
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    png_byte* volatile row = nullptr;
    volatile bool whole = false;
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &input, read_png_input);
        png_read_info(png, info);
        int const passes = png_set_interlace_handling(png);
        png_read_update_info(png, info);
        row = static_cast<png_byte*>(std::malloc(png_get_rowbytes(png, info)));
        if (row) {
            png_uint_32 const height = png_get_image_height(png, info);
            for (int pass = 0; pass < passes; ++pass)
                for (png_uint_32 y = 0; y < height; ++y)
                    png_read_row(png, row, nullptr);
            png_read_end(png, nullptr);
            whole = true;
        }
    }
    std::free(row);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return whole;
}

int decode(const char* type, const void* bytes, std::size_t length, CwImage* out)
{
    if (std::string_view(type) == "png" && !png_reads_whole(bytes, length))
        return 1;
    GError* error = nullptr;
    platform::GObjectRef<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type(type, &error));
    if (!loader) {
        g_clear_error(&error);
        return 1;
    }
    bool written = gdk_pixbuf_loader_write(loader.get(), static_cast<const guchar*>(bytes), length, &error);
    g_clear_error(&error);
    bool closed = gdk_pixbuf_loader_close(loader.get(), &error);
    g_clear_error(&error);
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
    int status = 1;
    if (pixbuf && !out) {
        status = 0;
    } else if (pixbuf && gdk_pixbuf_get_bits_per_sample(pixbuf) == 8
        && gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB) {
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
    return status;
}

void free_image(CwImage* image)
{
    std::free(image->pixels);
    image->pixels = nullptr;
}

int encode(const char* type, const CwImage* image, int quality, void** bytes, std::size_t* length)
{
    platform::GObjectRef<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_data(image->pixels, GDK_COLORSPACE_RGB,
        image->channels == 4, 8, image->width, image->height, image->width * image->channels, nullptr, nullptr));
    if (!pixbuf)
        return 1;
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    gboolean saved;
    if (std::string_view(type) == "jpeg") {
        std::string q = std::to_string(quality);
        saved = gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, "jpeg", &error, "quality", q.c_str(), nullptr);
    } else {
        saved = gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, type, &error, nullptr);
    }
    g_clear_error(&error);
    pixbuf.reset();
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
