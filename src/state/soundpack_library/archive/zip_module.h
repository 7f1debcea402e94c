#pragma once
// libarchive, which pulls in a dozen compression and XML libraries, lives in
// a private module opened by the first ZIP a user installs; no other use of
// the program maps it.

#include "state/soundpack_library/zip_reader.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace state::soundpack_library::archive {

inline constexpr char MODULE_FILE[] = "libclackwave-archive.so";
inline constexpr char ENTRY[] = "clackwave_archive_module";

struct WriteEntry {
    const char* name; // UTF-8
    const char* data;
    std::size_t size;
    bool deflate; // else stored
};

struct Functions {
    // A ZIP reader over `fd` (which the caller keeps open); null with
    // `error` set to the reader's text when it is not a readable ZIP.
    struct archive* (*open)(int fd, std::string& error);
    void (*close)(struct archive* archive);
    // 1 with `entry` filled, 0 at the end, -1 with `error` set.
    int (*next)(struct archive* archive, ZipReader::Entry& entry, std::string& error);
    // Bytes read into `buffer`, 0 at the end of the entry, -1 with `error` set.
    long (*read)(struct archive* archive, char* buffer, std::size_t size, std::string& error);
    // A reader over bytes in memory that outlive it (theme files).
    struct archive* (*open_memory)(const char* data, std::size_t size, std::string& error);
    // A whole ZIP written into `out`, entries in the given order; false with
    // `error` set.
    bool (*write_zip)(const WriteEntry* entries, std::size_t count, std::int64_t mtime, std::string& out,
        std::string& error);
};

} // namespace state::soundpack_library::archive

extern "C" const state::soundpack_library::archive::Functions* clackwave_archive_module();
