#include "platform/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace platform {

namespace fs = std::filesystem;

namespace {

// "<call> <path>: <cause>", errno left as it was.
utils::Error path_error(std::string_view call, const fs::path& path, int code)
{
    auto error = utils::Error::from_errno(std::string(call) + " " + path.string(), code);
    errno = code;
    return error;
}

utils::Error fd_error(std::string_view call, int code)
{
    auto error = utils::Error::from_errno(call, code);
    errno = code;
    return error;
}

} // namespace

Fd& Fd::operator=(Fd&& other) noexcept
{
    if (this != &other) {
        reset();
        m_fd = other.release();
    }
    return *this;
}

int Fd::release()
{
    int fd = m_fd;
    m_fd = -1;
    return fd;
}

void Fd::reset()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

utils::Result<void> Fd::close()
{
    int fd = release();
    // Linux frees the descriptor even when close fails: never retry it.
    if (fd >= 0 && ::close(fd) != 0)
        return fd_error("close", errno);
    return utils::ok();
}

utils::Result<Fd> open_file(const fs::path& path, int flags, mode_t mode)
{
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    if (fd < 0)
        return path_error("open", path, errno);
    return Fd(fd);
}

utils::Result<Fd> open_file(const fs::path& path, OpenMode mode)
{
    int flags = mode.access == Access::Read ? O_RDONLY : mode.access == Access::Write ? O_WRONLY : O_RDWR;
    if (mode.create)
        flags |= O_CREAT;
    if (mode.exclusive)
        flags |= O_EXCL;
    if (mode.no_follow)
        flags |= O_NOFOLLOW;
    return open_file(path, flags, mode.permissions);
}

utils::Result<Fd> create_new_file(const fs::path& path, mode_t permissions, Access access)
{
    return open_file(path,
        { .access = access, .create = true, .exclusive = true, .no_follow = true, .permissions = permissions });
}

namespace {

FileStatus status_of(const struct stat& info)
{
    FileStatus status;
    status.kind = S_ISREG(info.st_mode) ? FileStatus::Kind::Regular
        : S_ISDIR(info.st_mode)         ? FileStatus::Kind::Folder
        : S_ISLNK(info.st_mode)         ? FileStatus::Kind::Link
                                        : FileStatus::Kind::Other;
    status.size = info.st_size < 0 ? 0 : std::uint64_t(info.st_size);
    status.modified_seconds = info.st_mtim.tv_sec;
    status.modified_nanoseconds = info.st_mtim.tv_nsec;
    return status;
}

} // namespace

utils::Result<FileStatus> file_status(const fs::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return path_error("stat", path, errno);
    return status_of(info);
}

utils::Result<FileStatus> link_status(const fs::path& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return path_error("lstat", path, errno);
    return status_of(info);
}

utils::Result<FileStatus> descriptor_status(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return fd_error("fstat", errno);
    return status_of(info);
}

utils::Result<void> remove_file(const fs::path& path)
{
    if (::unlink(path.c_str()) != 0)
        return path_error("unlink", path, errno);
    return utils::ok();
}

utils::Result<void> rename_file(const fs::path& from, const fs::path& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        return path_error("rename", from, errno);
    return utils::ok();
}

utils::Result<void> rename_no_replace(const fs::path& from, const fs::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
        return path_error("renameat2", from, errno);
    return utils::ok();
}

utils::Result<void> link_file(const fs::path& existing, const fs::path& name)
{
    if (::link(existing.c_str(), name.c_str()) != 0)
        return path_error("link", name, errno);
    return utils::ok();
}

utils::Result<void> make_folder(const fs::path& path, mode_t mode)
{
    if (::mkdir(path.c_str(), mode) != 0)
        return path_error("mkdir", path, errno);
    return utils::ok();
}

utils::Result<void> sync_file(int fd)
{
    if (::fsync(fd) != 0)
        return fd_error("fsync", errno);
    return utils::ok();
}

utils::Result<std::size_t> read_some(int fd, void* buffer, std::size_t size)
{
    ssize_t got = ::read(fd, buffer, size);
    if (got < 0)
        return fd_error("read", errno);
    return std::size_t(got);
}

utils::Result<std::size_t> read_some_at(int fd, void* buffer, std::size_t size, std::uint64_t offset)
{
    ssize_t got = ::pread(fd, buffer, size, off_t(offset));
    if (got < 0)
        return fd_error("pread", errno);
    return std::size_t(got);
}

utils::Result<void> rewind_file(int fd)
{
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return fd_error("lseek", errno);
    return utils::ok();
}

utils::Result<void> write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0)
            return fd_error("write", EIO);
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN) {
            pollfd room { fd, POLLOUT, 0 };
            if (::poll(&room, 1, -1) < 0 && errno != EINTR)
                return fd_error("poll", errno);
            continue;
        }
        return fd_error("write", errno);
    }
    return utils::ok();
}

