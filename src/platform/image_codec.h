#pragma once
// Decoding and encoding pictures. The codec (GdkPixbuf with Debian's WebP
// loader) is a private module, lib/clackwave/libclackwave-images.so, opened on
// first use, so only a process that handles images maps that stack. Tests and
// tools that link the codec directly hand it over with use_backend().
// Any thread; the module is opened once.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
// The module's table. Pixels are 8-bit RGB or RGBA rows of width * channels
// bytes without padding.
struct CwImage {
    int width;
    int height;
    int channels;
    unsigned char* pixels; // malloc'd by the module, freed with free_image
};
struct CwImageBackend {
    // type: "png", "jpeg", "gif", "webp", "bmp", "ico". 0 on success. With
    // `out` null the bytes are only decoded and nothing is copied out.
    int (*decode)(const char* type, const void* bytes, std::size_t length, CwImage* out);
    void (*free_image)(CwImage* image);
    // type: "png" or "jpeg" (quality 1..100). The bytes are malloc'd and
    // freed with free_bytes.
    int (*encode)(const char* type, const CwImage* image, int quality, void** bytes, std::size_t* length);
    void (*free_bytes)(void* bytes);
};
}

namespace platform {

struct Image {
    int width = 0;
    int height = 0;
    int channels = 0; // 3 or 4
    std::vector<std::uint8_t> pixels;
};

// The first frame; none when the bytes do not decode as that type or the
// codec cannot be loaded.
std::optional<Image> decode(std::string_view type, std::string_view bytes);
// Whether the bytes decode as that type, without copying the pixels out.
bool decodes(std::string_view type, std::string_view bytes);
std::optional<std::string> encode(std::string_view type, const Image& image, int quality = 0);

// Uses this table instead of opening the module.
void use_backend(const CwImageBackend* backend);

} // namespace platform
