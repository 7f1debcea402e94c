#pragma once
// The mixer behind the output stream: a fixed pool of voices, each playing a
// span of an immutable sample buffer with the segment fades (a linear fade-in
// over its first frames and a fade-out onto its last complete frame) and its
// own gain, summed into the stereo output. Samples are the packs' 16-bit
// integers, turned into floats as they are mixed.
//
// One control thread (the engine) calls start(), finished(), set_group_gain(),
// fade_out() and stop_group(); they post commands into a fixed ring and never
// wait. The audio thread calls render() (real-time safe: no lock, allocation,
// free, I/O or wait), which applies the commands first. Gain changes and
// fade-outs are ramps on the sample clock.
//
// The mixer never owns sample memory: the caller keeps a buffer alive until
// every voice started on it reports finished().

#include "libs/audio/engine/command_ring.h"
#include "media/pack_audio.h"
#include "platform/audio_output.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

namespace libs::audio::engine {

enum class VoiceGroup : std::uint8_t {
    Keyboard = 0,
    Mouse = 1,
};
inline constexpr std::size_t VOICE_GROUPS = 2;

struct VoiceId {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    bool operator==(VoiceId const&) const = default;
};

struct VoiceStart {
    media::PackSample const* samples = nullptr; // interleaved, `channels` per frame
    std::uint32_t frames = 0;
    std::uint16_t channels = 1; // 1 plays on both sides; 2 as left, right
    std::uint32_t fade_in = 0;  // frames; frame i < fade_in is scaled by i / fade_in
    std::uint32_t fade_out = 0; // frames before the last frame, mirrored
    float gain = 1.0f;
    VoiceGroup group = VoiceGroup::Keyboard;
};

class Mixer final : public platform::AudioRenderer {
public:
    static constexpr std::size_t SLOTS = 128;

    Mixer();

    // Control thread. None when every slot is busy or the ring is full.
    std::optional<VoiceId> start(VoiceStart const& voice);
    // True once the voice has ended, was stopped or faded out (not before
    // the audio thread has seen it).
    bool finished(VoiceId id) const;
    // Every voice of the group not fading out moves to `gain` over `ramp_frames`.
    bool set_group_gain(VoiceGroup group, float gain, std::uint32_t ramp_frames);
    // Ramps one voice to silence over `frames`, then frees it.
    bool fade_out(VoiceId id, std::uint32_t frames);
    // Silences every voice of the group at once.
    bool stop_group(VoiceGroup group);

    // Audio thread.
    void render(float* out, std::size_t frames) noexcept override;
    // Any thread: no voice sounding and no command waiting.
    bool is_silent() const noexcept override;

private:
    struct Command {
        enum class Type : std::uint8_t { Start, SetGain, FadeOut, StopGroup } type = Type::Start;
        std::uint8_t group = 0;
        std::uint16_t channels = 1;
        std::uint32_t slot = 0;
        std::uint32_t generation = 0;
        std::uint32_t frames = 0;
        std::uint32_t fade_in = 0;
        std::uint32_t fade_out = 0;
        float gain = 1.0f;
        media::PackSample const* samples = nullptr;
    };

    struct Voice {
        media::PackSample const* samples = nullptr;
        std::uint32_t frames = 0;
        std::uint32_t position = 0;
        std::uint32_t fade_in = 0;
        std::uint32_t fade_out = 0;
        std::uint32_t generation = 0;
        std::uint32_t ramp_left = 0;
        float gain = 1.0f;
        float gain_target = 1.0f;
        float gain_step = 0.0f;
        std::uint16_t channels = 1;
        std::uint8_t group = 0;
        bool active = false;
        bool releasing = false;
    };

    void apply(Command const& command) noexcept;
    void finish(std::uint32_t slot) noexcept;
    void mix(Voice& voice, float* out, std::size_t frames) noexcept;

    // Control thread only.
    std::array<std::uint32_t, SLOTS> m_assigned {};
    std::uint32_t m_next_generation = 1;
    std::uint32_t m_next_slot = 0;

    // Written by the audio thread: the generation each slot last ended.
    std::array<std::atomic<std::uint32_t>, SLOTS> m_done;

    CommandRing<Command, 1024> m_commands;

    // Audio thread only.
    std::array<Voice, SLOTS> m_voices {};
    // Written by the audio thread after each block.
    std::atomic<std::uint32_t> m_sounding { 0 };
};

} // namespace libs::audio::engine
