#include "state/config.h"

#include "platform/file.h"
#include "state/auto_start.h"
#include "state/paths.h"
#include "state/soundpack_library/first_seen.h"
#include "utils/change_signal.h"
#include "utils/log.h"
#include "utils/notice.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

namespace state {

std::atomic<std::uint64_t> CONFIG_GENERATION { 0 };

ConfigStore::ConfigStore(ConfigFile file, std::atomic<std::uint64_t>& generation, SaveNotices notices)
    : m_file(std::move(file))
    , m_config(m_file.load())
    , m_generation(generation)
    , m_notices(std::move(notices))
{
}

ConfigStore::ConfigStore(ConfigFile file, std::atomic<std::uint64_t>& generation,
    std::function<void(std::string message)> failed)
    : ConfigStore(std::move(file), generation,
        SaveNotices { [failed = std::move(failed)](std::string message) {
                         failed(std::move(message));
                         return std::uint64_t(0);
                     },
            {} })
{
}

AppConfig ConfigStore::current()
{
    std::lock_guard guard(m_lock);
    return m_config.clone();
}

bool ConfigStore::update(const ConfigChange& change)
{
    bool differs = false;
    bool saved = false;
    {
        std::lock_guard guard(m_lock);
        AppConfig earlier = m_config.clone();
        change(m_config);
        if (m_config.eq(earlier)) {
            // Undoes a change that touched only version, last_updated or commit.
            m_config = std::move(earlier);
        } else {
            differs = true;
            m_config.last_updated = utils::utc_now();
            // The whole record: what an earlier save could not write goes too.
            auto result = m_file.save(m_config);
            if (result.is_error()) {
                save_failed(result.error());
            } else {
                saved = true;
                saved_now();
            }
        }
    }
    if (differs) {
        m_generation.fetch_add(1);
        utils::notify();
    }
    return saved;
}

void ConfigStore::save_failed(const utils::Error& error)
{
    utils::warn("❌ [config] Failed to save config: {}", error.message());
    if (m_notices.failed) {
        m_failure_notices.push_back(m_notices.failed(fmt::format("Could not save your changes. {}", error.message())));
        // The interface shows a few at most; the oldest need no taking back.
        constexpr std::size_t KEPT = 16;
        if (m_failure_notices.size() > KEPT)
            m_failure_notices.erase(m_failure_notices.begin());
    }
    // A file left untouched at start-up is never written: nothing to retry.
    m_unsaved = !m_file.saving_suspended();
}

void ConfigStore::saved_now()
{
    if (m_unsaved)
        utils::info("✅ [config] Unsaved settings saved");
    m_unsaved = false;
    for (auto id : m_failure_notices) {
        if (m_notices.withdraw)
            m_notices.withdraw(id);
    }
    m_failure_notices.clear();
}

bool ConfigStore::has_unsaved()
{
    std::lock_guard guard(m_lock);
    return m_unsaved;
}

bool ConfigStore::save_unsaved(bool at_end)
{
    std::lock_guard guard(m_lock);
    if (!m_unsaved)
        return true;
    auto result = m_file.save(m_config);
    if (result.is_error()) {
        if (at_end)
            utils::warn("❌ [config] Failed to save config: {}", result.error().message());
        return false;
    }
    saved_now();
    return true;
}

void ConfigStore::flush_file()
{
    std::filesystem::path file = m_file.path();
    auto fd = platform::open_file(file, platform::OpenMode { .access = platform::Access::Write });
    int code = fd.is_error() ? fd.error().code() : 0;
    if (fd) {
        if (auto synced = platform::sync_file(fd->get()); synced.is_error())
            code = synced.error().code();
    }
    if (code != 0)
        utils::warn("❌ [config] Failed to flush {} to disk: {}", display(file), std::strerror(code));
}

namespace {

ConfigStore& global_store()
{
    static ConfigStore store(ConfigFile(data_dir(), is_auto_start_enabled), CONFIG_GENERATION,
        SaveNotices {
            [](std::string message) { return utils::push_notice_owned(utils::NoticeKind::Error, std::move(message)); },
            utils::withdraw_notice,
        });
    return store;
}

} // namespace

AppConfig current_config()
{
    return global_store().current();
}

bool update_config(const ConfigChange& change)
{
    return global_store().update(change);
}

void flush_config_file()
{
    global_store().flush_file();
}

bool has_unsaved_config()
{
    return global_store().has_unsaved();
}

bool save_unsaved_config(bool at_end)
{
    return global_store().save_unsaved(at_end);
}

namespace changes {

ConfigChange record_update_check(std::optional<std::uint64_t> checked_at, std::optional<std::string> offered_version,
    std::optional<std::string> download_url)
{
    return [=](AppConfig& c) {
        c.auto_update.last_check = checked_at;
        if (offered_version) {
            c.auto_update.available_version = offered_version;
            c.auto_update.available_download_url = download_url;
        } else {
            c.auto_update.available_version.reset();
            c.auto_update.available_download_url.reset();
        }
    };
}

ConfigChange record_staged_update(state::StagedUpdate staged)
{
    return [staged = std::move(staged)](AppConfig& c) { c.auto_update.staged_update = staged; };
}

ConfigChange forget_staged_update()
{
    return [](AppConfig& c) { c.auto_update.staged_update.reset(); };
}

ConfigChange forget_available_version()
{
    return [](AppConfig& c) {
        c.auto_update.available_version.reset();
        c.auto_update.available_download_url.reset();
    };
}

ConfigChange store_mood_state(std::unordered_map<std::string, float> active_sounds, float global_volume, bool is_muted,
    std::vector<CustomMoodSound> custom_sounds)
{
    return [=](AppConfig& c) {
        c.ambiance_active_sounds = active_sounds;
        c.ambiance_global_volume = global_volume;
        c.ambiance_is_muted = is_muted;
        c.ambiance_custom_sounds = custom_sounds;
    };
}

ConfigChange set_volume(float volume)
{
    return [=](AppConfig& c) { c.volume = volume; };
}

ConfigChange set_mouse_volume(float volume)
{
    return [=](AppConfig& c) { c.mouse_volume = volume; };
}

ConfigChange set_enable_sound(bool enabled)
{
    return [=](AppConfig& c) { c.enable_sound = enabled; };
}

ConfigChange set_enable_mouse_sound(bool enabled)
{
    return [=](AppConfig& c) { c.enable_mouse_sound = enabled; };
}

ConfigChange set_enable_keyboard_sound(bool enabled)
{
    return [=](AppConfig& c) { c.enable_keyboard_sound = enabled; };
}

ConfigChange flip_sound(bool& new_value)
{
    return [&new_value](AppConfig& c) {
        c.enable_sound = !c.enable_sound;
        new_value = c.enable_sound;
    };
}

ConfigChange mark_packs_added(std::vector<std::string> pack_ids, std::function<std::uint64_t()> now_seconds)
{
    return [ids = std::move(pack_ids), now_seconds](AppConfig& c) {
        std::uint64_t now = now_seconds ? now_seconds() : state::soundpack_library::unix_seconds_now();
        for (const auto& id : ids)
            state::soundpack_library::record_soundpack_added_at(c.soundpack_added_at, id, now);
    };
}

ConfigChange mark_pack_added(std::string pack_id, std::function<std::uint64_t()> now_seconds)
{
    return [id = std::move(pack_id), now_seconds](AppConfig& c) {
        std::uint64_t now = now_seconds ? now_seconds() : state::soundpack_library::unix_seconds_now();
        state::soundpack_library::record_soundpack_added_at(c.soundpack_added_at, id, now);
    };
}

} // namespace changes

bool record_update_check(std::optional<std::uint64_t> checked_at, std::optional<std::string> offered_version,
    std::optional<std::string> download_url)
{
    return update_config(
        state::changes::record_update_check(checked_at, std::move(offered_version), std::move(download_url)));
}

bool record_staged_update(StagedUpdate staged)
{
    return update_config(state::changes::record_staged_update(std::move(staged)));
}

bool forget_staged_update()
{
    return update_config(state::changes::forget_staged_update());
}

bool forget_available_version()
{
    return update_config(state::changes::forget_available_version());
}

bool store_mood_state(std::unordered_map<std::string, float> active_sounds, float global_volume, bool is_muted,
    std::vector<CustomMoodSound> custom_sounds)
{
    return update_config(
        state::changes::store_mood_state(std::move(active_sounds), global_volume, is_muted, std::move(custom_sounds)));
}

bool set_volume(float volume)
{
    return update_config(state::changes::set_volume(volume));
}

bool set_mouse_volume(float volume)
{
    return update_config(state::changes::set_mouse_volume(volume));
}

bool set_enable_sound(bool enabled)
{
    return update_config(state::changes::set_enable_sound(enabled));
}

bool set_enable_mouse_sound(bool enabled)
{
    return update_config(state::changes::set_enable_mouse_sound(enabled));
}

bool set_enable_keyboard_sound(bool enabled)
{
    return update_config(state::changes::set_enable_keyboard_sound(enabled));
}

bool flip_sound()
{
    bool new_value = false;
    update_config(state::changes::flip_sound(new_value));
    return new_value;
}

bool mark_packs_added(const std::vector<std::string>& pack_ids)
{
    return update_config(state::changes::mark_packs_added(pack_ids));
}

bool mark_pack_added(std::string_view pack_id)
{
    return update_config(state::changes::mark_pack_added(std::string(pack_id)));
}

} // namespace state
