#include "utils/ico.h"

namespace utils {

namespace {

std::uint32_t le(std::string_view b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

} // namespace

std::optional<std::vector<Entry>> read_directory(std::string_view file)
{
    if (file.size() < 6 || le(file, 0, 2) != 0 || le(file, 2, 2) != 1)
        return std::nullopt;
    std::size_t count = le(file, 4, 2);
    if (count == 0 || file.size() < 6 + 16 * count)
        return std::nullopt;
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = 6 + 16 * i;
        std::uint32_t size = le(file, at + 8, 4);
        std::uint32_t offset = le(file, at + 12, 4);
        if (offset > file.size() || size > file.size() - offset || size < 8)
            return std::nullopt;
        Entry entry;
        entry.width = static_cast<unsigned char>(file[at]) == 0 ? 256 : static_cast<unsigned char>(file[at]);
        entry.height = static_cast<unsigned char>(file[at + 1]) == 0 ? 256 : static_cast<unsigned char>(file[at + 1]);
        entry.bytes = file.substr(offset, size);
        entry.png = entry.bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8);
        entries.push_back(entry);
    }
    return entries;
}

std::optional<Entry> largest(std::string_view file)
{
    auto entries = read_directory(file);
    if (!entries)
        return std::nullopt;
    const Entry* best = &entries->front();
    for (auto& entry : *entries)
        if (static_cast<long>(entry.width) * entry.height > static_cast<long>(best->width) * best->height)
            best = &entry;
    return *best;
}

} // namespace utils
