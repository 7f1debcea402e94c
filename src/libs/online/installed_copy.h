#pragma once
// What kind of copy is running, as far as updates go: an AppImage replaces
// itself, the installed Debian package is updated by the system's package
// installer, and any other copy is sent to the download page. Also the
// release asset each kind installs and the package installer's command.
// Plain functions; any thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace libs::online {

enum class CopyKind {
    Portable,
    AppImage,
    Package,
};

// $APPIMAGE, when it names an absolute path: the AppImage this copy runs from.
std::optional<std::filesystem::path> running_appimage();

// An AppImage when $APPIMAGE says so; the package when the executable is the
// package's (/usr/lib/clackwave/clackwave); anything else is portable.
CopyKind running_copy_kind();

// dpkg's name of the architecture this program is built for ("amd64",
// "arm64", ...); empty for one it has no name for.
std::string_view package_architecture();

// The release asset a copy of that kind installs, letter case ignored: the
// package "clackwave_<version>_<arch>.deb" of this architecture; for the
// others an ".AppImage" built for x64.
bool is_installer_asset(std::string_view name, CopyKind kind = CopyKind::Portable,
    std::string_view arch = package_architecture());

// The command (argv, the program first) that installs a verified package
// file: pkexec apt-get install -y <file>. A test build run with
// CLACKWAVE_TEST_INSTALLER=<program> runs that program instead, with the
// whole command as its arguments.
std::vector<std::string> package_install_command(const std::filesystem::path& package);

} // namespace libs::online
