#pragma once
// The directory of an ICO file: its images with their sizes and where their
// bytes lie. Image decoders that skip PNG-compressed entries get the largest
// entry handed to them on its own. Plain functions; any thread.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace utils {

struct Entry {
    int width = 0; // 256 where the directory says 0
    int height = 0;
    bool png = false;
    std::string_view bytes; // the image's data within the file
};

// The entries, or none when the file is not an ICO or an entry lies outside it.
std::optional<std::vector<Entry>> read_directory(std::string_view file);
// The entry with the most pixels (the first of equals).
std::optional<Entry> largest(std::string_view file);

} // namespace utils
