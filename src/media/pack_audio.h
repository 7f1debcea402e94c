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

namespace libs::audio::engine {

// Interleaved samples shared by reference and never changed once built.
struct PackAudio {
    std::shared_ptr<const std::vector<float>> samples;
    std::uint16_t channels = 1;
    std::uint32_t sample_rate = 0;

    std::size_t sample_count() const { return samples ? samples->size() : 0; }
};

PackAudio make_pack_audio(std::vector<float> samples, std::uint16_t channels, std::uint32_t sample_rate);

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

} // namespace libs::audio::engine
