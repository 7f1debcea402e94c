#pragma once
// The engine thread's own state and its handling of each message, separated
// from the thread so tests can drive it step by step on a PullAudioHost.
// Everything here runs on the engine thread only; nothing is locked.

#include "libs/audio/device_manager.h"
#include "libs/audio/engine/engine.h"
#include "libs/audio/engine/mixer.h"
#include "libs/audio/engine/pack_loader.h"
#include "platform/audio_output.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace libs::audio::engine {

// What the engine reads of the settings.
struct EngineSettings {
    std::optional<std::string> selected_audio_device;
    float volume = 1.0f;
    float mouse_volume = 1.0f;
    bool enable_sound = true;
    bool enable_keyboard_sound = true;
    bool enable_mouse_sound = true;
    std::string keyboard_soundpack;
    std::string mouse_soundpack;
};

// The engine's ties to the rest of the program; start_audio_engine() binds
// them to the real services, tests to their own.
struct EngineEnvironment {
    platform::AudioHost* host = nullptr;
    std::function<EngineSettings()> settings;
    // Flips and saves the enable_sound setting; gives the new value. The
    // interface and the tray read the switch from the setting.
    std::function<bool()> toggle_sound_setting;
    std::function<void()> request_tray_update;
    // After SOUND_MUTED changed (and once at set-up).
    std::function<void()> sync_mood;
    std::function<std::string(std::string_view)> pack_dir;
    std::function<std::string(std::string_view)> pack_config_path;
    // The pack cache: a loaded pack's entry refreshed, a failed load recorded.
    std::function<void(std::string const& folder, state::soundpack_library::SoundPack const&, std::string const& id)>
        pack_loaded;
    std::function<void(std::string const& id, std::string const& error)> pack_load_failed;
    std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
};

struct OpenedStream {
    std::unique_ptr<platform::AudioStream> stream;
    std::optional<std::string> device; // none: the system default device
};

// A voice the engine still accounts for, holding its buffer alive until the
// mixer reports it finished.
struct PlayingVoice {
    VoiceId id;
    std::shared_ptr<const std::vector<media::PackSample>> buffer;
};

inline constexpr std::size_t VOICE_LIMIT = 32;
inline constexpr std::chrono::nanoseconds WHEEL_INTERVAL { 119'999'999 };

struct KindState {
    media::SoundMap sounds;
    std::optional<media::PackAudio> playing;
    std::optional<media::PackAudio> source;
    std::vector<PlayingVoice> voices; // oldest first
    std::map<std::string, bool, std::less<>> key_states;
    float volume = 1.0f;
    bool sound_enabled = true;
};

// A key event string: none for the empty string; "UP:" and a name (which may
// be empty) is a release; anything else the press of the whole string.
struct KeyEvent {
    std::string_view name;
    bool pressed;
};
std::optional<KeyEvent> parse_key_event(std::string_view text);

class Engine {
public:
    Engine(EngineEnvironment environment, utils::Sender<EngineReply> replies);
    ~Engine();

    // Opens the output and loads the packs named in the settings. False when
    // not even the default device can be opened: the engine cannot play.
    bool set_up();

    void handle_command(AudioCommand command);
    void handle_keyboard_event(std::string_view text);
    void handle_mouse_event(std::string_view text);
    void handle_control(std::string_view text);
    // Publishes SOUND_MUTED when it changed; lets go of finished voices.
    void after_message();

    utils::Result<std::string> load_soundpack(PackKind kind, std::string const& id, bool record_error);
    utils::Result<std::string> switch_output_device(std::optional<std::string> const& device);
    utils::Result<OpenedStream> open_output_stream(std::optional<std::string> const& device);

    // For tests.
    KindState const& keyboard() const { return m_keyboard; }
    KindState const& mouse() const { return m_mouse; }
    std::optional<std::uint32_t> device_rate() const { return m_device_rate; }
    std::optional<std::string> const& current_device() const { return m_current_device; }
    std::size_t retiring_voices() const { return m_retiring.size(); }

private:
    KindState& kind_state(PackKind kind) { return kind == PackKind::Keyboard ? m_keyboard : m_mouse; }
    bool allowed(KindState const& kind) const;
    void play_definition(PackKind kind, std::string_view name, bool pressed);
    void play_segment(PackKind kind, std::string_view name, media::SoundSegment segment);
    void stop_voices(PackKind kind);
    // Without any output (none could be opened at set-up), tries the default
    // device again, at most once a second, when a sound is due.
    void retry_output();
    void install_stream(OpenedStream opened);
    void reply(EngineReply reply);
    bool muted() const { return !m_sound_enabled || m_mic_muted; }

    EngineEnvironment m_environment;
    utils::Sender<EngineReply> m_replies;
    libs::audio::DeviceManager m_devices;

    // The mixer outlives every stream that renders from it.
    Mixer m_mixer;
    OpenedStream m_stream;
    std::optional<std::string> m_current_device;
    std::optional<std::uint32_t> m_device_rate;
    std::optional<std::chrono::steady_clock::time_point> m_last_wheel_sound;
    std::optional<std::chrono::steady_clock::time_point> m_last_open_attempt;
    KindState m_keyboard;
    KindState m_mouse;
    // Voices cut, faded or stopped that the mixer may still be reading.
    std::vector<PlayingVoice> m_retiring;
    bool m_sound_enabled = true;
    bool m_mic_muted = false;
    bool m_published_muted = false;
};

// The engine thread's body: set-up, then one message at a time until the
// command channel closes.
void audio_engine_loop(utils::Receiver<AudioCommand> commands, utils::Sender<EngineReply> replies,
    utils::Receiver<std::string> keyboard_events, utils::Receiver<std::string> mouse_events,
    utils::Receiver<std::string> control, EngineEnvironment environment);

} // namespace libs::audio::engine
