#pragma once
// The interface's feed of state that other threads change: the settings with
// their revision, the saved themes, the colours list, notices, the key the
// engine last handled, the refresh counter, the update state and the log
// generation. It replaces a ticking watcher: every change raises the change
// signal, the windowed app runs one pass() on the interface thread, and a
// pass pushes only what moved, in this order: config, savedThemes,
// themesConfig, notices, noticesWithdrawn, keyState, refresh, update,
// logGeneration, outputDevices, mood.
//
// Engine replies are read by one thread (ReplyReader) that blocks on the
// reply channel and hands them over; a pass drains them, writes pack and
// device results to the log and applies the key events to the key state.
//
// The key state costs the page a restyle and a repaint each time it moves,
// so it reaches the page at most once a frame, and only while the page is
// shown: the first change after a quiet frame goes at once, later ones wait
// for the next frame (key_push_due() says when), and a press that was
// released again within the frame still shows as a press first, the release
// a frame later. While the window is hidden nothing is pushed; on show the
// page gets the current state once.
//
// Everything but ReplyReader's thread runs on the interface thread.

#include "libs/audio/device_manager.h"
#include "libs/audio/engine/engine.h"
#include "libs/shell/push_events.h"
#include "state/ambiance.h"
#include "state/app_config.h"
#include "state/keyboard.h"
#include "utils/json/json.h"
#include "utils/notice.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace libs::shell {

using utils::json::Value;

// A snapshot with the change counter it was read at.
struct Revisioned {
    std::uint64_t revision = 0;
    Value value;
};

// Where the pump reads; the program's sources by default, fakes in tests.
struct Sources {
    std::function<std::uint64_t()> config_revision;
    std::function<state::AppConfig()> config;
    // Read only when their revision moved.
    std::function<std::uint64_t()> saved_themes_revision;
    std::function<Value()> saved_themes;
    std::function<std::uint64_t()> themes_config_revision;
    std::function<Value()> themes_config;
    std::function<std::vector<utils::Notice>()> take_notices;
    // Notices taken back since the last take (none when unset).
    std::function<std::vector<std::uint64_t>()> take_withdrawn_notices;
    std::function<std::uint64_t()> refresh_counter;
    std::function<std::uint64_t()> update_revision;
    std::function<Value()> update_state;
    std::function<std::uint64_t()> log_generation;
    // The mood player's (is_muted, muted_by_sound), none before it is set up;
    // its whole record is read only when that moved.
    std::function<std::optional<std::pair<bool, bool>>()> mood_mute;
    std::function<Value()> mood_state;
    // The output devices when a device came or went since the last call and
    // the list is now another; none otherwise. Asked on every pass, also
    // before the snapshot, so the list the page asks for is current.
    std::function<std::optional<Value>()> changed_output_devices;
    // Engine replies waiting since the last drain, oldest first.
    std::function<std::vector<libs::audio::engine::EngineReply>()> drain_replies;
    // The time of key-state pushes; the steady clock when not set.
    std::function<std::chrono::steady_clock::time_point()> now;
};

Sources program_sources(std::function<std::vector<libs::audio::engine::EngineReply>()> drain_replies);

// The settings with the change counter they were read at, as the page gets
// them.
struct ConfigSnapshot {
    std::uint64_t revision;
    std::reference_wrapper<const state::AppConfig> config;
    static constexpr std::string_view PAGE_NAME = "ConfigSnapshot";
    static const std::array<utils::json::OutField<ConfigSnapshot>, 2> JSON_FIELDS;
};

// The saved themes and the colours list as the page mirrors them, with their
// change counters.
struct SavedThemesSnapshot {
    std::uint64_t revision;
    Value saved_themes;
    static constexpr std::string_view PAGE_NAME = "SavedThemesSnapshot";
    static const std::array<utils::json::OutField<SavedThemesSnapshot>, 2> JSON_FIELDS;
};
struct ThemesConfigSnapshot {
    std::uint64_t revision;
    Value themes_config;
    static constexpr std::string_view PAGE_NAME = "ThemesConfigSnapshot";
    static const std::array<utils::json::OutField<ThemesConfigSnapshot>, 2> JSON_FIELDS;
};

