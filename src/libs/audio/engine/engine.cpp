#include "libs/audio/engine/engine_state.h"

#include "media/resampler.h"
#include "state/trace.h"
#include "utils/log.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <malloc.h>
#include <thread>

namespace libs::audio::engine {

using utils::Error;
using utils::Result;

std::atomic<bool> SOUND_MUTED { false };

namespace {

constexpr std::uint32_t FALLBACK_RATE = 48000;

// Ramps in frames at the output rate.
std::uint32_t gain_ramp_frames(std::uint32_t rate)
{
    return rate / 200;
} // 5 ms
std::uint32_t cut_fade_frames(std::uint32_t rate)
{
    return rate / 100;
} // 10 ms

VoiceGroup group_of(PackKind kind)
{
    return kind == PackKind::Keyboard ? VoiceGroup::Keyboard : VoiceGroup::Mouse;
}

double milliseconds_since(std::chrono::steady_clock::time_point started)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

float finite_or_default(float volume)
{
    return std::isfinite(volume) ? volume : 1.0f;
}

// Decoding and resampling leave several megabytes of freed buffers in the
// heap; hand them back once the work is over (declared first, runs last).
struct TrimHeapOnExit {
    ~TrimHeapOnExit() { malloc_trim(0); }
};

} // namespace

std::optional<KeyEvent> parse_key_event(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    if (text.size() > 2 && text.starts_with("UP:"))
        return KeyEvent { text.substr(3), false };
    return KeyEvent { text, true };
}

Engine::Engine(EngineEnvironment environment, utils::Sender<EngineReply> replies)
    : m_environment(std::move(environment))
    , m_replies(std::move(replies))
    , m_devices(*m_environment.host)
{
}

Engine::~Engine()
{
    // Streams stop rendering before the mixer and the buffers go.
    m_stream.stream.reset();
}

void Engine::reply(EngineReply reply)
{
    m_replies.send(std::move(reply)); // no reader left: dropped
}

Result<OpenedStream> Engine::open_output_stream(std::optional<std::string> const& device)
{
    auto& host = *m_environment.host;
    if (!device) {
        auto stream = host.open_output(std::nullopt, host.output_rate(std::nullopt).value_or(FALLBACK_RATE), m_mixer);
        if (stream.is_error())
            return Error(fmt::format("Failed to open default audio output stream: {}", stream.error().message()));
        return OpenedStream { stream.release_value(), std::nullopt };
    }
    auto found = m_devices.find_device(*device);
    if (found.is_error())
        return Error(fmt::format("Error accessing device {}: {}", *device, found.error().message()));
    if (!found.value())
        return Error(fmt::format("Device {} not found", *device));
    auto const& name = found.value();
    auto stream = host.open_output(name, host.output_rate(name).value_or(FALLBACK_RATE), m_mixer);
    if (stream.is_error())
        return Error(fmt::format("Failed to open stream for device {}: {}", *device, stream.error().message()));
    return OpenedStream { stream.release_value(), *device };
}

void Engine::install_stream(OpenedStream opened)
{
    // The old stream must stop rendering before the new one starts: they
    // share the mixer, which has one reader.
    m_stream.stream.reset();
    m_stream = std::move(opened);
    m_device_rate = m_stream.stream->sample_rate();
    m_stream.stream->start();
}

bool Engine::set_up()
{
    auto const settings = m_environment.settings();
    auto opened = open_output_stream(settings.selected_audio_device);
    bool fell_back = false;
    if (opened.is_error()) {
        utils::warn("❌ [AudioEngine] {} - falling back to default", opened.error().message());
        opened = open_output_stream(std::nullopt);
        fell_back = true;
    }
    bool const can_play = opened.is_ok();
    if (can_play) {
        install_stream(opened.release_value());
        m_current_device = fell_back ? settings.selected_audio_device : m_stream.device;
    } else {
        utils::warn("❌ [AudioEngine] {}", opened.error().message());
    }

    m_keyboard.volume = finite_or_default(settings.volume);
    m_mouse.volume = finite_or_default(settings.mouse_volume);
    m_sound_enabled = settings.enable_sound;
    m_keyboard.sound_enabled = settings.enable_keyboard_sound;
    m_mouse.sound_enabled = settings.enable_mouse_sound;
    m_mic_muted = false;

    auto const packs = m_environment.settings();
    if (!packs.keyboard_soundpack.empty())
        reply(SoundpackLoaded { load_soundpack(PackKind::Keyboard, packs.keyboard_soundpack, false), true });
    if (!packs.mouse_soundpack.empty())
        reply(SoundpackLoaded { load_soundpack(PackKind::Mouse, packs.mouse_soundpack, false), false });

    m_published_muted = muted();
    SOUND_MUTED.exchange(m_published_muted);
    if (m_environment.sync_mood)
        m_environment.sync_mood();
    return can_play;
}

Result<std::string> Engine::load_soundpack(PackKind kind, std::string const& id, bool record_error)
{
    bool const keyboard = kind == PackKind::Keyboard;
    if (id.empty())
        return Error("empty soundpack ID");
    TrimHeapOnExit const trim_heap;
    std::string const folder = m_environment.pack_dir(id);
    auto loaded = load_pack(kind, id, folder, m_environment.pack_config_path(id), m_device_rate);
    if (loaded.is_error()) {
        if (record_error && m_environment.pack_load_failed)
            m_environment.pack_load_failed(id, loaded.error().message());
        return loaded.release_error();
    }
    auto& state = kind_state(kind);
    state.playing = loaded->playing;
    state.source = loaded->source;
    state.sounds = std::move(loaded->sounds);
    stop_voices(kind);
    if (m_environment.pack_loaded)
        m_environment.pack_loaded(folder, loaded->pack, id);
    utils::info("✅ [Engine] Loaded {} soundpack: {}", keyboard ? "keyboard" : "mouse", loaded->pack.name);
    return loaded->pack.name;
}

Result<std::string> Engine::switch_output_device(std::optional<std::string> const& device)
{
    auto opened = TRY(open_output_stream(device));
    TrimHeapOnExit const trim_heap;
    std::uint32_t const rate = opened.stream->sample_rate();
    for (auto kind : { PackKind::Keyboard, PackKind::Mouse }) {
        auto& state = kind_state(kind);
        if (!state.source)
            continue;
        auto const& source = *state.source;
        if (source.sample_rate != rate)
            state.playing = media::make_pack_audio(
                media::resample(media::from_pack_samples(*source.samples), source.channels, source.sample_rate, rate),
                source.channels, rate);
        else
            state.playing = source;
    }
    stop_voices(PackKind::Keyboard);
    stop_voices(PackKind::Mouse);
    install_stream(std::move(opened));
    m_current_device = device;
    return device.value_or("System Default");
}

void Engine::retry_output()
{
    auto const now = m_environment.now();
    if (m_last_open_attempt && now - *m_last_open_attempt < std::chrono::seconds(1))
        return;
    m_last_open_attempt = now;
    if (switch_output_device(std::nullopt).is_ok())
        utils::info("✅ [AudioEngine] Output opened on the default device");
}

void Engine::stop_voices(PackKind kind)
{
    auto& voices = kind_state(kind).voices;
    if (voices.empty())
        return;
    m_mixer.stop_group(group_of(kind));
    m_retiring.insert(m_retiring.end(), voices.begin(), voices.end());
    voices.clear();
}

void Engine::handle_command(AudioCommand command)
{
    std::visit(
        [this](auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, SetKeyboardVolume> || std::is_same_v<T, SetMouseVolume>) {
                if (!std::isfinite(c.volume)) {
                    utils::warn("⚠️ [AudioEngine] Ignoring a volume that is not a number");
                    return;
                }
                PackKind const kind = std::is_same_v<T, SetKeyboardVolume> ? PackKind::Keyboard : PackKind::Mouse;
                kind_state(kind).volume = c.volume;
                m_mixer.set_group_gain(group_of(kind), c.volume,
                    gain_ramp_frames(m_device_rate.value_or(FALLBACK_RATE)));
            } else if constexpr (std::is_same_v<T, SetSoundEnabled>) {
                m_sound_enabled = c.enabled;
            } else if constexpr (std::is_same_v<T, SetKeyboardSoundEnabled>) {
                m_keyboard.sound_enabled = c.enabled;
            } else if constexpr (std::is_same_v<T, SetMouseSoundEnabled>) {
                m_mouse.sound_enabled = c.enabled;
            } else if constexpr (std::is_same_v<T, SetMicMuted>) {
                m_mic_muted = c.muted;
            } else if constexpr (std::is_same_v<T, LoadKeyboardSoundpack> || std::is_same_v<T, LoadMouseSoundpack>) {
                bool const keyboard = std::is_same_v<T, LoadKeyboardSoundpack>;
                auto const started = std::chrono::steady_clock::now();
                auto result = load_soundpack(keyboard ? PackKind::Keyboard : PackKind::Mouse, c.id, c.record_error);
                if (state::enabled())
                    state::send_stamp(state::TraceStage::PackLoad, c.id, milliseconds_since(started));
                reply(SoundpackLoaded { std::move(result), keyboard });
            } else if constexpr (std::is_same_v<T, SwitchDevice>) {
                auto const started = std::chrono::steady_clock::now();
                auto result = switch_output_device(c.device);
                if (state::enabled())
                    state::send_stamp(state::TraceStage::DeviceSwitch, c.device.value_or("System Default"),
                        milliseconds_since(started));
                reply(DeviceSwitched { std::move(result) });
            }
        },
        command);
}

