#include "libs/online/update_installer.h"

#include "libs/online/auto_updater.h"
#include "libs/online/checksum.h"
#include "libs/online/http.h"
#include "libs/online/installed_copy.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "state/paths.h"
#include "utils/log.h"
#include "utils/sha256.h"
#include "utils/text.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

namespace libs::online {

namespace {

std::string error_text(int code)
{
    return std::strerror(code);
}

struct RestartCell {
    std::mutex lock;
    std::optional<std::filesystem::path> program;
};

RestartCell& restart_cell()
{
    static RestartCell cell;
    return cell;
}

bool path_exists(const std::filesystem::path& path)
{
    return platform::link_status(path).is_ok();
}

// The installer as a child of ours, waited for; argv only, no shell.
utils::Result<int> run_child(const std::vector<std::string>& command)
{
    platform::SpawnOptions options;
    options.program = command.front();
    options.arguments.assign(command.begin() + 1, command.end());
    auto child = TRY(platform::spawn(options));
    int status = TRY(platform::wait_child(child.pid));
    return platform::exit_code_of(status);
}

// Copies the staged installer over the AppImage through one descriptor:
// what is hashed is what is written, and the copy replaces the AppImage
// only when the digest matched.
std::optional<InstallError> replace_appimage(const std::filesystem::path& staged, std::string_view sha256,
    const std::filesystem::path& appimage)
{
    auto source = platform::open_file(staged, platform::OpenMode { .no_follow = true });
    if (source.is_error())
        return InstallError::io("Cannot open " + staged.string() + ": " + error_text(source.error().code()));
    auto status = platform::descriptor_status(source->get());
    if (status.is_error() || !status->is_regular())
        return InstallError::io("Installer missing: " + staged.string());
    auto writer = platform::ReplacingWriter::create(appimage, 0755);
    if (writer.is_error())
        return InstallError::io("Cannot replace " + appimage.string() + ": " + error_text(writer.error().code()));
    utils::Sha256 digest;
    std::vector<char> buffer(CHECKSUM_BLOCK);
    while (true) {
        auto got = platform::read_some(source->get(), buffer.data(), buffer.size());
        if (got.is_error() && got.error().code() == EINTR)
            continue;
        if (got.is_error())
            return InstallError::io("Cannot read " + staged.string() + ": " + error_text(got.error().code()));
        if (got.value() == 0)
            break;
        std::string_view piece(buffer.data(), got.value());
        digest.update(piece);
        if (auto written = writer->write(piece); written.is_error())
            return InstallError::io("Cannot replace " + appimage.string() + ": " + error_text(written.error().code()));
    }
    std::string actual = utils::hex_lower(digest.finish());
    std::string wanted = normalized_digest(sha256);
    if (actual != wanted)
        return InstallError::mismatch(wanted, actual);
    if (auto committed = writer->commit(); committed.is_error())
        return InstallError::io("Cannot replace " + appimage.string() + ": " + error_text(committed.error().code()));
    return std::nullopt;
}

std::string failure_message(const InstallError& error)
{
    switch (error.kind) {
    case InstallError::Kind::ChecksumUnavailable:
        return std::string(NO_CHECKSUMS);
    case InstallError::Kind::ChecksumMismatch:
        return std::string(FAILED_VERIFICATION);
    default:
        return error.display();
    }
}

InstallError unsupported_copy()
{
    return InstallError::unsupported(
        "only the installed package or a copy running as an AppImage can update itself; use the download page");
}

// The system's installer on the verified package; the window stays until it ends.
std::optional<InstallError> install_package(const InstallContext& context, const std::filesystem::path& package)
{
    auto status = context.run_installer(package_install_command(package));
    if (status.is_error())
        return InstallError::io("Cannot start installer: " + status.error().message());
    if (*status != 0)
        return InstallError::io(fmt::format("Installer exited with status {}", *status));
    return std::nullopt;
}

} // namespace

InstallContext InstallContext::process(std::function<void()> close_window)
{
    InstallContext context;
    context.settings = Settings::process();
    context.services = Services::from_build();
    context.staging_dir = []() -> utils::Result<std::filesystem::path> {
        auto temp = TRY(platform::private_temp_dir());
        return platform::private_subdir(temp, STAGING_FOLDER);
    };
    context.appimage = running_appimage;
    context.package = running_copy_kind() == CopyKind::Package;
    context.run_installer = run_child;
    context.launcher = std::filesystem::path(state::PACKAGE_LAUNCHER);
    context.request_restart = [](const std::filesystem::path& program) {
        auto& cell = restart_cell();
        std::lock_guard lock(cell.lock);
        cell.program = program;
    };
    context.close_window = std::move(close_window);
    return context;
}

std::optional<std::string> file_name_from_url(std::string_view url)
{
    std::size_t slash = url.rfind('/');
    std::string_view name = slash == std::string_view::npos ? url : url.substr(slash + 1);
    name = name.substr(0, name.find('?'));
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f || c == '\\')
            return std::nullopt;
    }
    return std::string(name);
}