// Everything the page mirrors, read at once when the page starts.
struct UiSnapshot {
    ConfigSnapshot config;
    SavedThemesSnapshot saved_themes;
    ThemesConfigSnapshot themes_config;
    std::reference_wrapper<const state::KeyboardState> key_state;
    std::uint64_t refresh;
    Value update;
    std::uint64_t log_generation;
    std::string app_version;
    static constexpr std::string_view PAGE_NAME = "UiSnapshot";
    static const std::array<utils::json::OutField<UiSnapshot>, 8> JSON_FIELDS;
};

// A notice as the page gets it.
extern const std::array<utils::json::OutField<utils::Notice>, 4> NOTICE_FIELDS;

// The push's JSON forms.
Value config_snapshot(std::uint64_t revision, const state::AppConfig& config);
Value key_state_value(const state::KeyboardState& state);
Value notice_value(const utils::Notice& notice);
Value ambiance_value(const state::AmbianceState& state);
Value device_list_value(const std::vector<libs::audio::AudioDeviceInfo>& devices);

// Gets each push with its event's wire name.
using PushSink = std::function<void(std::string_view event, const Value& data)>;

class StatePump {
public:
    StatePump(Sources sources, PushSink push);

    // Everything the page mirrors ("ui.snapshot"); pushes start after it.
    Value snapshot(std::string_view app_version);
    // The settings a command replied with; a later push of the same
    // settings is then skipped.
    void note_config_sent(std::uint64_t revision, const state::AppConfig& config);
    // One pass over every source.
    void pass();
    // A push a command makes itself (a refreshed list); none before the snapshot.
    void push(PushEvent event, const Value& data);
    // Whether the user can see the page (the window is mapped and not
    // minimised). Key-state pushes wait while it is not; the next pass
    // after it is shown again pushes the current state once.
    void set_page_shown(bool shown);
    // When a withheld key state falls due: a pass at or after then pushes
    // it. None while nothing waits.
    std::optional<std::chrono::steady_clock::time_point> key_push_due() const { return m_key_due; }

    // The shortest time between two key-state pushes: a frame at 60 Hz.
    static constexpr std::chrono::microseconds KEY_PUSH_INTERVAL { 16'667 };

    const state::KeyboardState& key_state() const { return m_keys; }
    // The file that a notice pushed to the page offers to show; none for
    // any other id. The page names a notice only by its id.
    std::optional<std::filesystem::path> notice_file(std::uint64_t id) const;

    // How many notices with a file are remembered: far more than the page
    // shows at once.
    static constexpr std::size_t KEPT_NOTICE_FILES = 64;

private:
    void drain_replies();
    void push_key_state();

    Sources m_sources;
    PushSink m_push;
    bool m_started = false;
    std::uint64_t m_config_revision = 0;
    std::optional<state::AppConfig> m_config_sent;
    std::uint64_t m_saved_themes_revision = 0;
    std::uint64_t m_themes_config_revision = 0;
    std::uint64_t m_refresh = 0;
    std::uint64_t m_update_revision = 0;
    std::uint64_t m_log_generation = 0;
    std::optional<std::pair<bool, bool>> m_mood_mute;
    // What the engine reported last, and the key of that last event.
    state::KeyboardState m_keys;
    std::string m_keys_event;
    // What the page was given last.
    state::KeyboardState m_page_keys;
    // A key pressed since the last push that the page has not seen down.
    std::optional<std::string> m_unseen_press;
    bool m_page_shown = false;
    std::optional<std::chrono::steady_clock::time_point> m_last_key_push;
    std::optional<std::chrono::steady_clock::time_point> m_key_due;
    // Oldest first.
    std::deque<std::pair<std::uint64_t, std::filesystem::path>> m_notice_files;
};

// The one reader of the engine's reply channel: a thread that sleeps in the
// channel until a reply comes, queues it and raises the change signal.
class ReplyReader {
public:
    explicit ReplyReader(libs::audio::engine::ReplyReceiver replies);
    ReplyReader(const ReplyReader&) = delete;
    ReplyReader& operator=(const ReplyReader&) = delete;
    // The thread is left to end with the process (the engine never closes
    // its side), so nothing here joins it.
    ~ReplyReader() = default;

    std::vector<libs::audio::engine::EngineReply> drain();

private:
    struct Shared {
        std::mutex lock;
        std::deque<libs::audio::engine::EngineReply> queue;
    };
    std::shared_ptr<Shared> m_shared;
};

} // namespace libs::shell
