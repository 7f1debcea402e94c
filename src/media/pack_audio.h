#pragma once
// Decoded pack audio and the key-to-segment table of a loaded pack, plus the
// channel and rate conversion used to bring several files to one format.
// Plain values and computations; any thread.

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace media {

// A loaded pack holds its audio as 16-bit integers, half the memory of
// floats; the mixer turns them back while it mixes. Full scale is 32767, the
// decoder's divisor for 16-bit files, so the samples of a 16-bit file (what
// packs are) come back exactly as decoded: s / 32767.
using PackSample = std::int16_t;
inline constexpr float PACK_SAMPLE_SCALE = 32767.0f;

// Rounded to the nearest step (halves away from zero), clipped to the 16-bit
// range; not-a-number is silence.
constexpr PackSample to_pack_sample(float value) noexcept
{
    double const scaled = static_cast<double>(value) * PACK_SAMPLE_SCALE;
    if (!(scaled == scaled))
        return 0;
    if (scaled >= 32767.0)
        return 32767;
    if (scaled <= -32768.0)
        return -32768;
    return static_cast<PackSample>(scaled < 0.0 ? scaled - 0.5 : scaled + 0.5); // the cast truncates
}

// Real-time safe: the audio callback calls it for every sample it mixes.
constexpr float from_pack_sample(PackSample sample) noexcept
{
    return static_cast<float>(sample) / PACK_SAMPLE_SCALE;
}

std::vector<PackSample> to_pack_samples(std::span<const float> samples);
std::vector<float> from_pack_samples(std::span<const PackSample> samples);

// Interleaved samples shared by reference and never changed once built.
struct PackAudio {
    std::shared_ptr<const std::vector<PackSample>> samples;
    std::uint16_t channels = 1;
    std::uint32_t sample_rate = 0;

    std::size_t sample_count() const { return samples ? samples->size() : 0; }
};

// Converts decoded (or resampled) float samples to the held form.
PackAudio make_pack_audio(std::span<const float> samples, std::uint16_t channels, std::uint32_t sample_rate);

struct SoundSegment {
    float start_ms = 0.0f;
    float end_ms = 0.0f;
    bool operator==(SoundSegment const&) const = default;
};

// Key name to its segments: one plays on press, two on press and release;
// other counts play nothing.
using SoundMap = std::map<std::string, std::vector<SoundSegment>, std::less<>>;

// To another channel count (mono to stereo repeats, stereo to mono averages
// pairs, other changes spread each frame's mean) and then another rate.
std::vector<float> convert_audio_format(std::span<const float> samples, std::uint16_t source_channels,
    std::uint32_t source_rate, std::uint16_t target_channels, std::uint32_t target_rate);

} // namespace media