Outcome<StagedUpdate, InstallError> download_update(const InstallContext& context, std::string_view version,
    std::string_view url)
{
    auto name = file_name_from_url(url);
    if (!name)
        return InstallError::download_failed("Cannot derive a filename from " + std::string(url));
    auto folder = context.staging_dir();
    if (folder.is_error())
        return InstallError::io("Cannot create " + folder.error().message());
    std::filesystem::path final_path = *folder / *name;
    std::filesystem::path partial_path = *folder / (*name + ".partial");

    std::size_t slash = url.rfind('/');
    if (slash == std::string_view::npos)
        return InstallError::checksum_unavailable("Cannot derive a sums URL from " + std::string(url));
    std::string sums_url = std::string(url.substr(0, slash)) + "/SHA256SUMS.txt";
    std::string sums;
    auto sums_response = get(sums_url, options_for(context.services, CHECKSUM_LIST_MAX_BYTES, false),
        [&](std::string_view piece) {
            sums.append(piece);
            return true;
        });
    using O = Response::Outcome;
    if (sums_response.outcome == O::Done && !sums_response.success())
        return InstallError::checksum_unavailable("SHA256SUMS.txt: HTTP " + status_text(sums_response.status));
    if (sums_response.outcome == O::TooLarge)
        return InstallError::checksum_unavailable("SHA256SUMS.txt is larger than this app reads");
    if (sums_response.outcome != O::Done)
        return InstallError::checksum_unavailable(sums_response.error);
    auto expected = find_checksum_in_sums(utils::lossy_utf8(sums), *name);
    if (!expected)
        return InstallError::checksum_unavailable("No entry for " + *name + " in SHA256SUMS.txt");

    StagedUpdate staged { std::string(version), utils::lossy_utf8(final_path.string()), *expected };
    if (path_exists(final_path) && !sha256_file(final_path, *expected))
        return staged;

    // The partial file is made anew (O_EXCL|O_NOFOLLOW) once the answer is
    // known to be the installer.
    platform::Fd partial;
    std::optional<InstallError> write_error;
    auto open_partial = [&]() -> bool {
        (void)platform::remove_file(partial_path);
        // Read and write: the digest is taken back through this descriptor.
        auto created = platform::create_new_file(partial_path, 0600, platform::Access::ReadWrite);
        if (created.is_error()) {
            write_error = InstallError::io(
                "Cannot create " + partial_path.string() + ": " + error_text(created.error().code()));
            return false;
        }
        partial = created.release_value();
        return true;
    };
    auto response = get(std::string(url), options_for(context.services, context.max_installer_bytes, true),
        [&](std::string_view piece) {
            if (!partial && !open_partial())
                return false;
            if (auto written = platform::write_all(partial.get(), piece); written.is_error()) {
                write_error = InstallError::io(error_text(written.error().code()));
                return false;
            }
            return true;
        });
    if (write_error)
        return *write_error;
    if (response.outcome == O::Done && !response.success())
        return InstallError::download_failed("HTTP " + status_text(response.status));
    if (response.outcome == O::TooLarge) {
        // Nothing over the cap is kept.
        partial.reset();
        (void)platform::remove_file(partial_path);
        return InstallError::download_failed("the installer is larger than this app accepts");
    }
    if (response.outcome != O::Done)
        return InstallError::download_failed(response.error);
    if (!partial && !open_partial())
        return *write_error;

    // Verified through the descriptor that wrote it.
    auto synced = platform::sync_file(partial.get());
    if (synced)
        synced = platform::rewind_file(partial.get());
    if (synced.is_error())
        return InstallError::io(error_text(synced.error().code()));
    if (auto failed = sha256_fd(partial.get(), partial_path, *expected)) {
        partial.reset();
        (void)platform::remove_file(partial_path);
        return *failed;
    }
    if (auto closed = partial.close(); closed.is_error())
        return InstallError::io(error_text(closed.error().code()));
    if (auto renamed = platform::rename_file(partial_path, final_path); renamed.is_error())
        return InstallError::io("Cannot rename staged installer: " + error_text(renamed.error().code()));
    platform::sync_folder(*folder);
    return staged;
}

