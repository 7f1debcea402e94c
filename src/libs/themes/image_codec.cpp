#include "libs/themes/image_codec.h"

#include "state/theme_share.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace libs::themes {

bool Picture::is_transparent() const
{
    if (!has_alpha())
        return false;
    const auto& pixels = m_image.pixels;
    for (std::size_t i = 3; i < pixels.size(); i += 4) {
        if (pixels[i] < 255)
            return true;
    }
    return false;
}

namespace {

std::uint32_t le16(std::string_view b, std::size_t at)
{
    return std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8);
}
std::uint32_t le24(std::string_view b, std::size_t at)
{
    return le16(b, at) | (std::uint32_t(std::uint8_t(b[at + 2])) << 16);
}
std::uint32_t le32(std::string_view b, std::size_t at)
{
    return le24(b, at) | (std::uint32_t(std::uint8_t(b[at + 3])) << 24);
}
std::uint32_t be16(std::string_view b, std::size_t at)
{
    return (std::uint8_t(b[at]) << 8) | std::uint8_t(b[at + 1]);
}
std::uint32_t be32(std::string_view b, std::size_t at)
{
    return (be16(b, at) << 16) | be16(b, at + 2);
}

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
    auto kind = state::image_extension_of(b);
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
        // Only pixels that start inside the file, and the info-header sizes of
        // the BMP versions: the picture loader reserves whatever these fields
        // say, 4 GB for a 74-byte file.
        if (le32(b, 10) > b.size())
            return std::nullopt;
        std::uint32_t header = le32(b, 14);
        if (header == 12)
            return Size { le16(b, 18), le16(b, 20) };
        if (header != 16 && header != 40 && header != 52 && header != 56 && header != 64 && header != 108
            && header != 124)
            return std::nullopt;
        std::int32_t width = std::int32_t(le32(b, 18));
        std::int32_t height = std::int32_t(le32(b, 22));
        if (width <= 0 || height == 0 || height == INT32_MIN)
            return std::nullopt;
        // The colour table the header announces lies between the header and
        // the pixels: the loader reserves it before reading, 3 GB for a
        // count near 2^32.
        if (header >= 40) {
            if (b.size() < 50)
                return std::nullopt;
            std::uint64_t colours = le32(b, 46);
            if (14ull + header + colours * 4 > le32(b, 10))
                return std::nullopt;
        }
        return Size { std::uint64_t(width), std::uint64_t(height < 0 ? -std::int64_t(height) : height) };
    }
    if (*kind == "jpg")
        return jpeg_size(b);
    return std::nullopt;
}

// Whether the bytes hold a picture's whole stream, up to its end mark. The
// decoders behind the codec draw a picture cut short as far as it goes and
// leave the rest blank without a word, so completeness is read from the
// format's own structure; what lies inside is left to the decoder. (The
// codec reads a PNG whole itself.)

// JPEG: segments and the entropy-coded data after each scan, up to EOI.
bool jpeg_complete(std::string_view b)
{
    std::size_t at = 2;
    bool scanned = false;
    while (at + 2 <= b.size()) {
        if (std::uint8_t(b[at]) != 0xFF)
            return false;
        std::uint8_t const marker = std::uint8_t(b[at + 1]);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD9)
            return scanned;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // no length
            at += 2;
            continue;
        }
        if (at + 4 > b.size())
            return false;
        std::size_t const end = at + 2 + be16(b, at + 2);
        if (be16(b, at + 2) < 2 || end > b.size())
            return false;
        at = end;
        if (marker != 0xDA)
            continue;
        scanned = true;
        // The scan's data runs to the next marker that is neither a stuffed
        // zero nor a restart.
        for (;;) {
            if (at + 1 >= b.size())
                return false;
            if (std::uint8_t(b[at]) != 0xFF) {
                ++at;
                continue;
            }
            std::uint8_t const next = std::uint8_t(b[at + 1]);
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
                at += 2;
            else if (next == 0xFF)
                ++at;
            else
                break;
        }
    }
    return false;
}

// WebP: the RIFF form as long as its header says, its chunks whole.
bool webp_complete(std::string_view b)
{
    std::uint64_t const form = le32(b, 4);
    if (form < 4 || 8 + form > b.size())
        return false;
    std::string_view chunks = b.substr(12, std::size_t(form - 4));
    std::size_t at = 0;
    while (at < chunks.size()) {
        if (chunks.size() - at < 8)
            return false;
        std::uint64_t const length = le32(chunks, at + 4);
        if (at + 8 + length > chunks.size())
            return false;
        at = std::size_t(std::min<std::uint64_t>(at + 8 + length + (length & 1), chunks.size()));
    }
    return true;
}

