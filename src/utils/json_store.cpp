#include "utils/json_store.h"

#include "platform/ending.h"
#include "state/paths.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace json_store {

namespace {

std::string text_of(const fs::path& path)
{
    return utils::path::display(path);
}

std::string os_message(int code)
{
    return std::strerror(code);
}

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) { }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    // Closes now and reports the close's own failure (delayed write errors).
    int close()
    {
        int fd = m_fd;
        m_fd = -1;
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

private:
    int m_fd;
};

// Writes every byte and forces it to disk; gives 0 or an errno.
int write_all_synced(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    if (::fsync(fd) != 0)
        return errno;
    return 0;
}

void sync_folder(const fs::path& folder)
{
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

utils::Result<void> ensure_parent(const fs::path& target)
{
    fs::path parent = target.parent_path();
    if (parent.empty())
        return {};
    return utils::path::ensure_dir(parent);
}

// Temp file beside the target, synced, renamed over it, folder synced. A
// failure at any step removes the temporary file; the target stays whole.
// `write_label` names the file in a write failure.
utils::Result<void> replace_with(std::string_view bytes, const fs::path& target, const fs::path* write_label)
{
    platform::ending::EndingHeld not_now;
    fs::path temp = temp_path_for(target);
    const fs::path& label = write_label ? *write_label : temp;
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return utils::Error(fmt::format("Failed to write file '{}': {}", text_of(label), os_message(errno)));
    Fd file(fd);
    int code = write_all_synced(file.get(), bytes);
    int close_code = file.close();
    if (code == 0)
        code = close_code;
    if (code != 0) {
        ::unlink(temp.c_str());
        return utils::Error(fmt::format("Failed to write file '{}': {}", text_of(label), os_message(code)));
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        int rename_code = errno;
        ::unlink(temp.c_str());
        if (write_label)
            return utils::Error(fmt::format("Failed to write file '{}': {}", text_of(target), os_message(rename_code)));
        return utils::Error(fmt::format("Failed to replace file '{}': {}", text_of(target), os_message(rename_code)));
    }
    sync_folder(target.parent_path());
    return {};
}

} // namespace

fs::path temp_path_for(const fs::path& target)
{
    fs::path temp = target;
    temp += fmt::format(".{}.tmp", ::getpid());
    return temp;
}

FileBytes read_bytes(const fs::path& path)
{
    FileBytes out;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        out.error = errno;
        return out;
    }
    Fd file(fd);
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            out.error = errno;
            out.bytes.clear();
            return out;
        }
        if (n == 0)
            break;
        out.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

utils::Result<void> write_atomic(const Value& value, const fs::path& target)
{
    return write_bytes_atomic(utils::json::to_pretty_string(value), target);
}

utils::Result<void> write_bytes_atomic(std::string_view bytes, const fs::path& target)
{
    TRY(ensure_parent(target));
    return replace_with(bytes, target, nullptr);
}

utils::Result<void> write(const Value& value, const fs::path& target)
{
    TRY(ensure_parent(target));
    std::string bytes = utils::json::to_pretty_string(value);
    // Replaced through a temporary file as well, so a failed write never
    // leaves the store cut short; failures name the target.
    return replace_with(bytes, target, &target);
}

std::string parse_failure(const fs::path& path, std::string_view message)
{
    return fmt::format("Failed to parse JSON from '{}': {}", text_of(path), message);
}

utils::Result<Value> read(const fs::path& path)
{
    FileBytes file = read_bytes(path);
    if (file.error != 0)
        return utils::Error(fmt::format("Failed to read file '{}': {}", text_of(path), os_message(file.error)));
    auto value = utils::json::parse(file.bytes);
    if (value.is_error())
        return utils::Error(parse_failure(path, value.error().message()));
    return value;
}

bool file_missing(const fs::path& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
}

SetAsideOutcome set_aside_damaged_file(const fs::path& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return SetAsideNoFile {};
        return SetAsideFailed { os_message(errno) };
    }
    fs::path base = path;
    base += ".corrupt";
    for (int n = 0; n < 100; ++n) {
        fs::path candidate = base;
        if (n > 0)
            candidate += fmt::format(".{}", n);
        struct stat taken;
        if (::lstat(candidate.c_str(), &taken) == 0)
            continue;
        // Never replaces a copy that appeared since the check.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0) {
            sync_folder(path.parent_path());
            return SetAsideMoved { candidate };
        }
        int code = errno;
        if (code == EEXIST)
            continue;
        if (code == EINVAL || code == ENOSYS) {
            // File systems without RENAME_NOREPLACE: a hard link also refuses
            // an existing name.
            if (::link(path.c_str(), candidate.c_str()) == 0) {
                ::unlink(path.c_str());
                sync_folder(path.parent_path());
                return SetAsideMoved { candidate };
            }
            code = errno;
            if (code == EEXIST)
                continue;
        }
        return SetAsideFailed { os_message(code) };
    }
    return SetAsideFailed { "too many saved copies of a damaged config already exist" };
}

} // namespace json_store

namespace utils::path {

utils::Result<void> ensure_dir(const std::filesystem::path& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return utils::Error(fmt::format("Failed to create directory '{}': {}", display(folder), ec.message()));
    if (!std::filesystem::is_directory(folder, ec))
        return utils::Error(fmt::format("Failed to create directory '{}': {}", display(folder), std::strerror(ENOTDIR)));
    return {};
}

} // namespace utils::path
