#pragma once
// Files and descriptors: the one place that opens, reads, writes, syncs and
// renames files. Every error is "<call> <path>: <cause>" (or "<call>: <cause>"
// for a bare descriptor) and keeps the errno in Error::code(), so callers can
// branch on it or word it their own way. Any thread.

#include "platform/ending.h"
#include "utils/result.h"

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// One owned file descriptor; closed when the owner goes.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : m_fd(other.release()) {}
    Fd& operator=(Fd&& other) noexcept;
    ~Fd() { reset(); }

    int get() const { return m_fd; }
    int release();
    // Closes and forgets the close's result (read-only or already failed).
    void reset();
    // Closes and reports the close's own failure: on some file systems a
    // write error shows only here.
    utils::Result<void> close();
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// open(2) with O_CLOEXEC added.
utils::Result<Fd> open_file(const std::filesystem::path& path, int flags, mode_t mode = 0);

// How open_file opens a file, for code outside platform/.
enum class Access { Read, Write, ReadWrite };
struct OpenMode {
    Access access = Access::Read;
    bool create = false;    // O_CREAT, with `permissions`
    bool exclusive = false; // O_EXCL: a name that exists is refused
    bool no_follow = false; // O_NOFOLLOW: a link at the last step is refused
    mode_t permissions = 0;
};
utils::Result<Fd> open_file(const std::filesystem::path& path, OpenMode mode);
// A file that must not exist yet, a link included (O_CREAT|O_EXCL|O_NOFOLLOW).
utils::Result<Fd> create_new_file(const std::filesystem::path& path, mode_t permissions, Access access = Access::Write);

// The standard descriptors.
inline constexpr int STANDARD_INPUT = 0;
inline constexpr int STANDARD_OUTPUT = 1;
inline constexpr int STANDARD_ERROR = 2;

// What stat(2) tells of a file.
struct FileStatus {
    enum class Kind { Regular, Folder, Link, Other };
    Kind kind = Kind::Other;
    std::uint64_t size = 0;
    // The last change of the content (st_mtim).
    std::int64_t modified_seconds = 0;
    std::int64_t modified_nanoseconds = 0;
    bool is_regular() const { return kind == Kind::Regular; }
    bool is_folder() const { return kind == Kind::Folder; }
};
// stat(2), lstat(2) (a link is reported as a link) and fstat(2): errors are
// "<call> <path>: <cause>" (or "<call>: <cause>") and keep the errno.
utils::Result<FileStatus> file_status(const std::filesystem::path& path);
utils::Result<FileStatus> link_status(const std::filesystem::path& path);
utils::Result<FileStatus> descriptor_status(int fd);

// unlink(2), rename(2), link(2), mkdir(2) and fsync(2), with errors as above.
utils::Result<void> remove_file(const std::filesystem::path& path);
utils::Result<void> rename_file(const std::filesystem::path& from, const std::filesystem::path& to);
// renameat2(2) with RENAME_NOREPLACE: refuses (EEXIST) a target that exists;
// EINVAL or ENOSYS where the file system cannot.
utils::Result<void> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);
utils::Result<void> link_file(const std::filesystem::path& existing, const std::filesystem::path& name);
utils::Result<void> make_folder(const std::filesystem::path& path, mode_t mode);
utils::Result<void> sync_file(int fd);

// One read(2), or pread(2) at `offset`, of at most `size` bytes: the count
// read, 0 at the end of the file. An interrupted call is an error (EINTR),
// as the system reports it.
utils::Result<std::size_t> read_some(int fd, void* buffer, std::size_t size);
utils::Result<std::size_t> read_some_at(int fd, void* buffer, std::size_t size, std::uint64_t offset);
// lseek(2) back to the start.
utils::Result<void> rewind_file(int fd);

// Writes every byte, retrying after EINTR and short writes, and waiting for
// room on a non-blocking descriptor. On failure errno is the failed write's.
utils::Result<void> write_all(int fd, std::string_view bytes);

// Everything up to the end of the file.
utils::Result<std::string> read_all(int fd);

// The whole content of the file at `path`.
utils::Result<std::string> read_file(const std::filesystem::path& path);

// Creates a new file with mode 0600 (O_EXCL|O_NOFOLLOW): refuses a name that
// already exists, a link included.
utils::Result<Fd> create_private_file(const std::filesystem::path& file);

// fsync of a folder, so a rename in it lasts. A failure is not reported: the
// rename has happened either way.
void sync_folder(const std::filesystem::path& folder);

// Removes a file when it goes, unless disarmed.
class TempFileGuard {
public:
    TempFileGuard() = default;
    explicit TempFileGuard(std::filesystem::path path) : m_path(std::move(path)), m_armed(true) {}
    TempFileGuard(TempFileGuard&& other) noexcept;
    TempFileGuard& operator=(TempFileGuard&& other) noexcept;
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;
    ~TempFileGuard();

    void disarm() { m_armed = false; }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    bool m_armed = false;
};

// A temporary name beside `target` that this process has not given out
// before: "<target>.<pid>.<n>.tmp", n counting up from 1.
std::filesystem::path unique_temp_path(const std::filesystem::path& target);
// Whether a file name has the form of our temporary files: "<name>.<n>.tmp"
// (earlier versions) or "<name>.<n>.<n>.tmp", each n decimal digits.
bool is_temp_file_name(std::string_view name);

// Removes, directly in `folder` (not below it), the temporary files of
// writers that are gone: regular files named as ours that no live writer
// holds (a ReplacingWriter keeps a lock on its file until it is renamed or
// removed; on a file system without locks nothing is removed). Links and
// everything else stay. Gives how many went.
std::size_t remove_stale_temp_files(const std::filesystem::path& folder);

// Replaces a file whole: bytes go to a temporary file of its own beside the
// target (unique_temp_path), which is synced, closed and renamed over the
// target, then the folder is synced. Until commit succeeds the target is
// untouched, and a writer that goes without committing removes its
// temporary file. Two writers of one target never share a temporary file.
class ReplacingWriter {
public:
    // Creates the temporary file (O_EXCL|O_NOFOLLOW, `mode`) under a fresh
    // name, never one that exists, and locks it. On failure `tried`, when
    // given, is the name it could not create.
    static utils::Result<ReplacingWriter> create(const std::filesystem::path& target, mode_t mode = 0644,
        std::filesystem::path* tried = nullptr);

    utils::Result<void> write(std::string_view bytes);
    // fsync and close: after this every byte is on disk. A failed write
    // before it makes it fail too.
    utils::Result<void> finish();
    // finish() when not done yet, then the rename over the target.
    utils::Result<void> commit();

    const std::filesystem::path& target() const { return m_target; }
    const std::filesystem::path& temp_path() const { return m_guard.path(); }

private:
    ReplacingWriter(EndingHeld held, std::filesystem::path target, Fd fd, Fd lock, TempFileGuard guard)
        : m_held(std::move(held))
        , m_target(std::move(target))
        , m_fd(std::move(fd))
        , m_lock(std::move(lock))
        , m_guard(std::move(guard))
    {
    }

    // An ending signal waits until the temporary file is renamed or removed.
    EndingHeld m_held;
    std::filesystem::path m_target;
    Fd m_fd;
    // The same open file, so its lock outlives the close in finish() and
    // stays until the file is renamed or removed (the guard goes first).
    Fd m_lock;
    TempFileGuard m_guard;
    bool m_finished = false;
};

// One ReplacingWriter from create to commit.
utils::Result<void> replace_file(const std::filesystem::path& target, std::string_view bytes, mode_t mode = 0644);

} // namespace platform
