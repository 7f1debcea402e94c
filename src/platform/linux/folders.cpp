#include "platform/folders.h"

#include "platform/file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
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
    auto fd = open_file(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd.is_error())
        return path_error(folder, fd.error().code());
    struct stat info {};
    if (::fstat(fd->get(), &info) != 0)
        return path_error(folder);
    if (info.st_uid != ::getuid())
        return utils::Error(folder.string() + " belongs to another user");
    if ((info.st_mode & 077) != 0 && ::fchmod(fd->get(), 0700) != 0)
        return path_error(folder);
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

} // namespace platform