// BMP: every row of pixels inside the file; run-length pixels up to their
// end-of-bitmap mark. Other compressions are the decoder's to refuse.
bool bmp_complete(std::string_view b)
{
    std::uint64_t const offset = le32(b, 10);
    std::uint32_t const header = le32(b, 14);
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint32_t bits = 0;
    std::uint32_t compression = 0;
    if (header == 12) {
        width = le16(b, 18);
        height = le16(b, 20);
        bits = le16(b, 24);
    } else {
        if (b.size() < 34)
            return false;
        width = std::uint64_t(std::int64_t(std::int32_t(le32(b, 18))));
        std::int32_t const rows = std::int32_t(le32(b, 22));
        height = std::uint64_t(rows < 0 ? -std::int64_t(rows) : rows);
        bits = le16(b, 28);
        compression = le32(b, 30);
    }
    if (compression == 1 || compression == 2) { // RLE8, RLE4
        std::size_t at = std::size_t(offset);
        while (at + 2 <= b.size()) {
            std::uint8_t const count = std::uint8_t(b[at]);
            std::uint8_t const value = std::uint8_t(b[at + 1]);
            at += 2;
            if (count > 0)
                continue; // a run
            if (value == 1)
                return true; // end of bitmap
            if (value == 2) {
                at += 2;            // a move
            } else if (value > 2) { // that many pixels as they are, padded to 16 bits
                std::size_t const bytes = compression == 1 ? value : (value + 1u) / 2;
                at += bytes + (bytes & 1);
            }
        }
        return false;
    }
    if (compression != 0 && compression != 3 && compression != 6)
        return true;
    std::uint64_t const stride = (width * bits + 31) / 32 * 4;
    return offset + stride * height <= b.size();
}

bool stream_complete(std::string_view type, std::string_view bytes)
{
    if (type == "png")
        return true;
    if (type == "jpg")
        return jpeg_complete(bytes);
    if (type == "gif")
        return true; // its decoder refuses a GIF without its trailer itself
    if (type == "webp")
        return webp_complete(bytes);
    if (type == "bmp")
        return bmp_complete(bytes);
    return false;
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
    auto image = platform::decode(loader_type, bytes);
    if (!image || (image->channels != 3 && image->channels != 4))
        return {};
    return Picture(std::move(*image));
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
            if (!dims || !pixels_ok(dims->width, dims->height) || !platform::decodes("png", data))
                return false;
        } else {
            any_bitmap = true;
        }
    }
    return !any_bitmap || platform::decodes("ico", b);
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

platform::Image blank_like(const Picture& picture, int width, int height)
{
    int channels = picture.has_alpha() ? 4 : 3;
    return { width, height, channels,
        std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height) * std::size_t(channels)) };
}

// Every pixel of the result taken from (source x, source y) of `picture`.
template<typename Source>
Picture remap(const Picture& picture, int width, int height, Source source)
{
    platform::Image out = blank_like(picture, width, height);
    const auto& in = picture.image();
    std::size_t channels = std::size_t(in.channels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto [sx, sy] = source(x, y);
            const std::uint8_t* from
                = &in.pixels[(std::size_t(sy) * std::size_t(in.width) + std::size_t(sx)) * channels];
            std::copy(from, from + channels,
                &out.pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * channels]);
        }
    }
    return Picture(std::move(out));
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
    if (state::image_extension_of(bytes) == std::optional<std::string_view>("webp"))
        return webp_chunks_ok(bytes.substr(12), std::nullopt, false);
    auto size = header_size(bytes);
    return size && pixels_ok(size->width, size->height);
}

std::optional<std::string_view> decoded_image_type(std::string_view bytes)
{
    if (auto kind = state::image_extension_of(bytes)) {
        if (!image_dimensions_ok(bytes) || !stream_complete(*kind, bytes)
            || !platform::decodes(loader_name(*kind), bytes))
            return std::nullopt;
        return kind;
    }
    if (ico_decodes(bytes))
        return "ico";
    return std::nullopt;
}

int jpeg_exif_orientation(std::string_view b)
{
    if (state::image_extension_of(b) != std::optional<std::string_view>("jpg"))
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
    auto kind = state::image_extension_of(bytes);
    if (!kind)
        return {};
    return load_as(bytes, loader_name(*kind));
}

