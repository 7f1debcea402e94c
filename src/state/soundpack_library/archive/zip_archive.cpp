#include "state/soundpack_library/archive/zip_module.h"

#include <archive.h>
#include <archive_entry.h>

namespace state::soundpack_library::zip_module {

namespace {

std::string error_text(struct archive* a)
{
    const char* text = archive_error_string(a);
    return text ? text : "unknown error";
}

struct archive* open(int fd, std::string& error)
{
    struct archive* a = archive_read_new();
    // The seekable reader trusts the central directory, as ZIP tools do.
    archive_read_support_format_zip_seekable(a);
    archive_read_support_filter_none(a);
    if (archive_read_open_fd(a, fd, 65536) != ARCHIVE_OK) {
        error = error_text(a);
        archive_read_free(a);
        return nullptr;
    }
    return a;
}

void close(struct archive* a) { archive_read_free(a); }

int next(struct archive* a, ZipReader::Entry& entry, std::string& error)
{
    struct archive_entry* e = nullptr;
    int status = archive_read_next_header(a, &e);
    if (status == ARCHIVE_EOF)
        return 0;
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
        error = error_text(a);
        return -1;
    }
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
        entry.type = ZipReader::Type::File;
        break;
    case AE_IFDIR:
        entry.type = ZipReader::Type::Folder;
        break;
    default:
        entry.type = ZipReader::Type::Other;
        break;
    }
    return 1;
}

long read(struct archive* a, char* buffer, std::size_t size, std::string& error)
{
    auto got = archive_read_data(a, buffer, size);
    if (got < 0) {
        error = error_text(a);
        return -1;
    }
    return static_cast<long>(got);
}

} // namespace

} // namespace state::soundpack_library::zip_module

extern "C" __attribute__((visibility("default"))) const state::soundpack_library::zip_module::Functions*
clackwave_archive_module()
{
    using namespace state::soundpack_library::zip_module;
    static constexpr Functions functions { &open, &close, &next, &read };
    return &functions;
}
