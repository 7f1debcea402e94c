#pragma once
// 16-bit PCM mono WAV files: written by the pack generator, read back by
// its tests.

#include "synth.h"

#include <filesystem>
#include <optional>
#include <string>

namespace tools::packgen {

// The bytes of a WAV file holding `samples` (clamped to -1..1).
std::string encode_wav(const Buffer& samples, int sample_rate);

struct WavData {
    Buffer samples; // first channel only
    int channels = 0;
    int sample_rate = 0;
    int bits = 0;
};

// Reads a 16-bit PCM WAV file; nothing when it is not one.
std::optional<WavData> read_wav(const std::filesystem::path& path);

} // namespace tools::packgen
