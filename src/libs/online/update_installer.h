#pragma once
// At the user's request: the offered release's installer downloaded into the
// private staging folder, checked against the release's checksum list,
// recorded as the staged update, and installed. A copy running as an
// AppImage ($APPIMAGE) replaces itself: the verified file is copied over it
// through one descriptor (the bytes written are the bytes hashed) and
// renamed into place. The installed package runs the system's installer on
// the verified .deb as a child (pkexec apt-get install -y <file>) and waits
// for it. Every other kind of copy is told to use the release page. Either
// update ends by starting the new copy and closing the window. Blocking, on
// the caller's thread.

#include "libs/online/outcome.h"
#include "libs/online/services.h"
#include "libs/online/update_errors.h"
#include "libs/online/update_state.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace libs::online {

inline constexpr std::string_view STAGING_FOLDER = "clackwave-updates";

// Where verified installers wait: "clackwave-updates" in the private temp folder.
struct InstallContext {
    Settings settings;
    Services services;
    // Errors read "<path>: <cause>".
    std::function<utils::Result<std::filesystem::path>()> staging_dir;
    // The running AppImage to replace, when this copy is one.
    std::function<std::optional<std::filesystem::path>()> appimage;
    // This copy is the installed package: `run_installer` runs the installer
    // command (argv, the program first) as a child and gives its exit status
    // once it ends (128 + the signal when a signal ended it); the new copy
    // is then started as `launcher`.
    bool package = false;
    std::function<utils::Result<int>(const std::vector<std::string>& command)> run_installer;
    std::filesystem::path launcher;
    // Starts the new copy once this one has let go of its single-instance
    // lock (see run_pending_restart).
    std::function<void(const std::filesystem::path&)> request_restart;
    // Closes the main window, which ends the program.
    std::function<void()> close_window;
    std::uint64_t max_installer_bytes = INSTALLER_MAX_BYTES;

    static InstallContext process(std::function<void()> close_window);
};

// The text after the last "/", cut before its first "?"; none when empty,
// "." or "..", or holding a control character.
std::optional<std::string> file_name_from_url(std::string_view url);

Outcome<StagedUpdate, InstallError> download_update(const InstallContext& context, std::string_view version,
    std::string_view url);

// Nothing on success: the copy is replaced (or the package installed) and
// the restart requested.
std::optional<InstallError> install_staged_update(const InstallContext& context);

// The whole request of the update button, for the offered update; returns
// at once while another request is being carried out.
void download_and_install_update(const InstallContext& context, const UpdateInfo& offer);

// The failure sentences the button shows.
inline constexpr std::string_view NO_INSTALLER_ASSET = "No installer asset in this release";
inline constexpr std::string_view NO_CHECKSUMS = "This release has no published checksums; use the download page.";
inline constexpr std::string_view FAILED_VERIFICATION
    = "The downloaded installer failed verification and was discarded.";

// The program's end: starts the new copy when an install asked for it.
// Call after the single-instance lock is released.
void run_pending_restart();

} // namespace libs::online