Picture apply_exif_orientation(Picture picture, int orientation)
{
    int w = picture.width();
    int h = picture.height();
    using Point = std::pair<int, int>;
    switch (orientation) {
    case 2: // mirrored left to right
        return remap(picture, w, h, [&](int x, int y) { return Point { w - 1 - x, y }; });
    case 3: // turned 180 degrees
        return remap(picture, w, h, [&](int x, int y) { return Point { w - 1 - x, h - 1 - y }; });
    case 4: // mirrored top to bottom
        return remap(picture, w, h, [&](int x, int y) { return Point { x, h - 1 - y }; });
    case 5: // turned 90 degrees clockwise, then mirrored
        return remap(picture, h, w, [&](int x, int y) { return Point { y, x }; });
    case 6: // turned 90 degrees clockwise
        return remap(picture, h, w, [&](int x, int y) { return Point { y, h - 1 - x }; });
    case 7: // turned 270 degrees clockwise, then mirrored
        return remap(picture, h, w, [&](int x, int y) { return Point { w - 1 - y, h - 1 - x }; });
    case 8: // turned 270 degrees clockwise
        return remap(picture, h, w, [&](int x, int y) { return Point { w - 1 - y, x }; });
    default:
        return picture;
    }
}

Picture crop_picture(const Picture& picture, int left, int top, int width, int height)
{
    return remap(picture, width, height, [&](int x, int y) { return std::pair<int, int> { left + x, top + y }; });
}

Picture resize_picture(const Picture& picture, int width, int height, ResizeFilter filter)
{
    int in_w = picture.width();
    int in_h = picture.height();
    int channels = picture.image().channels;
    int in_stride = in_w * channels;
    const std::uint8_t* in = picture.image().pixels.data();
    auto across = taps(in_w, width, filter);
    auto down = taps(in_h, height, filter);

    // Rows first into a float buffer, then columns.
    std::vector<float> middle(std::size_t(width) * std::size_t(in_h) * std::size_t(channels));
    for (int y = 0; y < in_h; ++y) {
        const std::uint8_t* row = in + std::size_t(y) * std::size_t(in_stride);
        for (int x = 0; x < width; ++x) {
            const Tap& tap = across[std::size_t(x)];
            for (int c = 0; c < channels; ++c) {
                double sum = 0;
                for (std::size_t k = 0; k < tap.weights.size(); ++k)
                    sum += tap.weights[k] * row[(tap.first + int(k)) * channels + c];
                middle[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * std::size_t(channels) + std::size_t(c)]
                    = float(sum);
            }
        }
    }
    platform::Image out = blank_like(picture, width, height);
    int out_stride = width * channels;
    std::uint8_t* pixels = out.pixels.data();
    for (int y = 0; y < height; ++y) {
        const Tap& tap = down[std::size_t(y)];
        std::uint8_t* row = pixels + std::size_t(y) * std::size_t(out_stride);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                double sum = 0;
                for (std::size_t k = 0; k < tap.weights.size(); ++k)
                    sum += tap.weights[k]
                        * middle[((std::size_t(tap.first) + k) * std::size_t(width) + std::size_t(x))
                                * std::size_t(channels)
                            + std::size_t(c)];
                row[x * channels + c] = std::uint8_t(clamp_byte(sum));
            }
        }
    }
    return Picture(std::move(out));
}

std::optional<std::string> encode_png(const Picture& picture)
{
    return platform::encode("png", picture.image());
}

std::optional<std::string> encode_jpeg(const Picture& picture, int quality)
{
    if (!picture.has_alpha())
        return platform::encode("jpeg", picture.image(), quality);
    const auto& in = picture.image();
    platform::Image rgb { in.width, in.height, 3, {} };
    rgb.pixels.reserve(std::size_t(in.width) * std::size_t(in.height) * 3);
    for (std::size_t i = 0; i < in.pixels.size(); i += 4)
        rgb.pixels.insert(rgb.pixels.end(), &in.pixels[i], &in.pixels[i] + 3);
    return platform::encode("jpeg", rgb, quality);
}

bool is_animated_image(std::string_view bytes)
{
    auto kind = state::image_extension_of(bytes);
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
        std::uint32_t v = (std::uint8_t(bytes[i]) << 16) | (std::uint8_t(bytes[i + 1]) << 8)
            | std::uint8_t(bytes[i + 2]);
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

} // namespace libs::themes
