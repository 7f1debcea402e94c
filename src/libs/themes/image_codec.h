#pragma once
// Images for themes: what a picture really is (its content decodes, not only
// its first bytes), its declared size read from the header alone, and the
// decoding, turning, cropping, resizing and encoding the theme export and the
// previews use. Decoding and encoding go through the image codec module
// (platform/image_codec.h); ICO directories whose entries are PNG are read
// by our own reader. Turning, cropping and resizing are our own (Lanczos with
// three lobes, or a triangle), so sizes and pixels do not depend on a
// library's scaler. Any thread; every function works on its own data.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/image_codec.h"

namespace libs::themes {

// One decoded picture, 8 bits per channel, RGB or RGBA; empty when a step
// failed.
class Picture {
public:
    Picture() = default;
    explicit Picture(platform::Image image) : m_image(std::move(image)) {}

    explicit operator bool() const { return m_image.width > 0 && m_image.height > 0; }
    const platform::Image& image() const { return m_image; }
    int width() const { return m_image.width; }
    int height() const { return m_image.height; }
    bool has_alpha() const { return m_image.channels == 4; }
    // An alpha channel with at least one pixel below 255.
    bool is_transparent() const;

private:
    platform::Image m_image;
};

// Every pixel count the export and previews accept.
inline constexpr std::uint64_t MAX_PIXELS = 40'000'000;

// The real type of the bytes: "png", "jpg", "gif", "webp", "bmp" or "ico",
// only when the header's size is within MAX_PIXELS and the whole content
// decodes as that type. Anything else (text under an image name, a damaged
// or truncated picture, a type we do not show) is none.
std::optional<std::string_view> decoded_image_type(std::string_view bytes);

// Declared width and height from the header alone (PNG, JPEG, GIF, BMP; WebP
// through webp_chunks_ok); yes when both are above 0 and the product is at
// most MAX_PIXELS.
bool image_dimensions_ok(std::string_view bytes);
struct WebpCanvas {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
bool webp_chunks_ok(std::string_view chunks, std::optional<WebpCanvas> canvas, bool in_frame);
// The EXIF orientation (1 to 8) of a JPEG; 1 for everything else.
int jpeg_exif_orientation(std::string_view bytes);

// Decodes the first frame; none when the bytes are not a picture we read.
Picture decode_picture(std::string_view bytes);
Picture apply_exif_orientation(Picture picture, int orientation);
Picture crop_picture(const Picture& picture, int left, int top, int width, int height);
enum class ResizeFilter { Lanczos3, Triangle };
Picture resize_picture(const Picture& picture, int width, int height, ResizeFilter filter);
std::optional<std::string> encode_png(const Picture& picture);
// 8-bit RGB (alpha dropped) at the given quality.
std::optional<std::string> encode_jpeg(const Picture& picture, int quality);

// Animated pictures the export stores as they came: every GIF, a PNG with
// "acTL" before "IDAT", a WebP whose VP8X header has the animation bit.
bool is_animated_image(std::string_view bytes);

// Padded standard Base64.
std::string base64_encode(std::string_view bytes);

} // namespace libs::themes
