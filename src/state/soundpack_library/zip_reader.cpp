#include "state/soundpack_library/zip_reader.h"

#include "platform/module.h"
#include "state/soundpack_library/archive/zip_module.h"

#include <fmt/format.h>

#include <cstring>

namespace state::soundpack_library {

namespace {

utils::Result<const state::soundpack_library::archive::Functions*> functions()
{
    return platform::module_table<state::soundpack_library::archive::Functions>(
        state::soundpack_library::archive::MODULE_FILE, state::soundpack_library::archive::ENTRY);
}

} // namespace

utils::Result<ZipReader> ZipReader::open(const std::filesystem::path& path, std::string_view open_error,
    std::string_view read_error)
{
    auto fd = platform::open_file(path, platform::OpenMode {});
    if (fd.is_error())
        return utils::Error(fmt::format("{}: {}", open_error, std::strerror(fd.error().code())));
    auto loaded = functions();
    if (loaded.is_error())
        return utils::Error(fmt::format("{}: the archive module is missing: {}", read_error, loaded.error().message()));
    std::string why;
    struct archive* a = loaded.value()->open(fd->get(), why);
    if (!a)
        return utils::Error(fmt::format("{}: {}", read_error, why));
    return ZipReader(a, fd.release_value());
}

ZipReader::ZipReader(ZipReader&& other) noexcept : m_archive(other.m_archive), m_fd(std::move(other.m_fd))
{
    other.m_archive = nullptr;
}

// A reader exists only once the module is open.
ZipReader::~ZipReader()
{
    if (m_archive)
        functions().value()->close(m_archive);
}

utils::Result<bool> ZipReader::next(Entry& entry)
{
    std::string why;
    int const status = functions().value()->next(m_archive, entry, why);
    if (status < 0)
        return utils::Error(why);
    return status > 0;
}

utils::Result<size_t> ZipReader::read(char* buffer, size_t size)
{
    std::string why;
    long const got = functions().value()->read(m_archive, buffer, size, why);
    if (got < 0)
        return utils::Error(why);
    return size_t(got);
}

} // namespace state::soundpack_library
