#include "platform/folders.h"

#include "platform/ending.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

// "<path>: <cause>", so callers can put their own verb in front.
utils::Error path_error(const fs::path& path, int code = errno)
{
    return utils::Error(path.string() + ": " + std::strerror(code));
}

} // namespace

std::optional<std::string> env(const char* name)
{
    const char* value = std::getenv(name);
    if (!value)
        return std::nullopt;
    return std::string(value);
}

std::optional<fs::path> home_dir()
{
    if (auto home = env("HOME"); home && !home->empty() && home->front() == '/')
        return fs::path(*home);
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir
        && found->pw_dir[0] == '/')
        return fs::path(found->pw_dir);
    return std::nullopt;
}

utils::Result<void> ensure_private_dir(const fs::path& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return path_error(folder);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return path_error(folder);
    struct stat info {};
    int rc = ::fstat(fd, &info);
    int saved = errno;
    if (rc != 0) {
        ::close(fd);
        return path_error(folder, saved);
    }
    if (info.st_uid != ::getuid()) {
        ::close(fd);
        return utils::Error(folder.string() + " belongs to another user");
    }
    if ((info.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0) {
        saved = errno;
        ::close(fd);
        return path_error(folder, saved);
    }
    ::close(fd);
    return utils::ok();
}

namespace {

// Creates every missing parent of a folder with the usual permissions.
utils::Result<void> create_parents(const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder.parent_path(), error);
    if (error)
        return utils::Error(folder.parent_path().string() + ": " + error.message());
    return utils::ok();
}

} // namespace

utils::Result<fs::path> private_temp_dir()
{
    if (auto runtime = env("XDG_RUNTIME_DIR"); runtime && !runtime->empty() && runtime->front() == '/') {
        fs::path folder = fs::path(*runtime) / "clackwave";
        if (ensure_private_dir(folder))
            return folder;
    }
    fs::path cache;
    if (auto value = env("XDG_CACHE_HOME"); value && !value->empty() && value->front() == '/') {
        cache = *value;
    } else if (auto home = home_dir()) {
        cache = *home / ".cache";
    } else {
        return utils::Error("No private folder: neither XDG_RUNTIME_DIR nor a home folder is known");
    }
    fs::path base = cache / "Clackwave";
    TRY(create_parents(base));
    TRY(ensure_private_dir(base));
    fs::path folder = base / "tmp";
    TRY(ensure_private_dir(folder));
    return folder;
}

utils::Result<fs::path> private_subdir(const fs::path& parent, std::string_view name)
{
    fs::path folder = parent / std::string(name);
    TRY(ensure_private_dir(folder));
    return folder;
}

utils::Result<int> create_private_file(const fs::path& file)
{
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return path_error(file);
    return fd;
}

utils::Result<void> write_private_file(const fs::path& file, std::string_view content)
{
    ending::EndingHeld not_now;
    std::random_device random;
    fs::path temp = file;
    temp += ".";
    temp += std::to_string(::getpid());
    temp += "-";
    temp += std::to_string(random());
    temp += ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return utils::Error(std::strerror(errno));
    std::size_t written = 0;
    while (written < content.size()) {
        ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            int saved = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            return utils::Error(std::strerror(saved));
        }
        written += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
        int saved = errno;
        ::unlink(temp.c_str());
        return utils::Error(std::strerror(saved));
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        int saved = errno;
        ::unlink(temp.c_str());
        return utils::Error(std::strerror(saved));
    }
    return utils::ok();
}

} // namespace platform
