#pragma once
// Pack covers at the size the page draws them. The page asks for
// "/soundpack-images/…?size=N" (N device pixels: 32, or 64 on a HiDPI
// screen); the cover is cropped to its middle square, as the page's
// object-cover shows it, scaled down to N x N and sent as PNG, so a list of
// hundreds of packs neither copies nor decodes their full pictures. Each
// scaled cover is made once and kept (up to a byte budget, the least
// recently asked dropped first) until its file changes. Interface thread
// only.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace libs::shell {

// The smallest and largest size a page may ask for.
inline constexpr int MIN_SIZE = 16;
inline constexpr int MAX_SIZE = 256;

// The size a query asks for ("size=64", among other keys); none when it
// asks for none or for one outside MIN_SIZE..MAX_SIZE.
std::optional<int> size_asked(std::string_view query);

// The picture in `bytes` cropped to its middle square and scaled to `size`
// x `size`, as PNG; none when the bytes are better sent as they are: not a
// still picture we read, no larger than that already, or too large to
// decode.
std::optional<std::string> scale_cover(std::string_view bytes, int size);

struct Cover {
    std::string content_type;
    std::string bytes;
};

// What the file looked like when its cover was made.
struct FileStamp {
    std::filesystem::file_time_type modified;
    std::uintmax_t length = 0;
    bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> stamp_of(const std::filesystem::path& file);

class CoverCache {
public:
    explicit CoverCache(std::size_t byte_budget) : m_budget(byte_budget) {}

    // The cover kept for this file at this size while the file is as it was.
    const Cover* find(const std::filesystem::path& file, int size, const FileStamp& stamp);
    void keep(const std::filesystem::path& file, int size, const FileStamp& stamp, Cover cover);
    std::size_t bytes() const { return m_bytes; }

private:
    struct Entry {
        std::string key;
        FileStamp stamp;
        Cover cover;
    };
    std::string key_of(const std::filesystem::path& file, int size) const;
    void drop_oldest_beyond_budget();

    std::size_t m_budget;
    std::size_t m_bytes = 0;
    // Most recently asked first.
    std::list<Entry> m_entries;
    std::unordered_map<std::string, std::list<Entry>::iterator> m_by_key;
};

} // namespace libs::shell
