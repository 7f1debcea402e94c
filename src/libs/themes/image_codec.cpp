#include "libs/themes/image_codec.h"

#include "utils/theme_share.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace utils::theme_share {

Picture& Picture::operator=(Picture&& other) noexcept
{
    if (this != &other) {
        if (m_pixbuf)
            g_object_unref(m_pixbuf);
        m_pixbuf = other.m_pixbuf;
        other.m_pixbuf = nullptr;
    }
    return *this;
}

Picture::~Picture()
{
    if (m_pixbuf)
        g_object_unref(m_pixbuf);
}

int Picture::width() const { return gdk_pixbuf_get_width(m_pixbuf); }
int Picture::height() const { return gdk_pixbuf_get_height(m_pixbuf); }
bool Picture::has_alpha() const { return gdk_pixbuf_get_has_alpha(m_pixbuf); }

bool Picture::is_transparent() const
{
    if (!has_alpha())
        return false;
    const guchar* pixels = gdk_pixbuf_read_pixels(m_pixbuf);
    int stride = gdk_pixbuf_get_rowstride(m_pixbuf);
    int channels = gdk_pixbuf_get_n_channels(m_pixbuf);
    for (int y = 0; y < height(); ++y) {
        const guchar* row = pixels + std::size_t(y) * std::size_t(stride);
        for (int x = 0; x < width(); ++x) {
            if (row[x * channels + 3] < 255)
                return true;
        }
    }
    return false;
}

namespace {

std::uint32_t le16(std::string_view b, std::size_t at) { return std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8); }
std::uint32_t le24(std::string_view b, std::size_t at) { return le16(b, at) | (std::uint32_t(std::uint8_t(b[at + 2])) << 16); }
std::uint32_t le32(std::string_view b, std::size_t at) { return le24(b, at) | (std::uint32_t(std::uint8_t(b[at + 3])) << 24); }
std::uint32_t be16(std::string_view b, std::size_t at) { return (std::uint8_t(b[at]) << 8) | std::uint8_t(b[at + 1]); }
std::uint32_t be32(std::string_view b, std::size_t at) { return (be16(b, at) << 16) | be16(b, at + 2); }

bool pixels_ok(std::uint64_t width, std::uint64_t height)
{
    return width > 0 && height > 0 && width * height <= MAX_PIXELS;
}

struct Size {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};

std::optional<Size> jpeg_size(std::string_view b)
{
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (std::uint8_t(b[at]) != 0xFF)
            return std::nullopt;
        std::uint8_t marker = std::uint8_t(b[at + 1]);
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        std::uint32_t length = be16(b, at + 2);
        if (length < 2 || at + 2 + length > b.size())
            return std::nullopt;
        bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            if (length < 7)
                return std::nullopt;
            return Size { be16(b, at + 7), be16(b, at + 5) };
        }
        if (marker == 0xDA)
            return std::nullopt;
        at += 2 + length;
    }
    return std::nullopt;
}

std::optional<Size> header_size(std::string_view b)
{
    auto kind = image_extension_of(b);
    if (!kind)
        return std::nullopt;
    if (*kind == "png") {
        if (b.size() < 24 || b.substr(12, 4) != "IHDR")
            return std::nullopt;
        return Size { be32(b, 16), be32(b, 20) };
    }
    if (*kind == "gif") {
        if (b.size() < 10)
            return std::nullopt;
        return Size { le16(b, 6), le16(b, 8) };
    }
    if (*kind == "bmp") {
        if (b.size() < 26)
            return std::nullopt;
        std::uint32_t header = le32(b, 14);
        if (header == 12)
            return Size { le16(b, 18), le16(b, 20) };
        std::int32_t width = std::int32_t(le32(b, 18));
        std::int32_t height = std::int32_t(le32(b, 22));
        if (width <= 0 || height == 0 || height == INT32_MIN)
            return std::nullopt;
        return Size { std::uint64_t(width), std::uint64_t(height < 0 ? -std::int64_t(height) : height) };
    }
    if (*kind == "jpg")
        return jpeg_size(b);
    return std::nullopt;
}

// The loader's name in GdkPixbuf for each of our types.
const char* loader_name(std::string_view type)
{
    if (type == "png")
        return "png";
    if (type == "jpg")
        return "jpeg";
    if (type == "gif")
        return "gif";
    if (type == "webp")
        return "webp";
    if (type == "bmp")
        return "bmp";
    if (type == "ico")
        return "ico";
    return nullptr;
}

Picture load_as(std::string_view bytes, const char* loader_type)
{
    GError* error = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(loader_type, &error);
    if (!loader) {
        g_clear_error(&error);
        return {};
    }
    bool written = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &error);
    g_clear_error(&error);
    bool closed = gdk_pixbuf_loader_close(loader, &error);
    g_clear_error(&error);
    Picture picture;
    if (written && closed) {
        if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader))
            picture = Picture(GDK_PIXBUF(g_object_ref(pixbuf)));
    }
    g_object_unref(loader);
    return picture;
}

