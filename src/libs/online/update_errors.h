#pragma once
// The updater's two error kinds: UpdateError for a release check,
// InstallError for download, verification and installation. Plain values.

#include <string>

namespace libs::online {

struct UpdateError {
    enum class Kind { Network, Parse, NoReleases, InvalidVersion };
    Kind kind;
    std::string message;

    // "Network error: {}", "Parse error: {}", "No releases found", "Invalid version: {}".
    std::string display() const;
};

struct InstallError {
    enum class Kind { DownloadFailed, ChecksumUnavailable, ChecksumMismatch, Io, Unsupported };
    Kind kind;
    std::string message;  // every kind but ChecksumMismatch
    std::string expected; // ChecksumMismatch
    std::string actual;   // ChecksumMismatch

    static InstallError download_failed(std::string message)
    {
        return { Kind::DownloadFailed, std::move(message), {}, {} };
    }
    static InstallError checksum_unavailable(std::string message)
    {
        return { Kind::ChecksumUnavailable, std::move(message), {}, {} };
    }
    static InstallError mismatch(std::string expected, std::string actual)
    {
        return { Kind::ChecksumMismatch, {}, std::move(expected), std::move(actual) };
    }
    static InstallError io(std::string message) { return { Kind::Io, std::move(message), {}, {} }; }
    static InstallError unsupported(std::string message) { return { Kind::Unsupported, std::move(message), {}, {} }; }

    // "Download failed: {}", "Checksum unavailable: {}", "Checksum mismatch:
    // expected {}, got {}", "I/O error: {}", "Unsupported: {}".
    std::string display() const;
};

} // namespace libs::online
