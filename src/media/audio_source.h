#pragma once
// A decoded sound file as the decoder front reads it: our own WAV reader or
// the FFmpeg module's decoder. Blocks of interleaved float frames, one or two
// channels. One thread at a time; not real-time safe.

#include "utils/result.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace media {

class AudioSource {
public:
    virtual ~AudioSource() = default;

    // 1 for a mono source, 2 for everything else (first two channels kept).
    virtual std::uint16_t channels() const = 0;
    virtual std::uint32_t sample_rate() const = 0;
    // Appends the next block of decoded frames to `out`; false at the end.
    virtual bool decode_more(std::vector<float>& out) = 0;
    // Samples the whole stream is expected to hold, 0 when unknown; never
    // more than the file's size allows.
    virtual std::size_t expected_samples() const = 0;
    // Starts over at the beginning.
    virtual utils::Result<void> rewind() = 0;
};

} // namespace media