bool Engine::allowed(KindState const& kind) const
{
    return m_sound_enabled && !m_mic_muted && kind.sound_enabled;
}

// Records the new state; false when it did not change (a held key repeating,
// a release of a key that is not down). Kept while muted, so a key released
// during a mute is not taken for held afterwards.
static bool update_key_state(std::map<std::string, bool, std::less<>>& states, std::string_view name, bool pressed)
{
    auto found = states.find(name);
    bool const old = found != states.end() && found->second;
    if (old == pressed)
        return false;
    if (found == states.end())
        states.emplace(std::string(name), pressed);
    else
        found->second = pressed;
    return true;
}

void Engine::handle_keyboard_event(std::string_view text)
{
    auto event = parse_key_event(text);
    if (!event)
        return;
    bool const tracing = state::enabled();
    std::chrono::steady_clock::time_point started;
    if (tracing) {
        state::send_stamp(state::TraceStage::EngineRecv, event->name, 0.0);
        started = std::chrono::steady_clock::now();
    }
    if (update_key_state(m_keyboard.key_states, event->name, event->pressed) && allowed(m_keyboard))
        play_definition(PackKind::Keyboard, event->name, event->pressed);
    if (tracing) {
        state::send_stamp(state::TraceStage::Sound, event->name, milliseconds_since(started));
        state::send_stamp(state::TraceStage::UiEvent, event->name, 0.0);
    }
    if (event->pressed)
        reply(KeyPressed { std::string(event->name) });
    else
        reply(KeyReleased { std::string(event->name) });
}

