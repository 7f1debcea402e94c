#pragma once
// Decoding of sound files (MP3, WAV/PCM, Ogg Vorbis, FLAC, AAC in MP4) into
// interleaved 32-bit float samples in the range -1 to 1, one or two channels.
//
// Two ways in: decode_audio_file() reads a whole file at once (pack loading);
// AudioFileReader reads a file a block at a time (long mood recordings):
//
//     auto reader = TRY(AudioFileReader::open(path));
//     std::vector<float> block;
//     while (TRY(reader.read(block, 4096)) > 0) { ... }   // block holds the frames read
//     TRY(reader.rewind());                               // loop from the start
//
// PCM WAV is read by our own reader (media/wav.h); every other format by
// FFmpeg, in a module opened with the first such file.
//
// A reader belongs to one thread at a time; it is not real-time safe (it
// allocates and reads the file). Damaged packets are skipped with a warning.

#include "utils/result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace media {

struct DecodedAudio {
    std::vector<float> samples; // interleaved by frame
    std::uint16_t channels = 0; // 1 or 2
    std::uint32_t sample_rate = 0;
};

// The sample rates a streamed sound may have. Outside them a file is no
// sound to play: converting 1 Hz or 24.6 MHz to the output rate takes
// millions of frames per block.
inline constexpr std::uint32_t MIN_STREAM_RATE = 8000;
inline constexpr std::uint32_t MAX_STREAM_RATE = 384000;
constexpr bool is_stream_rate(std::uint32_t rate)
{
    return rate >= MIN_STREAM_RATE && rate <= MAX_STREAM_RATE;
}

class AudioFileReader {
public:
    // Opens and probes the file and decodes up to its first block of audio, so
    // channels() and sample_rate() are known. Fails with the sentence-part
    // texts "Failed to get file metadata: {}", "Audio file is empty: {}",
    // "Failed to open file: {}", "Failed to probe format for '{}': {} (file
    // size: {} bytes)", "No supported audio tracks found", "Failed to create
    // decoder: {}" or "No audio data decoded".
    static utils::Result<AudioFileReader> open(const std::filesystem::path& path);

    AudioFileReader(AudioFileReader&&) noexcept;
    AudioFileReader& operator=(AudioFileReader&&) noexcept;
    ~AudioFileReader();

    // 1 for a mono source, 2 for everything else (first two channels kept).
    std::uint16_t channels() const;
    std::uint32_t sample_rate() const;

    // Replaces the contents of `out` with up to `max_frames` frames; returns
    // the number of frames read, 0 at the end of the file. A read error
    // inside the file counts as its end.
    utils::Result<std::size_t> read(std::vector<float>& out, std::size_t max_frames);
    // Appends everything that is left.
    void read_all(std::vector<float>& out);
    // Starts over at the beginning of the file.
    utils::Result<void> rewind();

private:
    struct State;
    explicit AudioFileReader(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

// The whole file, decoded. Errors as AudioFileReader::open.
utils::Result<DecodedAudio> decode_audio_file(const std::filesystem::path& path);

// The length of the file's first audio track from its container header, in
// milliseconds: 100 when the file does not open or its header gives none,
// "No supported audio tracks found" when it holds no audio track.
utils::Result<double> probe_audio_duration_ms(const std::filesystem::path& path);

} // namespace media
