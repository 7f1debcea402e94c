#pragma once
// The offered update and the download state, held in memory, and the
// start-up steps that settle the updater's record in the settings: a stale
// offer cleared, a staged installer restored or discarded.
//
// Both cells are process-wide, each behind its own lock, held only to copy
// or replace the whole value and never together with the settings lock.
// Any thread.

#include "libs/online/outcome.h"
#include "libs/online/services.h"
#include "libs/online/update_errors.h"
#include "state/config.h"
#include "utils/json/json.h"
#include "utils/json/record_writer.h"
#include "utils/rfc3339.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace libs::online {

using state::AutoUpdateConfig;
using state::StagedUpdate;

// One offered update.
struct UpdateInfo {
    std::string current_version;
    std::string latest_version; // without a leading "v"
    std::optional<std::string> download_url;
    std::optional<std::string> release_url;
    std::optional<utils::UtcTime> published_at;
    bool update_available = false;
    bool is_prerelease = false;
    bool operator==(const UpdateInfo&) const = default;
    static constexpr std::string_view PAGE_NAME = "UpdateInfo";
    static const std::array<utils::json::OutField<UpdateInfo>, 7> JSON_FIELDS;
};

struct Idle {
    bool operator==(const Idle&) const = default;
};
struct Downloading {
    std::string version;
    bool operator==(const Downloading&) const = default;
};
struct Ready {
    std::string version;
    std::string installer_path;
    bool operator==(const Ready&) const = default;
};
struct Failed {
    std::string version;
    std::string message; // a whole sentence for the user
    bool operator==(const Failed&) const = default;
};
using UpdateDownloadState = std::variant<Idle, Downloading, Ready, Failed>;

// The offer and the download state as the page reads them.
struct UpdateState {
    std::optional<UpdateInfo> info;
    UpdateDownloadState download;
    static constexpr std::string_view PAGE_NAME = "UpdateState";
    static const std::array<utils::json::OutField<UpdateState>, 2> JSON_FIELDS;
};

// The settings the updater reads and changes: the process's own, or a
// test's store.
struct Settings {
    std::function<state::AppConfig()> current;
    std::function<bool(const state::ConfigChange&)> update;
    static Settings process();
};

// True only when both parse and `version` orders above the running version.
bool is_newer_version(std::string_view version);

// The offer rebuilt from the stored record, when its version is newer.
std::optional<UpdateInfo> update_info_from_config(const Settings& settings, const Services& services);

// The download state (Idle until first set).
UpdateDownloadState get_update_state();
void set_update_state(UpdateDownloadState state);
// Failed becomes Idle; any other state stays.
void clear_update_state();
// Failed of another version than `offered_version` becomes Idle, in one step,
// so a failure of the offered version recorded meanwhile stays.
void clear_stale_failure(std::string_view offered_version);

// The offer; dropped until init_update_state made its cell.
void set_update_info(std::optional<UpdateInfo> info);
std::optional<UpdateInfo> get_update_info();

// The offer of `version` that the program holds: the current one, else the
// one rebuilt from the settings; none when neither is of that version.
std::optional<UpdateInfo> held_offer(std::string_view version, const Settings& settings, const Services& services);

// Raised by one whenever the offer or the download state is replaced, so a
// watcher can push only what changed.
extern std::atomic<std::uint64_t> UPDATE_STATE_GENERATION;

// Start-up, in this order, windowed mode only.
void init_update_state(const Settings& settings, const Services& services);
bool clear_stale_update_record(const Settings& settings);
void restore_staged_update(const Settings& settings);
void init_update_state();
bool clear_stale_update_record();
void restore_staged_update();

// The staged installer's path when it is there, of `expected_version`, and
// its content still matches the record's digest.
Outcome<std::filesystem::path, InstallError> verify_staged_update(const StagedUpdate& staged,
    std::string_view expected_version);
// Removes the installer and its ".partial" file; failures are ignored.
void delete_staged_installer(const StagedUpdate& staged);

// What the page is shown of the offer and the download state (its "update"
// record): {"info": UpdateInfo or null, "download": {"state": "idle" |
// "downloading" | "ready" | "failed", "version", "message"}}. The installer's
// path stays here.
utils::json::Value update_info_value(const UpdateInfo& info);
utils::json::Value download_state_value(const UpdateDownloadState& state);
utils::json::Value update_state_value();

// Tests only: forget the offer's cell and reset the download state.
void reset_update_state_for_tests();

} // namespace libs::online