bool is_png_signature(std::string_view b)
{
    return b.size() >= 8 && b.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8));
}

// An ICO directory: every entry inside the file; PNG entries decode as PNG,
// and when any entry is a bitmap the whole file decodes as ICO.
bool ico_decodes(std::string_view b)
{
    if (b.size() < 6 || le16(b, 0) != 0 || le16(b, 2) != 1)
        return false;
    std::uint32_t count = le16(b, 4);
    if (count == 0 || b.size() < 6 + std::size_t(count) * 16)
        return false;
    bool any_bitmap = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::size_t entry = 6 + std::size_t(i) * 16;
        std::uint64_t size = le32(b, entry + 8);
        std::uint64_t offset = le32(b, entry + 12);
        if (size == 0 || offset + size > b.size())
            return false;
        std::string_view data = b.substr(std::size_t(offset), std::size_t(size));
        if (is_png_signature(data)) {
            auto dims = header_size(data);
            if (!dims || !pixels_ok(dims->width, dims->height) || !load_as(data, "png"))
                return false;
        } else {
            any_bitmap = true;
        }
    }
    return !any_bitmap || bool(load_as(b, "ico"));
}

int clamp_byte(double v)
{
    return int(std::clamp(std::lround(v), 0L, 255L));
}

double sinc(double x)
{
    if (x == 0)
        return 1;
    x *= M_PI;
    return std::sin(x) / x;
}

double kernel(double x, ResizeFilter filter)
{
    x = std::fabs(x);
    if (filter == ResizeFilter::Triangle)
        return x < 1 ? 1 - x : 0;
    return x < 3 ? sinc(x) * sinc(x / 3) : 0;
}

struct Tap {
    int first = 0;
    std::vector<double> weights;
};

std::vector<Tap> taps(int in_size, int out_size, ResizeFilter filter)
{
    double scale = double(in_size) / double(out_size);
    double stretch = std::max(1.0, scale);
    double support = (filter == ResizeFilter::Triangle ? 1.0 : 3.0) * stretch;
    std::vector<Tap> out(static_cast<std::size_t>(out_size));
    for (int o = 0; o < out_size; ++o) {
        double center = (o + 0.5) * scale;
        int first = std::max(0, int(std::floor(center - support)));
        int last = std::min(in_size - 1, int(std::ceil(center + support)));
        Tap tap { first, {} };
        double sum = 0;
        for (int i = first; i <= last; ++i) {
            double w = kernel((i + 0.5 - center) / stretch, filter);
            tap.weights.push_back(w);
            sum += w;
        }
        if (sum == 0) {
            tap.weights.assign(1, 1.0);
            tap.first = std::clamp(int(center), 0, in_size - 1);
            sum = 1;
        }
        for (double& w : tap.weights)
            w /= sum;
        out[std::size_t(o)] = std::move(tap);
    }
    return out;
}

Picture new_like(int width, int height, bool alpha)
{
    return Picture(gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, width, height));
}

} // namespace

bool webp_chunks_ok(std::string_view data, std::optional<WebpCanvas> canvas, bool in_frame)
{
    std::size_t at = 0;
    while (data.size() - at >= 8) {
        std::string_view type = data.substr(at, 4);
        std::uint64_t declared = le32(data, at + 4);
        std::uint64_t end = std::min<std::uint64_t>(at + 8 + declared, data.size());
        std::string_view chunk = data.substr(at, std::size_t(end - at));
        if (type == "VP8X") {
            if (chunk.size() < 18)
                return false;
            WebpCanvas c { le24(chunk, 12) + 1, le24(chunk, 15) + 1 };
            if (std::uint64_t(c.width) * c.height > MAX_PIXELS)
                return false;
            canvas = c;
        } else if (type == "VP8 ") {
            if (chunk.size() < 18 || chunk.substr(11, 3) != "\x9D\x01\x2A")
                return false;
            std::uint32_t w = le16(chunk, 14) & 0x3FFF;
            std::uint32_t h = le16(chunk, 16) & 0x3FFF;
            if (w == 0 || h == 0 || std::uint64_t(w) * h > MAX_PIXELS)
                return false;
            if (canvas && (w > canvas->width || h > canvas->height))
                return false;
        } else if (type == "VP8L") {
            if (chunk.size() < 13 || std::uint8_t(chunk[8]) != 0x2F)
                return false;
            std::uint32_t bits = le32(chunk, 9);
            std::uint32_t w = 1 + (bits & 0x3FFF);
            std::uint32_t h = 1 + ((bits >> 14) & 0x3FFF);
            if (std::uint64_t(w) * h > MAX_PIXELS)
                return false;
            if (canvas && (w > canvas->width || h > canvas->height))
                return false;
        } else if (type == "ANMF") {
            if (chunk.size() < 24 || in_frame || !canvas)
                return false;
            std::uint64_t x = 2ull * le24(chunk, 8);
            std::uint64_t y = 2ull * le24(chunk, 11);
            std::uint64_t w = 1ull + le24(chunk, 14);
            std::uint64_t h = 1ull + le24(chunk, 17);
            if (x + w > canvas->width || y + h > canvas->height)
                return false;
            if (!webp_chunks_ok(chunk.substr(24), canvas, true))
                return false;
        }
        std::uint64_t next = at + 8 + declared + (declared & 1);
        if (next >= data.size())
            break;
        at = std::size_t(next);
    }
    return true;
}