void Engine::handle_mouse_event(std::string_view text)
{
    auto event = parse_key_event(text);
    if (!event)
        return;
    if (event->name.size() >= 10 && event->name.starts_with("MouseWheel")) {
        if (!allowed(m_mouse))
            return;
        auto const now = m_environment.now();
        if (m_last_wheel_sound && now - *m_last_wheel_sound <= WHEEL_INTERVAL)
            return;
        m_last_wheel_sound = now;
        play_definition(PackKind::Mouse, event->name, event->pressed);
        return;
    }
    if (update_key_state(m_mouse.key_states, event->name, event->pressed) && allowed(m_mouse))
        play_definition(PackKind::Mouse, event->name, event->pressed);
}

void Engine::handle_control(std::string_view text)
{
    if (text != "TOGGLE_SOUND")
        return;
    bool const enabled = m_environment.toggle_sound_setting();
    if (m_environment.request_tray_update)
        m_environment.request_tray_update();
    utils::info("🔄 [AudioEngine] Sound toggled: {}", enabled);
    m_sound_enabled = enabled;
}

void Engine::play_definition(PackKind kind, std::string_view name, bool pressed)
{
    auto const& sounds = kind_state(kind).sounds;
    if (sounds.empty())
        return;
    auto found = sounds.find(name);
    if (found == sounds.end())
        return;
    auto const& segments = found->second;
    if (segments.size() == 1 && pressed)
        play_segment(kind, name, segments[0]);
    else if (segments.size() == 2)
        play_segment(kind, name, segments[pressed ? 0 : 1]);
}

