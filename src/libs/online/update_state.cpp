#include "libs/online/update_state.h"

#include "libs/online/checksum.h"
#include "platform/file.h"
#include "utils/change_signal.h"
#include "utils/log.h"
#include "utils/semver.h"
#include "utils/text.h"
#include "utils/version.h"

#include <memory>
#include <mutex>
#include <type_traits>

namespace libs::online {

std::atomic<std::uint64_t> UPDATE_STATE_GENERATION { 0 };

namespace {

// Counted, then the window's state pump is told.
void changed()
{
    UPDATE_STATE_GENERATION.fetch_add(1);
    utils::notify();
}

struct OfferCell {
    std::mutex lock;
    bool created = false;
    std::optional<UpdateInfo> info;
};

OfferCell& offer_cell()
{
    static OfferCell cell;
    return cell;
}

struct DownloadCell {
    std::mutex lock;
    UpdateDownloadState state = Idle {};
};

DownloadCell& download_cell()
{
    static DownloadCell cell;
    return cell;
}

bool path_exists(const std::filesystem::path& path)
{
    return platform::link_status(path).is_ok();
}

} // namespace

Settings Settings::process()
{
    return { [] { return state::current_config(); },
        [](const state::ConfigChange& change) { return state::update_config(change); } };
}

bool is_newer_version(std::string_view version)
{
    auto running = utils::parse(utils::APP_VERSION);
    auto offered = utils::parse(version);
    if (running.is_error() || offered.is_error())
        return false;
    return utils::compare(*offered, *running) > 0;
}

std::optional<UpdateInfo> update_info_from_config(const Settings& settings, const Services& services)
{
    AutoUpdateConfig record = settings.current().auto_update;
    if (!record.available_version || !is_newer_version(*record.available_version))
        return std::nullopt;
    UpdateInfo info;
    info.current_version = std::string(utils::APP_VERSION);
    info.latest_version = *record.available_version;
    info.download_url = record.available_download_url;
    info.release_url = release_page_url(services, *record.available_version);
    info.update_available = true;
    return info;
}

UpdateDownloadState get_update_state()
{
    auto& cell = download_cell();
    std::lock_guard lock(cell.lock);
    return cell.state;
}

void set_update_state(UpdateDownloadState state)
{
    auto& cell = download_cell();
    {
        std::lock_guard lock(cell.lock);
        cell.state = std::move(state);
    }
    changed();
}

void clear_update_state()
{
    auto& cell = download_cell();
    {
        std::lock_guard lock(cell.lock);
        if (!std::holds_alternative<Failed>(cell.state))
            return;
        cell.state = Idle {};
    }
    changed();
}

void clear_stale_failure(std::string_view offered_version)
{
    auto& cell = download_cell();
    {
        std::lock_guard lock(cell.lock);
        auto* failed = std::get_if<Failed>(&cell.state);
        if (!failed || failed->version == offered_version)
            return;
        cell.state = Idle {};
    }
    changed();
}

void set_update_info(std::optional<UpdateInfo> info)
{
    auto& cell = offer_cell();
    {
        std::lock_guard lock(cell.lock);
        if (!cell.created)
            return;
        cell.info = std::move(info);
    }
    changed();
}

std::optional<UpdateInfo> get_update_info()
{
    auto& cell = offer_cell();
    std::lock_guard lock(cell.lock);
    return cell.info;
}

std::optional<UpdateInfo> held_offer(std::string_view version, const Settings& settings, const Services& services)
{
    if (auto current = get_update_info(); current && current->latest_version == version)
        return current;
    if (auto saved = update_info_from_config(settings, services); saved && saved->latest_version == version)
        return saved;
    return std::nullopt;
}

void init_update_state(const Settings& settings, const Services& services)
{
    {
        auto& cell = offer_cell();
        std::lock_guard lock(cell.lock);
        if (cell.created)
            return;
        utils::info("📝 Initializing global update state...");
        cell.created = true;
        cell.info.reset();
    }
    if (auto info = update_info_from_config(settings, services)) {
        utils::info("📦 Found saved update info: {} -> {}", info->current_version, info->latest_version);
        set_update_info(std::move(info));
    }
}

bool clear_stale_update_record(const Settings& settings)
{
    AutoUpdateConfig record = settings.current().auto_update;
    if (!record.available_version || is_newer_version(*record.available_version))
        return false;
    utils::info("🧹 Clearing stale update record: v{} is not newer than the running v{}", *record.available_version,
        utils::APP_VERSION);
    settings.update(state::changes::forget_available_version());
    return true;
}

void restore_staged_update(const Settings& settings)
{
    auto staged = settings.current().auto_update.staged_update;
    if (!staged)
        return;
    if (!is_newer_version(staged->version)) {
        utils::info("🧹 Discarding staged update {} (no longer newer than {})", staged->version, utils::APP_VERSION);
        delete_staged_installer(*staged);
        settings.update(state::changes::forget_staged_update());
        return;
    }
    auto verified = verify_staged_update(*staged, staged->version);
    if (verified.is_ok()) {
        utils::info("📦 Staged update {} is ready from a previous session", staged->version);
        set_update_state(Ready { staged->version, utils::lossy_utf8(verified.value().string()) });
        return;
    }
    utils::warn("⚠️  Discarding unusable staged update: {}", verified.error().display());
    delete_staged_installer(*staged);
    settings.update(state::changes::forget_staged_update());
}

void init_update_state()
{
    init_update_state(Settings::process(), Services::from_build());
}

bool clear_stale_update_record()
{
    return clear_stale_update_record(Settings::process());
}

void restore_staged_update()
{
    restore_staged_update(Settings::process());
}

Outcome<std::filesystem::path, InstallError> verify_staged_update(const StagedUpdate& staged,
    std::string_view expected_version)
{
    if (staged.version != expected_version)
        return InstallError::checksum_unavailable(
            "Staged version " + staged.version + " is not the expected " + std::string(expected_version));
    std::filesystem::path path(staged.installer_path);
    if (!path_exists(path))
        return InstallError::io("Staged installer is gone: " + staged.installer_path);
    if (auto failed = sha256_file(path, staged.sha256))
        return *failed;
    return path;
}

void delete_staged_installer(const StagedUpdate& staged)
{
    for (std::string path : { staged.installer_path, staged.installer_path + ".partial" }) {
        if (path_exists(path))
            (void)platform::remove_file(path);
    }
}

const std::array<utils::json::OutField<UpdateInfo>, 7> UpdateInfo::JSON_FIELDS {
    utils::json::out_field<&UpdateInfo::current_version>("current_version"),
    utils::json::out_field<&UpdateInfo::latest_version>("latest_version"),
    utils::json::out_field<&UpdateInfo::download_url>("download_url"),
    utils::json::out_field<&UpdateInfo::release_url>("release_url"),
    utils::json::out_field<&UpdateInfo::published_at>("published_at"),
    utils::json::out_field<&UpdateInfo::update_available>("update_available"),
    utils::json::out_field<&UpdateInfo::is_prerelease>("is_prerelease"),
};

const std::array<utils::json::OutField<UpdateState>, 2> UpdateState::JSON_FIELDS {
    utils::json::out_field<&UpdateState::info>("info").doc(
        "The current offer, or null when there is nothing to offer."),
    utils::json::custom_field<UpdateState>("download", "UpdateDownloadState",
        [](const UpdateState& state) { return download_state_value(state.download); }),
};

utils::json::Value update_info_value(const UpdateInfo& info)
{
    return utils::json::record_value(info);
}

utils::json::Value download_state_value(const UpdateDownloadState& state)
{
    using utils::json::Value;
    Value v = Value::object();
    std::visit(
        [&](const auto& s) {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, Idle>) {
                v.set("state", "idle");
            } else if constexpr (std::is_same_v<T, Downloading>) {
                v.set("state", "downloading");
                v.set("version", s.version);
            } else if constexpr (std::is_same_v<T, Ready>) {
                v.set("state", "ready");
                v.set("version", s.version);
            } else {
                v.set("state", "failed");
                v.set("version", s.version);
                v.set("message", s.message);
            }
        },
        state);
    return v;
}

utils::json::Value update_state_value()
{
    return utils::json::record_value(UpdateState { get_update_info(), get_update_state() });
}

void reset_update_state_for_tests()
{
    {
        auto& cell = offer_cell();
        std::lock_guard lock(cell.lock);
        cell.created = false;
        cell.info.reset();
    }
    auto& cell = download_cell();
    std::lock_guard lock(cell.lock);
    cell.state = Idle {};
}

} // namespace libs::online
