#include "libs/shell/state_pump.h"

#include "libs/mood/ambiance_environment.h"
#include "libs/online/update_state.h"
#include "state/app.h"
#include "state/config.h"
#include "state/saved_themes.h"
#include "state/themes_config.h"
#include "state/trace.h"
#include "utils/change_signal.h"
#include "utils/log.h"
#include "utils/log_buffer.h"

namespace libs::shell {

namespace engine = audio::engine;

namespace {

// The saved themes as the page mirrors them: usable records only, each
// with its eleven keys.
Value saved_themes_value()
{
    using state::SavedThemesState;
    auto store = state::saved_themes_snapshot();
    auto themes = Value::array();
    for (auto& entry : store.entries) {
        if (entry.kind != state::SavedThemeEntry::Kind::Usable || !entry.record)
            continue;
        auto full = state::saved_theme_to_value(*entry.record);
        auto record = Value::object();
        for (const auto& field : state::SavedTheme::JSON_FIELDS)
            if (auto* value = full.find(field.page.name))
                record.set(std::string(field.page.name), *value);
        themes.push(std::move(record));
    }
    auto object = Value::object();
    object.set("state",
        store.state == SavedThemesState::CouldNotOpen ? "could_not_open"
            : store.state == SavedThemesState::Newer  ? "newer"
                                                      : "usable");
    object.set("themes", std::move(themes));
    object.set("some_unreadable", store.some_unreadable);
    return object;
}

} // namespace

const std::array<utils::json::OutField<ConfigSnapshot>, 2> ConfigSnapshot::JSON_FIELDS {
    utils::json::out_field<&ConfigSnapshot::revision>("revision")
        .doc("The settings change counter; only a larger value is newer."),
    utils::json::out_field<&ConfigSnapshot::config>("config"),
};

const std::array<utils::json::OutField<SavedThemesSnapshot>, 2> SavedThemesSnapshot::JSON_FIELDS {
    utils::json::out_field<&SavedThemesSnapshot::revision>("revision").doc("The saved-themes change counter."),
    utils::json::out_field<&SavedThemesSnapshot::saved_themes>("saved_themes").page_type("SavedThemes"),
};

const std::array<utils::json::OutField<ThemesConfigSnapshot>, 2> ThemesConfigSnapshot::JSON_FIELDS {
    utils::json::out_field<&ThemesConfigSnapshot::revision>("revision").doc("The colours-list change counter."),
    utils::json::out_field<&ThemesConfigSnapshot::themes_config>("themes_config").page_type("ThemesConfig"),
};

const std::array<utils::json::OutField<UiSnapshot>, 8> UiSnapshot::JSON_FIELDS {
    utils::json::out_field<&UiSnapshot::config>("config"),
    utils::json::out_field<&UiSnapshot::saved_themes>("saved_themes"),
    utils::json::out_field<&UiSnapshot::themes_config>("themes_config"),
    utils::json::out_field<&UiSnapshot::key_state>("key_state"),
    utils::json::out_field<&UiSnapshot::refresh>("refresh"),
    utils::json::out_field<&UiSnapshot::update>("update").page_type("UpdateState"),
    utils::json::out_field<&UiSnapshot::log_generation>("log_generation"),
    utils::json::out_field<&UiSnapshot::app_version>("app_version").doc("The program's version, \"3.5.11\"."),
};

Value config_snapshot(std::uint64_t revision, const state::AppConfig& config)
{
    return utils::json::record_value(ConfigSnapshot { revision, config });
}

Value key_state_value(const state::KeyboardState& keys)
{
    return utils::json::record_value(keys);
}

const std::array<utils::json::OutField<utils::Notice>, 4> NOTICE_FIELDS {
    utils::json::out_field<&utils::Notice::id>("id"),
    utils::json::out_field<&utils::Notice::message>("message"),
    utils::json::custom_field<utils::Notice>("kind", "NoticeKind",
        [](const utils::Notice& notice) {
            return Value(notice.kind == utils::NoticeKind::Error ? "error" : "success");
        }),
    utils::json::custom_field<utils::Notice>("action", "NoticeAction | null",
        [](const utils::Notice& notice) {
            if (!notice.action)
                return Value(nullptr);
            return Value(std::holds_alternative<utils::ShowFile>(*notice.action) ? "show_file" : "undo");
        }),
};

Value notice_value(const utils::Notice& notice)
{
    return utils::json::record_value(NOTICE_FIELDS, notice);
}

Value ambiance_value(const state::AmbianceState& state)
{
    // The sound files stay here: the page names sounds by id.
    return utils::json::record_value(state);
}

Value device_list_value(const std::vector<libs::audio::AudioDeviceInfo>& devices)
{
    auto list = Value::array();
    for (const auto& device : devices)
        list.push(utils::json::record_value(device));
    return list;
}

Sources program_sources(std::function<std::vector<engine::EngineReply>()> drain_replies)
{
    Sources sources;
    sources.config_revision = [] { return state::CONFIG_GENERATION.load(); };
    sources.config = [] { return state::current_config(); };
    sources.saved_themes_revision = [] { return state::SAVED_THEMES_CHANGES.load(); };
    sources.saved_themes = saved_themes_value;
    sources.themes_config_revision = [] { return std::uint64_t { state::THEMES_CONFIG_GENERATION.load() }; };
    sources.themes_config = [] { return state::themes_config_snapshot().serialize(); };
    sources.take_notices = [] { return utils::take_notices(); };
    sources.take_withdrawn_notices = [] { return utils::take_withdrawn_notices(); };
    sources.refresh_counter = [] { return std::uint64_t { state::REFRESH_COUNTER.load() }; };
    sources.update_revision = [] { return libs::online::UPDATE_STATE_GENERATION.load(); };
    sources.update_state = [] { return libs::online::update_state_value(); };
    sources.log_generation = [] { return utils::LOG_GENERATION.load(); };
    sources.mood_mute = []() -> std::optional<std::pair<bool, bool>> {
        auto mute = libs::mood::mood_mute_state();
        if (!mute)
            return std::nullopt;
        return std::pair { mute->is_muted, mute->muted_by_sound };
    };
    sources.mood_state = [] {
        auto state = libs::mood::snapshot();
        return state ? ambiance_value(*state) : Value();
    };
    sources.changed_output_devices = []() -> std::optional<Value> {
        auto devices = libs::audio::DeviceCache::global().take_host_change();
        if (!devices)
            return std::nullopt;
        return device_list_value(*devices);
    };
    sources.drain_replies = std::move(drain_replies);
    sources.now = [] { return std::chrono::steady_clock::now(); };
    return sources;
}

StatePump::StatePump(Sources sources, PushSink push) : m_sources(std::move(sources)), m_push(std::move(push))
{
}

Value StatePump::snapshot(std::string_view app_version)
{
    // Replies that came before the page asked still count for the key state.
    drain_replies();
    m_page_keys = m_keys;
    m_unseen_press.reset();
    m_last_key_push.reset();
    m_key_due.reset();

    m_config_revision = m_sources.config_revision();
    auto config = m_sources.config();
    m_saved_themes_revision = m_sources.saved_themes_revision();
    m_themes_config_revision = m_sources.themes_config_revision();
    m_refresh = m_sources.refresh_counter();
    m_update_revision = m_sources.update_revision();
    m_log_generation = m_sources.log_generation();
    if (m_sources.mood_mute)
        m_mood_mute = m_sources.mood_mute();

    auto snapshot = utils::json::record_value(UiSnapshot { ConfigSnapshot { m_config_revision, config },
        SavedThemesSnapshot { m_saved_themes_revision, m_sources.saved_themes() },
        ThemesConfigSnapshot { m_themes_config_revision, m_sources.themes_config() }, m_keys, m_refresh,
        m_sources.update_state(), m_log_generation, std::string(app_version) });
    m_config_sent = std::move(config);
    if (!m_started) {
        m_started = true;
        // Notices queued before the page was there follow the reply.
        utils::notify();
    }
    return snapshot;
}

void StatePump::note_config_sent(std::uint64_t revision, const state::AppConfig& config)
{
    if (revision >= m_config_revision) {
        m_config_revision = revision;
        m_config_sent = config;
    }
}

void StatePump::drain_replies()
{
    if (!m_sources.drain_replies)
        return;
    for (auto& reply : m_sources.drain_replies()) {
        if (auto* loaded = std::get_if<engine::SoundpackLoaded>(&reply)) {
            const char* kind = loaded->is_keyboard ? "keyboard" : "mouse";
            if (loaded->result.is_ok())
                utils::debug("✅ Loaded {} pack: {}", kind, loaded->result.value());
            else
                utils::warn("❌ Failed to load {} pack: {}", kind, loaded->result.error().message());
        } else if (auto* device = std::get_if<engine::DeviceSwitched>(&reply)) {
            if (device->result.is_ok())
                utils::debug("🔊 Switched audio device: {}", device->result.value());
            else
                utils::warn("❌ Failed to switch audio device: {}", device->result.error().message());
        } else if (auto* pressed = std::get_if<engine::KeyPressed>(&reply)) {
            m_keys.apply(pressed->key, true);
            m_keys_event = pressed->key;
            // A press while hidden is never shown: the page gets the state of its showing.
            if (m_page_shown)
                m_unseen_press = pressed->key;
        } else if (auto* released = std::get_if<engine::KeyReleased>(&reply)) {
            m_keys.apply(released->key, false);
            m_keys_event = released->key;
        }
    }
}

void StatePump::push_key_state()
{
    m_key_due.reset();
    if (!m_page_shown)
        return;
    using state::KeyboardState;
    // A press the page never saw down shows before the release that followed it.
    KeyboardState next = m_keys;
    std::string_view key = m_keys_event;
    if (m_unseen_press && !m_keys.pressed) {
        next = KeyboardState { *m_unseen_press, true };
        key = *m_unseen_press;
    }
    if (next == m_page_keys) {
        m_unseen_press.reset();
        next = m_keys;
        key = m_keys_event;
    }
    if (next == m_page_keys)
        return;
    auto now = m_sources.now ? m_sources.now() : std::chrono::steady_clock::now();
    if (m_last_key_push && now < *m_last_key_push + KEY_PUSH_INTERVAL) {
        m_key_due = *m_last_key_push + KEY_PUSH_INTERVAL;
        return;
    }
    if (state::enabled())
        state::send_stamp(state::TraceStage::UiWrite, key, 0.0);
    m_push(push_name(PushEvent::KeyState), key_state_value(next));
    m_page_keys = std::move(next);
    m_last_key_push = now;
    m_unseen_press.reset();
    // The release of a press shown alone follows a frame later.
    if (m_page_keys != m_keys)
        m_key_due = now + KEY_PUSH_INTERVAL;
}

void StatePump::set_page_shown(bool shown)
{
    m_page_shown = shown;
    m_unseen_press.reset();
    if (!shown)
        m_key_due.reset();
}

std::optional<std::filesystem::path> StatePump::notice_file(std::uint64_t id) const
{
    for (const auto& [noticed, path] : m_notice_files)
        if (noticed == id)
            return path;
    return std::nullopt;
}

void StatePump::push(PushEvent event, const Value& data)
{
    if (m_started)
        m_push(push_name(event), data);
}

void StatePump::pass()
{
    drain_replies();
    // Before the log's generation is read: a refresh writes lines.
    std::optional<Value> devices;
    if (m_sources.changed_output_devices)
        devices = m_sources.changed_output_devices();
    if (!m_started)
        return;

    if (auto revision = m_sources.config_revision(); revision != m_config_revision) {
        m_config_revision = revision;
        auto config = m_sources.config();
        if (!m_config_sent || !m_config_sent->eq(config)) {
            m_push(push_name(PushEvent::Config), config_snapshot(revision, config));
            m_config_sent = std::move(config);
        }
    }
    if (auto revision = m_sources.saved_themes_revision(); revision != m_saved_themes_revision) {
        m_saved_themes_revision = revision;
        m_push(push_name(PushEvent::SavedThemes),
            utils::json::record_value(SavedThemesSnapshot { revision, m_sources.saved_themes() }));
    }
    if (auto revision = m_sources.themes_config_revision(); revision != m_themes_config_revision) {
        m_themes_config_revision = revision;
        m_push(push_name(PushEvent::ThemesConfig),
            utils::json::record_value(ThemesConfigSnapshot { revision, m_sources.themes_config() }));
    }
    if (auto notices = m_sources.take_notices(); !notices.empty()) {
        auto list = Value::array();
        for (auto& notice : notices) {
            list.push(notice_value(notice));
            if (!notice.action)
                continue;
            if (auto* file = std::get_if<utils::ShowFile>(&*notice.action)) {
                m_notice_files.emplace_back(notice.id, file->path);
                if (m_notice_files.size() > KEPT_NOTICE_FILES)
                    m_notice_files.pop_front();
            }
        }
        m_push(push_name(PushEvent::Notices), list);
    }
    if (m_sources.take_withdrawn_notices) {
        if (auto withdrawn = m_sources.take_withdrawn_notices(); !withdrawn.empty()) {
            auto ids = Value::array();
            for (auto id : withdrawn)
                ids.push(Value::from_u64(id));
            auto data = Value::object();
            data.set("ids", std::move(ids));
            m_push(push_name(PushEvent::NoticesWithdrawn), data);
        }
    }
    push_key_state();
    if (auto refresh = m_sources.refresh_counter(); refresh != m_refresh) {
        m_refresh = refresh;
        auto data = Value::object();
        data.set("counter", Value::from_u64(refresh));
        m_push(push_name(PushEvent::Refresh), data);
    }
    if (auto revision = m_sources.update_revision(); revision != m_update_revision) {
        m_update_revision = revision;
        m_push(push_name(PushEvent::Update), m_sources.update_state());
    }
    // Last: the lines this pass wrote are part of the generation it sends.
    if (auto generation = m_sources.log_generation(); generation != m_log_generation) {
        m_log_generation = generation;
        auto data = Value::object();
        data.set("generation", Value::from_u64(generation));
        m_push(push_name(PushEvent::LogGeneration), data);
    }
    if (devices)
        m_push(push_name(PushEvent::OutputDevices), *devices);
    // The mood mute moved outside the page (tray, key-sound mute, microphone).
    if (m_sources.mood_mute) {
        if (auto mute = m_sources.mood_mute(); mute && mute != m_mood_mute) {
            m_mood_mute = mute;
            m_push(push_name(PushEvent::Mood), m_sources.mood_state());
        }
    }
}

ReplyReader::ReplyReader(engine::ReplyReceiver replies) : m_shared(std::make_shared<Shared>())
{
    std::thread([shared = m_shared, replies = std::move(replies)] {
        while (auto reply = replies.recv()) {
            {
                std::lock_guard lock(shared->lock);
                shared->queue.push_back(std::move(*reply));
            }
            utils::notify();
        }
    }).detach();
}

std::vector<engine::EngineReply> ReplyReader::drain()
{
    std::lock_guard lock(m_shared->lock);
    std::vector<engine::EngineReply> out(std::make_move_iterator(m_shared->queue.begin()),
        std::make_move_iterator(m_shared->queue.end()));
    m_shared->queue.clear();
    return out;
}

} // namespace libs::shell