void Engine::play_segment(PackKind kind, std::string_view name, media::SoundSegment segment)
{
    auto& state = kind_state(kind);
    if (!m_stream.stream)
        retry_output();
    if (!state.playing || !m_stream.stream)
        return;
    // An infinity (a number too large for the pack's 32-bit floats) is no
    // time at all: it plays nothing, and says so.
    bool const times = std::isfinite(segment.start_ms) && std::isfinite(segment.end_ms);
    if (times && (segment.start_ms < 0.0f || segment.end_ms - segment.start_ms <= 0.0f))
        return;
    auto const& audio = *state.playing;
    std::size_t const channels = audio.channels == 0 ? 1 : audio.channels;
    // Positions are bounded before the cast: a voice counts its frames in
    // 32 bits, and a time of 3e38 ms must not overflow the conversion.
    auto to_frames = [&](float ms) {
        constexpr double FARTHEST = std::numeric_limits<std::uint32_t>::max();
        double const frames = std::min(static_cast<double>(ms) / 1000.0 * audio.sample_rate, FARTHEST);
        return frames > 0.0 ? static_cast<std::size_t>(frames) : std::size_t { 0 };
    };
    std::size_t const first = channels * to_frames(segment.start_ms);
    std::size_t const end = channels * to_frames(segment.end_ms);
    std::size_t const last = std::min(end, audio.sample_count());
    if (!times || last <= first) {
        utils::warn("❌ [AudioEngine] Invalid sample range for '{}': {}..{} (max {})", name, first, times ? last : end,
            audio.sample_count());
        return;
    }
    auto const frames = static_cast<std::uint32_t>((last - first) / channels);
    std::uint32_t const half = frames / 2;
    VoiceStart start;
    start.samples = audio.samples->data() + first;
    start.frames = frames;
    start.channels = static_cast<std::uint16_t>(channels);
    start.fade_in = std::min(static_cast<std::uint32_t>(0.002 * audio.sample_rate), half);
    start.fade_out = std::min(static_cast<std::uint32_t>(0.005 * audio.sample_rate), half);
    start.gain = state.volume;
    start.group = group_of(kind);
    m_stream.stream->wake();
    auto id = m_mixer.start(start);
    if (!id)
        return; // every slot busy: this sound is dropped

    std::erase_if(state.voices, [&](PlayingVoice const& voice) { return m_mixer.finished(voice.id); });
    if (state.voices.size() >= VOICE_LIMIT) {
        auto oldest = state.voices.front();
        state.voices.erase(state.voices.begin());
        m_mixer.fade_out(oldest.id, cut_fade_frames(m_device_rate.value_or(FALLBACK_RATE)));
        m_retiring.push_back(std::move(oldest));
    }
    state.voices.push_back({ *id, audio.samples });
}

void Engine::after_message()
{
    bool const now_muted = muted();
    if (now_muted != m_published_muted) {
        m_published_muted = now_muted;
        SOUND_MUTED.exchange(now_muted);
        if (m_environment.sync_mood)
            m_environment.sync_mood();
    }
    std::erase_if(m_retiring, [&](PlayingVoice const& voice) { return m_mixer.finished(voice.id); });
}

namespace {

// One queue in front of the engine: every source forwards into it, so the
// engine waits in one place and serves messages in their order of arrival.
struct Inbound {
    enum class Source { Command, Keyboard, Mouse, Control, CommandsClosed } source;
    std::optional<AudioCommand> command;
    std::string text;
};

} // namespace

void audio_engine_loop(utils::Receiver<AudioCommand> commands, utils::Sender<EngineReply> replies,
    utils::Receiver<std::string> keyboard_events, utils::Receiver<std::string> mouse_events,
    utils::Receiver<std::string> control, EngineEnvironment environment)
{
    Engine engine(std::move(environment), std::move(replies));
    engine.set_up();

    auto [inbound_tx, inbound_rx] = utils::make_channel<Inbound>();
    auto forward_text = [&inbound_tx](utils::Receiver<std::string> events, Inbound::Source source) {
        return std::thread([events, source, tx = inbound_tx] {
            // A channel whose senders are all gone is simply no longer watched.
            while (auto text = events.recv())
                tx.send(Inbound { source, std::nullopt, std::move(*text) });
        });
    };
    std::thread forwarders[] = {
        forward_text(keyboard_events, Inbound::Source::Keyboard),
        forward_text(mouse_events, Inbound::Source::Mouse),
        forward_text(control, Inbound::Source::Control),
        std::thread([commands, tx = inbound_tx] {
            while (auto command = commands.recv())
                tx.send(Inbound { Inbound::Source::Command, std::move(*command), {} });
            tx.send(Inbound { Inbound::Source::CommandsClosed, std::nullopt, {} });
        }),
    };
    inbound_tx.reset();

    while (auto message = inbound_rx.recv()) {
        if (message->source == Inbound::Source::CommandsClosed)
            break;
        switch (message->source) {
        case Inbound::Source::Command:
            engine.handle_command(std::move(*message->command));
            break;
        case Inbound::Source::Keyboard:
            engine.handle_keyboard_event(message->text);
            break;
        case Inbound::Source::Mouse:
            engine.handle_mouse_event(message->text);
            break;
        case Inbound::Source::Control:
            engine.handle_control(message->text);
            break;
        case Inbound::Source::CommandsClosed:
            break;
        }
        engine.after_message();
    }

    // Wake the forwarders that still wait and let them end.
    for (auto const* events : { &keyboard_events, &mouse_events, &control })
        events->close();
    commands.close();
    inbound_rx.close();
    for (auto& forwarder : forwarders)
        forwarder.join();
}

} // namespace libs::audio::engine
