#pragma once
// The FFmpeg decoder lives in a private module (lib/clackwave/ beside the
// executable), so that only a process that decodes a compressed file maps
// FFmpeg and its hundred libraries. The module resolves the few helpers it
// uses (logging, file handles) from the executable that opens it.

#include "media/audio_source.h"
#include "platform/file.h"
#include "utils/result.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace media::ffmpeg {

inline constexpr char MODULE_FILE[] = "libclackwave-ffmpeg.so";
inline constexpr char ENTRY[] = "clackwave_ffmpeg_module";

struct Functions {
    // Probes and opens `fd` (the file at `path`, `size` bytes) and decodes up
    // to its first block; errors as AudioFileReader::open.
    utils::Result<std::unique_ptr<AudioSource>> (
        *open)(const std::filesystem::path& path, platform::Fd fd, std::int64_t size);
    // As probe_audio_duration_ms.
    utils::Result<double> (*probe_duration_ms)(const std::filesystem::path& path);
};

} // namespace media::ffmpeg

// The module's one export.
extern "C" const media::ffmpeg::Functions* clackwave_ffmpeg_module();
