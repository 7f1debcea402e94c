#include "media/decoder.h"

#include "media/audio_source.h"
#include "media/ffmpeg/ffmpeg_module.h"
#include "media/wav.h"
#include "platform/file.h"
#include "platform/module.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace media {

using utils::Error;
using utils::Result;

namespace {

Result<const media::ffmpeg::Functions*> ffmpeg_module()
{
    return platform::module_table<media::ffmpeg::Functions>(media::ffmpeg::MODULE_FILE, media::ffmpeg::ENTRY);
}

} // namespace

struct AudioFileReader::State {
    std::unique_ptr<AudioSource> source;
    std::vector<float> pending; // decoded, not yet handed out
    std::size_t pending_offset = 0;
};

AudioFileReader::AudioFileReader(std::unique_ptr<State> state) : m_state(std::move(state))
{
}
AudioFileReader::AudioFileReader(AudioFileReader&&) noexcept = default;
AudioFileReader& AudioFileReader::operator=(AudioFileReader&&) noexcept = default;
AudioFileReader::~AudioFileReader() = default;

std::uint16_t AudioFileReader::channels() const
{
    return m_state->source->channels();
}
std::uint32_t AudioFileReader::sample_rate() const
{
    return m_state->source->sample_rate();
}

Result<AudioFileReader> AudioFileReader::open(const std::filesystem::path& path)
{
    auto status = platform::file_status(path);
    if (status.is_error())
        return Error(fmt::format("Failed to get file metadata: {}", std::strerror(status.error().code())));
    auto const size = status->size;
    if (size == 0)
        return Error(fmt::format("Audio file is empty: {}", path.string()));
    auto fd = platform::open_file(path, platform::OpenMode {});
    if (fd.is_error())
        return Error(fmt::format("Failed to open file: {}", std::strerror(fd.error().code())));

    auto state = std::make_unique<State>();
    // Plain PCM WAV is read here; everything else needs the FFmpeg module.
    if (looks_like_wav(fd.value().get())) {
        auto layout = TRY(read_wav_layout(fd.value().get(), size, path));
        if (layout.encoding != WavLayout::Encoding::OtherPcm)
            state->source = open_wav_source(fd.release_value(), layout);
    }
    if (!state->source) {
        auto module = ffmpeg_module();
        if (module.is_error())
            return Error(
                fmt::format("Failed to probe format for '{}': the decoder module is missing: {} (file size: {} bytes)",
                    path.string(), module.error().message(), size));
        state->source = TRY(module.value()->open(path, fd.release_value(), size));
    }
    if (!state->source->decode_more(state->pending))
        return Error("No audio data decoded");
    return AudioFileReader(std::move(state));
}

Result<std::size_t> AudioFileReader::read(std::vector<float>& out, std::size_t max_frames)
{
    auto& s = *m_state;
    out.clear();
    std::size_t const wanted = max_frames * s.source->channels();
    while (out.size() < wanted) {
        if (s.pending_offset >= s.pending.size()) {
            s.pending.clear();
            s.pending_offset = 0;
            if (!s.source->decode_more(s.pending))
                break;
        }
        std::size_t const take = std::min(wanted - out.size(), s.pending.size() - s.pending_offset);
        out.insert(out.end(), s.pending.begin() + static_cast<std::ptrdiff_t>(s.pending_offset),
            s.pending.begin() + static_cast<std::ptrdiff_t>(s.pending_offset + take));
        s.pending_offset += take;
    }
    return out.size() / s.source->channels();
}

void AudioFileReader::read_all(std::vector<float>& out)
{
    auto& s = *m_state;
    if (s.pending_offset == 0 && out.empty()) {
        out.swap(s.pending);
    } else {
        out.insert(out.end(), s.pending.begin() + static_cast<std::ptrdiff_t>(s.pending_offset), s.pending.end());
    }
    s.pending.clear();
    s.pending_offset = 0;
    // Room for the whole stream, so the buffer does not grow (and copy) its way there.
    if (std::size_t const expected = s.source->expected_samples(); expected > 0)
        out.reserve(out.size() + expected + 4096);
    while (s.source->decode_more(out)) {}
}

Result<void> AudioFileReader::rewind()
{
    auto& s = *m_state;
    TRY(s.source->rewind());
    s.pending.clear();
    s.pending_offset = 0;
    return utils::ok();
}

Result<DecodedAudio> decode_audio_file(const std::filesystem::path& path)
{
    auto reader = TRY(AudioFileReader::open(path));
    DecodedAudio audio;
    audio.channels = reader.channels();
    audio.sample_rate = reader.sample_rate();
    reader.read_all(audio.samples);
    if (audio.samples.empty())
        return Error("No audio data decoded");
    return audio;
}

Result<double> probe_audio_duration_ms(const std::filesystem::path& path)
{
    auto fd = platform::open_file(path, platform::OpenMode {});
    auto status = fd.is_error() ? utils::Result<platform::FileStatus>(fd.error())
                                : platform::descriptor_status(fd->get());
    if (status.is_error())
        return 100.0;
    if (looks_like_wav(fd.value().get())) {
        auto layout = read_wav_layout(fd.value().get(), status->size, path);
        if (layout.is_ok()) {
            double const ms = layout.value().duration_ms();
            return ms > 0 ? ms : 100.0;
        }
        // A header we do not read may still be one the general decoder knows.
    }
    auto module = ffmpeg_module();
    if (module.is_error())
        return 100.0;
    return module.value()->probe_duration_ms(path);
}

} // namespace media