bool image_dimensions_ok(std::string_view bytes)
{
    if (image_extension_of(bytes) == std::optional<std::string_view>("webp"))
        return webp_chunks_ok(bytes.substr(12), std::nullopt, false);
    auto size = header_size(bytes);
    return size && pixels_ok(size->width, size->height);
}

std::optional<std::string_view> decoded_image_type(std::string_view bytes)
{
    if (auto kind = image_extension_of(bytes)) {
        if (!image_dimensions_ok(bytes) || !load_as(bytes, loader_name(*kind)))
            return std::nullopt;
        return kind;
    }
    if (ico_decodes(bytes))
        return "ico";
    return std::nullopt;
}

int jpeg_exif_orientation(std::string_view b)
{
    if (image_extension_of(b) != std::optional<std::string_view>("jpg"))
        return 1;
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (std::uint8_t(b[at]) != 0xFF)
            return 1;
        std::uint8_t marker = std::uint8_t(b[at + 1]);
        std::uint32_t length = be16(b, at + 2);
        if (marker == 0xDA || length < 2 || at + 2 + length > b.size())
            return 1;
        std::string_view segment = b.substr(at + 4, length - 2);
        if (marker == 0xE1 && segment.size() >= 14 && segment.starts_with(std::string_view("Exif\0\0", 6))) {
            std::string_view tiff = segment.substr(6);
            bool little = tiff.starts_with("II");
            if (!little && !tiff.starts_with("MM"))
                return 1;
            auto u16 = [&](std::size_t p) { return little ? le16(tiff, p) : be16(tiff, p); };
            auto u32 = [&](std::size_t p) { return little ? le32(tiff, p) : be32(tiff, p); };
            std::uint64_t ifd = u32(4);
            if (ifd + 2 > tiff.size())
                return 1;
            std::uint32_t entries = u16(std::size_t(ifd));
            for (std::uint32_t i = 0; i < entries; ++i) {
                std::uint64_t entry = ifd + 2 + std::uint64_t(i) * 12;
                if (entry + 12 > tiff.size())
                    return 1;
                if (u16(std::size_t(entry)) == 0x0112) {
                    std::uint32_t value = u16(std::size_t(entry + 8));
                    return value >= 1 && value <= 8 ? int(value) : 1;
                }
            }
            return 1;
        }
        at += 2 + length;
    }
    return 1;
}

Picture decode_picture(std::string_view bytes)
{
    auto kind = image_extension_of(bytes);
    if (!kind)
        return {};
    Picture picture = load_as(bytes, loader_name(*kind));
    if (!picture)
        return {};
    // Pictures of other layouts (16 bits, no colour) are not ours to edit.
    if (gdk_pixbuf_get_bits_per_sample(picture.get()) != 8 || gdk_pixbuf_get_colorspace(picture.get()) != GDK_COLORSPACE_RGB)
        return {};
    return picture;
}

Picture apply_exif_orientation(Picture picture, int orientation)
{
    auto rotate = [](const Picture& p, GdkPixbufRotation r) { return Picture(gdk_pixbuf_rotate_simple(p.get(), r)); };
    auto mirror = [](const Picture& p) { return Picture(gdk_pixbuf_flip(p.get(), TRUE)); };
    switch (orientation) {
    case 2:
        return mirror(picture);
    case 3:
        return rotate(picture, GDK_PIXBUF_ROTATE_UPSIDEDOWN);
    case 4:
        return Picture(gdk_pixbuf_flip(picture.get(), FALSE));
    case 5:
        return mirror(rotate(picture, GDK_PIXBUF_ROTATE_CLOCKWISE));
    case 6:
        return rotate(picture, GDK_PIXBUF_ROTATE_CLOCKWISE);
    case 7:
        return mirror(rotate(picture, GDK_PIXBUF_ROTATE_COUNTERCLOCKWISE));
    case 8:
        return rotate(picture, GDK_PIXBUF_ROTATE_COUNTERCLOCKWISE);
    default:
        return picture;
    }
}

