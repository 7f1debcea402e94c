#pragma once
// Our own reader for PCM WAV files (RIFF WAVE): 8-bit unsigned, 16/24/32-bit
// signed integer and 32-bit float samples, WAVE_FORMAT_EXTENSIBLE with those
// subformats, any channel count (the first two kept) and any rate. The
// built-in packs and moods are such files, so playing them needs no decoder
// library. Nothing in the header is trusted: chunk sizes are bounded by the
// file's size, and the data chunk is read only as far as the file goes.

#include "media/audio_source.h"
#include "platform/file.h"
#include "utils/result.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace media {

// True when the first bytes are a RIFF header of type WAVE.
bool looks_like_wav(int fd);

struct WavLayout {
    enum class Encoding : std::uint8_t {
        Unsigned8, // 8-bit, 128 is silence
        Signed,    // 16, 24 or 32-bit little-endian two's complement
        Float32,
        OtherPcm, // A-law, mu-law, 64-bit: left to the general decoder
    };
    Encoding encoding = Encoding::Signed;
    std::uint16_t channels = 0; // in the file
    std::uint32_t sample_rate = 0;
    std::uint16_t sample_bytes = 0; // container size of one sample
    std::uint16_t valid_bits = 0;   // of each sample, <= 8 * sample_bytes
    std::uint64_t data_offset = 0;
    std::uint64_t frames = 0; // whole frames the file really holds

    double duration_ms() const { return sample_rate ? double(frames) * 1000.0 / sample_rate : 0.0; }
};

// Reads and checks the header of a file that looks_like_wav(). Damaged
// headers fail with "Failed to probe format for '{path}': {why} (file size:
// {n} bytes)", encodings we cannot read with "Failed to create decoder:
// unsupported WAV encoding (format tag 0x{tag}, {bits} bits)".
utils::Result<WavLayout> read_wav_layout(int fd, std::uint64_t file_size, const std::filesystem::path& path);

// A source over the data chunk of `layout` (not OtherPcm), reading `fd`.
std::unique_ptr<AudioSource> open_wav_source(platform::Fd fd, const WavLayout& layout);

} // namespace media