std::optional<InstallError> install_staged_update(const InstallContext& context)
{
    auto state = get_update_state();
    auto* ready = std::get_if<Ready>(&state);
    if (!ready)
        return InstallError::io("No verified update is ready to install");
    auto staged = context.settings.current().auto_update.staged_update;
    if (!staged)
        return InstallError::io("Staged update is missing from config");
    auto verified = verify_staged_update(*staged, ready->version);
    if (verified.is_error())
        return verified.error();
    std::filesystem::path path = verified.value();
    if (utils::lossy_utf8(path.string()) != ready->installer_path)
        return InstallError::io("Staged installer path changed unexpectedly");
    auto appimage = context.appimage();
    if (!appimage && !context.package)
        return unsupported_copy();
    context.settings.update(state::changes::forget_staged_update());
    if (!path_exists(path))
        return InstallError::io("Installer missing: " + path.string());
    if (appimage) {
        if (auto failed = replace_appimage(path, staged->sha256, *appimage))
            return failed;
        context.request_restart(*appimage);
    } else {
        if (auto failed = install_package(context, path))
            return failed;
        context.request_restart(context.launcher);
    }
    utils::info("🚀 Installer for {} launched; shutting down for upgrade", ready->version);
    return std::nullopt;
}

namespace {

// Steps up to a verified installer, or the state saying why there is none.
void prepare_installer(const InstallContext& context, const UpdateInfo& offer)
{
    const std::string& version = offer.latest_version;
    auto state = get_update_state();
    if (std::holds_alternative<Downloading>(state))
        return;
    if (auto* ready = std::get_if<Ready>(&state); ready && ready->version == version)
        return;
    if (!offer.download_url) {
        set_update_state(Failed { version, std::string(NO_INSTALLER_ASSET) });
        return;
    }
    if (auto staged = context.settings.current().auto_update.staged_update) {
        auto verified = verify_staged_update(*staged, version);
        if (verified.is_ok()) {
            set_update_state(Ready { version, utils::lossy_utf8(verified.value().string()) });
            return;
        }
        delete_staged_installer(*staged);
    }
    if (!context.appimage() && !context.package) {
        // Nothing is downloaded that this copy could not install.
        InstallError error = unsupported_copy();
        utils::warn("⚠️  Update download failed ({}); falling back to manual download", error.display());
        set_update_state(Failed { version, error.display() });
        return;
    }
    set_update_state(Downloading { version });
    utils::info("📥 Downloading update {} (user requested)...", version);
    auto downloaded = download_update(context, version, *offer.download_url);
    if (downloaded.is_error()) {
        utils::warn("⚠️  Update download failed ({}); falling back to manual download", downloaded.error().display());
        set_update_state(Failed { version, failure_message(downloaded.error()) });
        return;
    }
    context.settings.update(state::changes::record_staged_update(downloaded.value()));
    utils::info("✅ Update {} verified and ready to install", version);
    set_update_state(Ready { version, downloaded.value().installer_path });
}

} // namespace

void download_and_install_update(const InstallContext& context, const UpdateInfo& offer)
{
    // One run at a time: a request that comes while one runs (a second
    // click before the page showed the first one's progress) is that run's.
    static std::mutex running;
    std::unique_lock run(running, std::try_to_lock);
    if (!run)
        return;
    if (offer.update_available)
        prepare_installer(context, offer);
    auto ready = get_update_state();
    if (!std::holds_alternative<Ready>(ready))
        return;
    if (auto failed = install_staged_update(context)) {
        if (context.package && !context.appimage()) {
            // A cancelled or failed installation: this copy goes on, saying why.
            utils::warn("❌ Could not install the update: {}", failed->display());
            set_update_state(Failed { std::get<Ready>(ready).version, failed->display() });
            return;
        }
        utils::warn("❌ Could not start the update installer: {}", failed->display());
        return;
    }
    if (context.close_window)
        context.close_window();
}

void run_pending_restart()
{
    std::optional<std::filesystem::path> program;
    {
        auto& cell = restart_cell();
        std::lock_guard lock(cell.lock);
        program = cell.program;
    }
    if (!program)
        return;
    platform::SpawnOptions options;
    options.program = *program;
    options.stdout_mode = platform::StdStream::Null;
    options.stderr_mode = platform::StdStream::Null;
    if (auto started = platform::spawn(options); started.is_error())
        utils::warn("❌ Could not start the update installer: {}", started.error().message());
}

} // namespace libs::online
