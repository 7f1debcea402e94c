#pragma once
// Resizing 8-bit RGBA pixels with a Lanczos filter of radius 3, separably
// (rows, then columns), each channel on its own; the aspect ratio is not
// kept. Plain function; any thread.

#include <cstdint>
#include <vector>

namespace utils {

std::vector<std::uint8_t> lanczos3(const std::vector<std::uint8_t>& rgba, int width, int height, int new_width,
    int new_height);

} // namespace utils
