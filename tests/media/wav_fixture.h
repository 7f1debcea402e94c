#pragma once
// Small sound files for the audio tests, written inside the test's temp
// folder: PCM WAV in several sample formats, and compressed files made with
// FFmpeg's own encoders.

#include "support/temp_dir.h"
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace test {

namespace fs = std::filesystem;

enum class WavFormat { U8, S16, S24, S32, F32 };

// `samples` holds the raw integer values (or floats for F32), interleaved.
void write_wav(fs::path const& path, WavFormat format, std::uint16_t channels, std::uint32_t rate,
    std::vector<double> const& samples);

// A 16-bit WAV from float samples in -1..1.
void write_wav_float16(fs::path const& path, std::uint16_t channels, std::uint32_t rate,
    std::vector<float> const& samples);

// A sine of `frequency` Hz, amplitude 0.5, `frames` frames, the same on every channel.
std::vector<float> sine(double frequency, std::uint32_t rate, std::size_t frames, std::uint16_t channels);

// Encodes a sine with an FFmpeg encoder ("libmp3lame", "flac", "libvorbis",
// "aac") into the container the file name's extension selects. Returns
// false when this FFmpeg lacks the encoder.
bool encode_sine(fs::path const& path, char const* encoder, std::uint16_t channels, std::uint32_t rate, double seconds,
    double frequency);

using test::TempDir;

} // namespace test
