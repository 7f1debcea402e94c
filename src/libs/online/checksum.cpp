#include "libs/online/checksum.h"

#include "platform/file.h"
#include "utils/sha256.h"
#include "utils/text.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace libs::online {

std::string normalized_digest(std::string_view expected)
{
    return utils::to_lower(utils::trim(expected));
}

std::optional<InstallError> sha256_fd(int fd, const std::filesystem::path& path, std::string_view expected)
{
    utils::Sha256 digest;
    std::vector<char> buffer(CHECKSUM_BLOCK);
    while (true) {
        auto got = platform::read_some(fd, buffer.data(), buffer.size());
        if (got.is_error()) {
            if (got.error().code() == EINTR)
                continue;
            return InstallError::io("Cannot read " + path.string() + ": " + std::strerror(got.error().code()));
        }
        if (got.value() == 0)
            break;
        digest.update(std::string_view(buffer.data(), got.value()));
    }
    std::string actual = utils::hex_lower(digest.finish());
    std::string wanted = normalized_digest(expected);
    if (wanted != actual)
        return InstallError::mismatch(std::move(wanted), std::move(actual));
    return std::nullopt;
}

std::optional<InstallError> sha256_file(const std::filesystem::path& path, std::string_view expected)
{
    auto file = platform::open_file(path, platform::OpenMode {});
    if (file.is_error())
        return InstallError::io("Cannot open " + path.string() + ": " + std::strerror(file.error().code()));
    return sha256_fd(file->get(), path, expected);
}

} // namespace libs::online
