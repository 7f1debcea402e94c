#include "state/soundpack_library/archive/zip_module.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <ctime>
#include <memory>

namespace state::soundpack_library::archive {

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

void close(struct archive* a)
{
    archive_read_free(a);
}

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
    entry.encrypted = archive_entry_is_encrypted(e);
    entry.size = archive_entry_size_is_set(e) ? archive_entry_size(e) : -1;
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

struct archive* open_memory(const char* data, std::size_t size, std::string& error)
{
    struct archive* a = archive_read_new();
    archive_read_support_format_zip_seekable(a);
    archive_read_support_filter_none(a);
    if (archive_read_open_memory(a, data, size) != ARCHIVE_OK) {
        error = error_text(a);
        archive_read_free(a);
        return nullptr;
    }
    return a;
}

la_ssize_t append_to_string(struct archive*, void* user, const void* buffer, size_t length)
{
    static_cast<std::string*>(user)->append(static_cast<const char*>(buffer), length);
    return la_ssize_t(length);
}

bool write_zip(const WriteEntry* entries, std::size_t count, std::int64_t mtime, std::string& out, std::string& error)
{
    std::unique_ptr<struct archive, int (*)(struct archive*)> a(archive_write_new(), archive_write_free);
    auto failed = [&] {
        error = error_text(a.get());
        return false;
    };
    // No padding to a tape block: a reader finds the directory at the very end.
    archive_write_set_bytes_in_last_block(a.get(), 1);
    if (archive_write_set_format_zip(a.get()) != ARCHIVE_OK)
        return failed();
    // Deflate at level 6 (older libarchive has no such option and uses 6 anyway).
    (void)archive_write_set_format_option(a.get(), "zip", "compression-level", "6");
    if (archive_write_open2(a.get(), &out, nullptr, append_to_string, nullptr, nullptr) != ARCHIVE_OK)
        return failed();
    // Before 1980 a ZIP time cannot be written; the writer's floor stands.
    std::time_t stamp = std::max<std::int64_t>(mtime, 315532800);
    for (std::size_t i = 0; i < count; ++i) {
        const WriteEntry& item = entries[i];
        int method = item.deflate ? archive_write_zip_set_compression_deflate(a.get())
                                  : archive_write_zip_set_compression_store(a.get());
        if (method != ARCHIVE_OK)
            return failed();
        std::unique_ptr<struct archive_entry, void (*)(struct archive_entry*)> entry(archive_entry_new(),
            archive_entry_free);
        archive_entry_set_pathname_utf8(entry.get(), item.name);
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_size(entry.get(), la_int64_t(item.size));
        archive_entry_set_mtime(entry.get(), stamp, 0);
        if (archive_write_header(a.get(), entry.get()) != ARCHIVE_OK)
            return failed();
        if (item.size > 0 && archive_write_data(a.get(), item.data, item.size) != la_ssize_t(item.size))
            return failed();
    }
    if (archive_write_close(a.get()) != ARCHIVE_OK)
        return failed();
    return true;
}

} // namespace

} // namespace state::soundpack_library::archive

extern "C" __attribute__((visibility("default"))) const state::soundpack_library::archive::Functions*
clackwave_archive_module()
{
    using namespace state::soundpack_library::archive;
    static constexpr Functions functions { &open, &close, &next, &read, &open_memory, &write_zip };
    return &functions;
}
