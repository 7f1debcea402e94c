#pragma once
// Sample-rate conversion of interleaved 32-bit float audio with a windowed
// sinc: 256 taps, cutoff 0.95 of the lower Nyquist frequency, a sinc table
// oversampled 256 times with linear interpolation between its points, a
// squared Blackman-Harris window. The filter's delay is taken out, so the
// output starts at the input's first frame and keeps its last ones.
//
// Runs when packs are loaded or the output device changes, never on the key
// path or in the audio callback (it allocates). Any thread; no shared state.

#include <cstdint>
#include <span>
#include <vector>

namespace media {

// Converts `samples` (interleaved, `channels` per frame; 0 counts as 1) from
// `source_rate` to `target_rate`. Equal rates give a copy of the input. With
// different rates an incomplete last frame is dropped and the result holds
// round(target_rate * frames / source_rate) frames. Never fails: a rate of 0
// logs "❌ Failed to create resampler: {}" and gives the input back unchanged.
std::vector<float> resample(std::span<const float> samples, std::uint16_t channels, std::uint32_t source_rate,
    std::uint32_t target_rate);

} // namespace media
