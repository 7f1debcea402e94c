#include "state/soundpack_library/zip_reader.h"

#include <archive.h>
#include <archive_entry.h>
#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace state::soundpack_library {

utils::Result<ZipReader> ZipReader::open(const std::filesystem::path& path, std::string_view open_error,
    std::string_view read_error)
{
    auto fd = platform::open_file(path, O_RDONLY);
    if (fd.is_error())
        return utils::Error(fmt::format("{}: {}", open_error, std::strerror(fd.error().code())));
    struct archive* a = archive_read_new();
    // The seekable reader trusts the central directory, as ZIP tools do.
    archive_read_support_format_zip_seekable(a);
    archive_read_support_filter_none(a);
    if (archive_read_open_fd(a, fd->get(), 65536) != ARCHIVE_OK) {
        std::string why = archive_error_string(a) ? archive_error_string(a) : "unknown error";
        archive_read_free(a);
        return utils::Error(fmt::format("{}: {}", read_error, why));
    }
    return ZipReader(a, fd.release_value());
}

ZipReader::ZipReader(ZipReader&& other) noexcept
    : m_archive(other.m_archive)
    , m_fd(std::move(other.m_fd))
{
    other.m_archive = nullptr;
}

ZipReader::~ZipReader()
{
    if (m_archive)
        archive_read_free(m_archive);
}

std::string ZipReader::error_text() const
{
    const char* text = archive_error_string(m_archive);
    return text ? text : "unknown error";
}

utils::Result<bool> ZipReader::next(Entry& entry)
{
    struct archive_entry* e = nullptr;
    int status = archive_read_next_header(m_archive, &e);
    if (status == ARCHIVE_EOF)
        return false;
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
        return utils::Error(error_text());
    if (const char* utf8 = archive_entry_pathname_utf8(e)) {
        entry.name = utf8;
        entry.name_is_utf8 = true;
    } else {
        const char* raw = archive_entry_pathname(e);
        entry.name = raw ? raw : "";
        entry.name_is_utf8 = false;
    }
    switch (archive_entry_filetype(e)) {
    case AE_IFREG:
        entry.type = Type::File;
        break;
    case AE_IFDIR:
        entry.type = Type::Folder;
        break;
    default:
        entry.type = Type::Other;
        break;
    }
    return true;
}

utils::Result<size_t> ZipReader::read(char* buffer, size_t size)
{
    auto got = archive_read_data(m_archive, buffer, size);
    if (got < 0)
        return utils::Error(error_text());
    return size_t(got);
}

} // namespace state::soundpack_library
