#pragma once
// WAV files for tests: a canonical 44-byte header, and 16-bit PCM files from
// samples or from a tone.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace test {

// The RIFF/fmt/data header of a file whose data chunk holds `data_bytes`
// (format tag 1 is integer PCM, 3 is float).
std::string wav_header(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
    std::uint32_t data_bytes);

// A whole 16-bit PCM file of interleaved samples.
std::string wav_pcm16(const std::vector<std::int16_t>& samples, std::uint16_t channels, std::uint32_t rate);
void write_wav_pcm16(const std::filesystem::path& path, const std::vector<std::int16_t>& samples,
    std::uint16_t channels, std::uint32_t rate);

// `frames` frames of a sine (peak `amplitude` of full scale), the same on every channel.
std::vector<std::int16_t> sine16(double frequency, double amplitude, std::uint32_t rate, std::uint32_t frames,
    std::uint16_t channels);

} // namespace test
