#include "libs/online/update_errors.h"

#include <fmt/format.h>

namespace libs::online {

std::string UpdateError::display() const
{
    switch (kind) {
    case Kind::Network:
        return "Network error: " + message;
    case Kind::Parse:
        return "Parse error: " + message;
    case Kind::NoReleases:
        return "No releases found";
    case Kind::InvalidVersion:
        return "Invalid version: " + message;
    }
    return message;
}

std::string InstallError::display() const
{
    switch (kind) {
    case Kind::DownloadFailed:
        return "Download failed: " + message;
    case Kind::ChecksumUnavailable:
        return "Checksum unavailable: " + message;
    case Kind::ChecksumMismatch:
        return fmt::format("Checksum mismatch: expected {}, got {}", expected, actual);
    case Kind::Io:
        return "I/O error: " + message;
    case Kind::Unsupported:
        return "Unsupported: " + message;
    }
    return message;
}

} // namespace libs::online
