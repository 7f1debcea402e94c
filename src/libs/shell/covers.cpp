#include "libs/shell/covers.h"

#include "libs/themes/image_codec.h"

#include <algorithm>
#include <charconv>

namespace libs::shell {

namespace fs = std::filesystem;

std::optional<int> size_asked(std::string_view query)
{
    while (!query.empty()) {
        auto end = query.find('&');
        auto pair = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view {} : query.substr(end + 1);
        if (pair.substr(0, 5) != "size=")
            continue;
        auto digits = pair.substr(5);
        int size = 0;
        auto [at, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
        if (error != std::errc {} || at != digits.data() + digits.size() || size < MIN_SIZE || size > MAX_SIZE)
            return std::nullopt;
        return size;
    }
    return std::nullopt;
}

std::optional<std::string> scale_cover(std::string_view bytes, int size)
{
    // Animations would lose every frame but the first; a header that
    // declares a huge picture is not decoded here.
    if (libs::themes::is_animated_image(bytes) || !libs::themes::image_dimensions_ok(bytes))
        return std::nullopt;
    auto picture = libs::themes::decode_picture(bytes);
    if (!picture)
        return std::nullopt;
    picture = libs::themes::apply_exif_orientation(std::move(picture), libs::themes::jpeg_exif_orientation(bytes));
    int side = std::min(picture.width(), picture.height());
    if (side <= size)
        return std::nullopt;
    auto square = libs::themes::crop_picture(picture, (picture.width() - side) / 2, (picture.height() - side) / 2, side,
        side);
    return libs::themes::encode_png(
        libs::themes::resize_picture(square, size, size, libs::themes::ResizeFilter::Lanczos3));
}

std::optional<FileStamp> stamp_of(const fs::path& file)
{
    std::error_code error;
    FileStamp stamp;
    stamp.modified = fs::last_write_time(file, error);
    if (error)
        return std::nullopt;
    stamp.length = fs::file_size(file, error);
    if (error)
        return std::nullopt;
    return stamp;
}

std::string CoverCache::key_of(const fs::path& file, int size) const
{
    return std::to_string(size) + ":" + file.string();
}

const Cover* CoverCache::find(const fs::path& file, int size, const FileStamp& stamp)
{
    auto found = m_by_key.find(key_of(file, size));
    if (found == m_by_key.end() || !(found->second->stamp == stamp))
        return nullptr;
    m_entries.splice(m_entries.begin(), m_entries, found->second);
    return &found->second->cover;
}

void CoverCache::keep(const fs::path& file, int size, const FileStamp& stamp, Cover cover)
{
    auto key = key_of(file, size);
    if (auto found = m_by_key.find(key); found != m_by_key.end()) {
        m_bytes -= found->second->cover.bytes.size();
        m_entries.erase(found->second);
        m_by_key.erase(found);
    }
    if (cover.bytes.size() > m_budget)
        return;
    m_bytes += cover.bytes.size();
    m_entries.push_front(Entry { key, stamp, std::move(cover) });
    m_by_key.emplace(std::move(key), m_entries.begin());
    drop_oldest_beyond_budget();
}

void CoverCache::drop_oldest_beyond_budget()
{
    while (m_bytes > m_budget && !m_entries.empty()) {
        auto& oldest = m_entries.back();
        m_bytes -= oldest.cover.bytes.size();
        m_by_key.erase(oldest.key);
        m_entries.pop_back();
    }
}

} // namespace libs::shell