Picture crop_picture(const Picture& picture, int left, int top, int width, int height)
{
    GdkPixbuf* view = gdk_pixbuf_new_subpixbuf(picture.get(), left, top, width, height);
    Picture copy(gdk_pixbuf_copy(view));
    g_object_unref(view);
    return copy;
}

Picture resize_picture(const Picture& picture, int width, int height, ResizeFilter filter)
{
    int in_w = picture.width();
    int in_h = picture.height();
    int channels = gdk_pixbuf_get_n_channels(picture.get());
    int in_stride = gdk_pixbuf_get_rowstride(picture.get());
    const guchar* in = gdk_pixbuf_read_pixels(picture.get());
    auto across = taps(in_w, width, filter);
    auto down = taps(in_h, height, filter);

    // Rows first into a float buffer, then columns.
    std::vector<float> middle(std::size_t(width) * std::size_t(in_h) * std::size_t(channels));
    for (int y = 0; y < in_h; ++y) {
        const guchar* row = in + std::size_t(y) * std::size_t(in_stride);
        for (int x = 0; x < width; ++x) {
            const Tap& tap = across[std::size_t(x)];
            for (int c = 0; c < channels; ++c) {
                double sum = 0;
                for (std::size_t k = 0; k < tap.weights.size(); ++k)
                    sum += tap.weights[k] * row[(tap.first + int(k)) * channels + c];
                middle[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * std::size_t(channels) + std::size_t(c)] = float(sum);
            }
        }
    }
    Picture out = new_like(width, height, picture.has_alpha());
    if (!out)
        return {};
    int out_stride = gdk_pixbuf_get_rowstride(out.get());
    guchar* pixels = gdk_pixbuf_get_pixels(out.get());
    for (int y = 0; y < height; ++y) {
        const Tap& tap = down[std::size_t(y)];
        guchar* row = pixels + std::size_t(y) * std::size_t(out_stride);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                double sum = 0;
                for (std::size_t k = 0; k < tap.weights.size(); ++k)
                    sum += tap.weights[k]
                        * middle[((std::size_t(tap.first) + k) * std::size_t(width) + std::size_t(x)) * std::size_t(channels) + std::size_t(c)];
                row[x * channels + c] = guchar(clamp_byte(sum));
            }
        }
    }
    return out;
}

namespace {

std::optional<std::string> save(GdkPixbuf* pixbuf, const char* type, const char* quality)
{
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    gboolean saved = quality ? gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, &error, "quality", quality, nullptr)
                             : gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, &error, nullptr);
    g_clear_error(&error);
    if (!saved)
        return std::nullopt;
    std::string out(buffer, size);
    g_free(buffer);
    return out;
}

} // namespace

std::optional<std::string> encode_png(const Picture& picture)
{
    return save(picture.get(), "png", nullptr);
}

std::optional<std::string> encode_jpeg(const Picture& picture, int quality)
{
    std::string q = std::to_string(quality);
    if (!picture.has_alpha())
        return save(picture.get(), "jpeg", q.c_str());
    Picture rgb = new_like(picture.width(), picture.height(), false);
    if (!rgb)
        return std::nullopt;
    int in_stride = gdk_pixbuf_get_rowstride(picture.get());
    int out_stride = gdk_pixbuf_get_rowstride(rgb.get());
    const guchar* in = gdk_pixbuf_read_pixels(picture.get());
    guchar* out = gdk_pixbuf_get_pixels(rgb.get());
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            std::memcpy(out + std::size_t(y) * std::size_t(out_stride) + std::size_t(x) * 3,
                in + std::size_t(y) * std::size_t(in_stride) + std::size_t(x) * 4, 3);
    }
    return save(rgb.get(), "jpeg", q.c_str());
}

bool is_animated_image(std::string_view bytes)
{
    auto kind = image_extension_of(bytes);
    if (!kind)
        return false;
    if (*kind == "gif")
        return true;
    if (*kind == "png") {
        std::size_t actl = bytes.find("acTL");
        return actl != std::string_view::npos && actl < bytes.find("IDAT");
    }
    if (*kind == "webp")
        return bytes.size() > 20 && bytes.substr(12, 4) == "VP8X" && (std::uint8_t(bytes[20]) & 0x02);
    return false;
}

std::string base64_encode(std::string_view bytes)
{
    static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t v = (std::uint8_t(bytes[i]) << 16) | (std::uint8_t(bytes[i + 1]) << 8) | std::uint8_t(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6)
            out += ALPHABET[(v >> s) & 63];
    }
    std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t v = std::uint8_t(bytes[i]) << 16;
        if (rest == 2)
            v |= std::uint8_t(bytes[i + 1]) << 8;
        out += ALPHABET[(v >> 18) & 63];
        out += ALPHABET[(v >> 12) & 63];
        out += rest == 2 ? ALPHABET[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

} // namespace utils::theme_share
