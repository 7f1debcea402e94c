#pragma once
// The process-wide settings: one AppConfig behind one lock, loaded from
// config.json on first use, and its change counter.
//
// current_config() hands out a copy; update_config() runs one change under
// the lock and, when the record then differs (AppConfig::eq), stamps
// last_updated, saves config.json at once and raises CONFIG_GENERATION
// (after the lock is released). A failed save is logged and shown to the
// user as a notice; the change stays in memory and counts as unsaved: the
// next save writes it, and so do save_unsaved_config() (the windowed mode's
// retry timer, every SAVE_RETRY_INTERVAL while something is unsaved, and
// its end). Once the record is on disk the notices of the failed saves are
// withdrawn. While saving is suspended (config.json was left untouched at
// start-up) nothing counts as unsaved: the changes are for this run only.
//
// Any thread. A change runs while the settings lock is held: it must not call
// back into this module and should do nothing slow. Lock order: the settings
// lock, then the log ring's and the notice queue's locks.

#include "state/app_config.h"
#include "state/config_file.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace state {

using ConfigChange = std::function<void(AppConfig&)>;

// Raised by one after every change that altered the settings (also when its
// save failed) and by the start-up reconciliation of the app state.
extern std::atomic<std::uint64_t> CONFIG_GENERATION;

inline constexpr std::chrono::milliseconds SAVE_RETRY_INTERVAL { 5000 };

// How a store tells the user that a save failed, and takes that back.
struct SaveNotices {
    // Shows the sentence; gives the notice's id.
    std::function<std::uint64_t(std::string message)> failed;
    std::function<void(std::uint64_t id)> withdraw;
};

// One settings record with its file. The process has one (below); tests
// make their own over a temporary folder.
class ConfigStore {
public:
    // Loads the file now.
    ConfigStore(ConfigFile file, std::atomic<std::uint64_t>& generation, SaveNotices notices);
    // The same, telling failed saves to `failed` and taking back nothing.
    ConfigStore(ConfigFile file, std::atomic<std::uint64_t>& generation,
        std::function<void(std::string message)> failed);

    AppConfig current();
    // True when the change altered the record and the record was saved.
    bool update(const ConfigChange& change);
    // Forces config.json's content to disk; failures are only logged.
    void flush_file();
    // Whether a change is in memory only, waiting for a save that works.
    bool has_unsaved();
    // Saves an unsaved record; true when nothing is left unsaved. A failure
    // is logged only when `at_end` (a retry that fails again stays quiet).
    bool save_unsaved(bool at_end = false);

private:
    // Under the lock: after a save of the record, what it means for what
    // was unsaved.
    void saved_now();
    void save_failed(const utils::Error& error);

    std::mutex m_lock;
    ConfigFile m_file;
    AppConfig m_config;
    std::atomic<std::uint64_t>& m_generation;
    SaveNotices m_notices;
    bool m_unsaved = false;
    // The notices of the saves that failed since the record was last on disk.
    std::vector<std::uint64_t> m_failure_notices;
};

AppConfig current_config();
bool update_config(const ConfigChange& change);
void flush_config_file();
bool has_unsaved_config();
// ConfigStore::save_unsaved on the process's settings.
bool save_unsaved_config(bool at_end = false);

// The changes other subsystems make, as changes for any store...
namespace changes {
ConfigChange record_update_check(std::optional<std::uint64_t> checked_at, std::optional<std::string> offered_version,
    std::optional<std::string> download_url);
ConfigChange record_staged_update(state::StagedUpdate staged);
ConfigChange forget_staged_update();
ConfigChange forget_available_version();
ConfigChange store_mood_state(std::unordered_map<std::string, float> active_sounds, float global_volume, bool is_muted,
    std::vector<CustomMoodSound> custom_sounds);
ConfigChange set_volume(float volume);
ConfigChange set_mouse_volume(float volume);
ConfigChange set_enable_sound(bool enabled);
ConfigChange set_enable_mouse_sound(bool enabled);
ConfigChange set_enable_keyboard_sound(bool enabled);
// Writes the new value into `new_value` (which must outlive the change).
ConfigChange flip_sound(bool& new_value);
// `now_seconds` is asked once, when the change runs.
ConfigChange mark_packs_added(std::vector<std::string> pack_ids, std::function<std::uint64_t()> now_seconds = {});
ConfigChange mark_pack_added(std::string pack_id, std::function<std::uint64_t()> now_seconds = {});
} // namespace changes

// ...and applied to the process-wide settings. Each is one update_config call.
bool record_update_check(std::optional<std::uint64_t> checked_at, std::optional<std::string> offered_version,
    std::optional<std::string> download_url);
bool record_staged_update(StagedUpdate staged);
bool forget_staged_update();
bool forget_available_version();
bool store_mood_state(std::unordered_map<std::string, float> active_sounds, float global_volume, bool is_muted,
    std::vector<CustomMoodSound> custom_sounds);
bool set_volume(float volume);
bool set_mouse_volume(float volume);
bool set_enable_sound(bool enabled);
bool set_enable_mouse_sound(bool enabled);
bool set_enable_keyboard_sound(bool enabled);
// Turns enable_sound over and gives its new value.
bool flip_sound();
bool mark_packs_added(const std::vector<std::string>& pack_ids);
bool mark_pack_added(std::string_view pack_id);

} // namespace state
