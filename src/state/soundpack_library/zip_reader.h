#pragma once
// One owner of a libarchive reader (in the archive module) over a ZIP file
// opened by us. Entries are
// read in stored order; data is pulled in chunks so callers count the bytes
// actually inflated. Not thread-safe; one reader per thread.

#include "platform/file.h"
#include "utils/result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct archive;
struct archive_entry;

namespace state::soundpack_library {

class ZipReader {
public:
    // open_error: "<prefix>: <strerror>" when the file cannot be opened;
    // read_error: "<prefix>: <reader text>" when it is not a readable ZIP.
    static utils::Result<ZipReader> open(const std::filesystem::path& path, std::string_view open_error,
        std::string_view read_error);

    ZipReader(ZipReader&& other) noexcept;
    ZipReader& operator=(ZipReader&&) = delete;
    ZipReader(const ZipReader&) = delete;
    ~ZipReader();

    enum class Type : uint8_t { File, Folder, Other };
    struct Entry {
        std::string name; // UTF-8; names that are not UTF-8 keep their raw bytes
        bool name_is_utf8 = true;
        Type type = Type::File;
        bool encrypted = false;
        std::int64_t size = -1; // as the directory declares it; -1 when unknown
    };

    // False at the end; the error is the reader's text.
    utils::Result<bool> next(Entry& entry);
    // Up to `size` bytes of the current entry's data; 0 at its end.
    utils::Result<size_t> read(char* buffer, size_t size);

private:
    ZipReader(struct archive* archive, platform::Fd fd) : m_archive(archive), m_fd(std::move(fd)) {}

    struct archive* m_archive = nullptr;
    platform::Fd m_fd; // closed after the reader that uses it
};

} // namespace state::soundpack_library
