#pragma once
// Files and descriptors: the one place that opens, reads, writes, syncs and
// renames files. Every error is "<call> <path>: <cause>" (or "<call>: <cause>"
// for a bare descriptor) and keeps the errno in Error::code(), so callers can
// branch on it or word it their own way. Any thread.

#include "platform/ending.h"
#include "utils/result.h"

#include <sys/types.h>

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

// The temporary file a ReplacingWriter uses for `target` in this process:
// "<target>.<pid>.tmp", beside it.
std::filesystem::path temp_path_for(const std::filesystem::path& target);

// Replaces a file whole: bytes go to a temporary file beside the target,
// which is synced, closed and renamed over the target, then the folder is
// synced. Until commit succeeds the target is untouched, and a writer that
// goes without committing removes its temporary file.
class ReplacingWriter {
public:
    // Creates the temporary file (O_EXCL|O_NOFOLLOW, `mode`); a stale one of
    // this process's name is removed first.
    static utils::Result<ReplacingWriter> create(const std::filesystem::path& target, mode_t mode = 0644);

    utils::Result<void> write(std::string_view bytes);
    // fsync and close: after this every byte is on disk. A failed write
    // before it makes it fail too.
    utils::Result<void> finish();
    // finish() when not done yet, then the rename over the target.
    utils::Result<void> commit();

    const std::filesystem::path& target() const { return m_target; }
    const std::filesystem::path& temp_path() const { return m_guard.path(); }

private:
    ReplacingWriter(ending::EndingHeld held, std::filesystem::path target, Fd fd, TempFileGuard guard)
        : m_held(std::move(held)), m_target(std::move(target)), m_fd(std::move(fd)), m_guard(std::move(guard))
    {
    }

    // An ending signal waits until the temporary file is renamed or removed.
    ending::EndingHeld m_held;
    std::filesystem::path m_target;
    Fd m_fd;
    TempFileGuard m_guard;
    bool m_finished = false;
};

// One ReplacingWriter from create to commit.
utils::Result<void> replace_file(const std::filesystem::path& target, std::string_view bytes, mode_t mode = 0644);

} // namespace platform