utils::Result<std::string> read_all(int fd)
{
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fd_error("read", errno);
        }
        if (n == 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

utils::Result<std::string> read_file(const fs::path& path)
{
    auto fd = TRY(open_file(path, O_RDONLY));
    auto bytes = read_all(fd.get());
    if (bytes.is_error())
        return path_error("read", path, bytes.error().code());
    return bytes;
}

utils::Result<Fd> create_private_file(const fs::path& file)
{
    return open_file(file, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
}

void sync_folder(const fs::path& folder)
{
    auto fd = open_file(folder.empty() ? fs::path(".") : folder, O_RDONLY | O_DIRECTORY);
    if (fd)
        ::fsync(fd->get());
}

TempFileGuard::TempFileGuard(TempFileGuard&& other) noexcept : m_path(std::move(other.m_path)), m_armed(other.m_armed)
{
    other.m_armed = false;
}

TempFileGuard& TempFileGuard::operator=(TempFileGuard&& other) noexcept
{
    if (this != &other) {
        if (m_armed)
            ::unlink(m_path.c_str());
        m_path = std::move(other.m_path);
        m_armed = other.m_armed;
        other.m_armed = false;
    }
    return *this;
}

TempFileGuard::~TempFileGuard()
{
    if (m_armed) {
        int saved = errno; // the caller may still be reading the failure's errno
        ::unlink(m_path.c_str());
        errno = saved;
    }
}

namespace {

std::atomic<std::uint64_t> next_temp_number { 1 };

bool all_digits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

enum class TempLock { Taken, HeldElsewhere, Unsupported };

TempLock lock_temp_file(int fd)
{
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        // A file system without locks: nobody can tell a live writer's file.
        return errno == EWOULDBLOCK ? TempLock::HeldElsewhere : TempLock::Unsupported;
    }
    return TempLock::Taken;
}

} // namespace

fs::path unique_temp_path(const fs::path& target)
{
    fs::path temp = target;
    temp += "." + std::to_string(::getpid()) + "." + std::to_string(next_temp_number.fetch_add(1)) + ".tmp";
    return temp;
}

bool is_temp_file_name(std::string_view name)
{
    // "<name>.<n>.tmp", where the name of the new form ends in ".<pid>".
    if (!name.ends_with(".tmp"))
        return false;
    name.remove_suffix(4);
    auto dot = name.rfind('.');
    return dot != std::string_view::npos && dot > 0 && all_digits(name.substr(dot + 1));
}

std::size_t remove_stale_temp_files(const fs::path& folder)
{
    auto dir_fd = open_file(folder, O_RDONLY | O_DIRECTORY);
    if (dir_fd.is_error())
        return 0;
    // The listing takes a descriptor of its own; dir_fd stays for the calls.
    Fd for_listing(::fcntl(dir_fd->get(), F_DUPFD_CLOEXEC, 0));
    DIR* listing = for_listing ? ::fdopendir(for_listing.get()) : nullptr;
    if (!listing)
        return 0;
    (void)for_listing.release();
    std::size_t removed = 0;
    while (dirent* entry = ::readdir(listing)) {
        std::string_view name = entry->d_name;
        if (!is_temp_file_name(name))
            continue;
        Fd file(::openat(dir_fd->get(), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened {};
        if (!file || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
            continue;
        // A live writer holds its file locked until it renames or removes it.
        if (lock_temp_file(file.get()) != TempLock::Taken)
            continue;
        struct stat named {};
        if (::fstatat(dir_fd->get(), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != opened.st_dev
            || named.st_ino != opened.st_ino)
            continue;
        if (::unlinkat(dir_fd->get(), entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(listing);
    if (removed > 0)
        ::fsync(dir_fd->get());
    return removed;
}

utils::Result<ReplacingWriter> ReplacingWriter::create(const fs::path& target, mode_t mode, fs::path* tried)
{
    EndingHeld held;
    int const flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
    // A name that exists belongs to someone else (a writer of an earlier
    // process of this id that never finished): never written through or
    // removed here, only passed over.
    constexpr int ATTEMPTS = 100;
    for (int attempt = 1;; ++attempt) {
        fs::path temp = unique_temp_path(target);
        auto fd = open_file(temp, flags, mode);
        if (fd.is_error()) {
            if (fd.error().code() == EEXIST && attempt < ATTEMPTS)
                continue;
            if (tried)
                *tried = temp;
            return fd.release_error();
        }
        TempFileGuard guard(temp);
        if (lock_temp_file(fd->get()) == TempLock::HeldElsewhere) {
            // Taken by a clean-up that saw it before it was ours: it goes.
            guard.disarm();
            if (attempt < ATTEMPTS)
                continue;
            if (tried)
                *tried = temp;
            return path_error("flock", temp, EWOULDBLOCK);
        }
        Fd lock(::fcntl(fd->get(), F_DUPFD_CLOEXEC, 0));
        if (!lock) {
            if (tried)
                *tried = temp;
            return path_error("fcntl", temp, errno);
        }
        return ReplacingWriter(std::move(held), target, fd.release_value(), std::move(lock), std::move(guard));
    }
}

utils::Result<void> ReplacingWriter::write(std::string_view bytes)
{
    if (!m_fd || m_finished)
        return path_error("write", temp_path(), EBADF);
    auto written = write_all(m_fd.get(), bytes);
    if (written.is_error()) {
        // Cut short: nothing may commit it any more.
        int code = written.error().code();
        m_fd.reset();
        return path_error("write", temp_path(), code);
    }
    return utils::ok();
}

utils::Result<void> ReplacingWriter::finish()
{
    if (m_finished)
        return utils::ok();
    if (!m_fd)
        return path_error("fsync", temp_path(), EBADF);
    if (::fsync(m_fd.get()) != 0) {
        int code = errno;
        m_fd.reset();
        return path_error("fsync", temp_path(), code);
    }
    auto closed = m_fd.close();
    if (closed.is_error())
        return path_error("close", temp_path(), closed.error().code());
    m_finished = true;
    return utils::ok();
}

utils::Result<void> ReplacingWriter::commit()
{
    TRY(finish());
    if (::rename(temp_path().c_str(), m_target.c_str()) != 0)
        return path_error("rename", m_target, errno);
    m_guard.disarm();
    sync_folder(m_target.parent_path());
    return utils::ok();
}

utils::Result<void> replace_file(const fs::path& target, std::string_view bytes, mode_t mode)
{
    auto writer = TRY(ReplacingWriter::create(target, mode));
    TRY(writer.write(bytes));
    return writer.commit();
}

} // namespace platform
