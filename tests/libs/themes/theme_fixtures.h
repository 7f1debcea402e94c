#pragma once
// Small pictures and ZIP archives built in the tests.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace test {

// A picture filled with one colour (alpha below 255 makes it transparent),
// encoded by GdkPixbuf: "png", "jpeg", "bmp" or "ico".
std::string picture(std::string_view type, int width, int height, std::uint8_t red = 200, std::uint8_t alpha = 255);
// A JPEG with noise, so re-encoding at quality 85 has something to save.
std::string noisy_jpeg(int width, int height, int quality = 100);

struct ZipEntry {
    std::string name;
    std::string data;
    bool deflate = true;
    bool folder = false;
    bool symlink = false;
};
std::string zip(const std::vector<ZipEntry>& entries);

// A manifest text with the given colours and optional logo/background JSON.
std::string manifest(std::string_view colors_json, std::string_view extra = "");

} // namespace test
