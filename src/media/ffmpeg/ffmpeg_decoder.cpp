#include "media/ffmpeg/ffmpeg_module.h"

#include "utils/log.h"

#include <fmt/format.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace media::ffmpeg {

using utils::Error;
using utils::Result;

namespace {

constexpr int READ_BUFFER_SIZE = 65536;
// Decoded samples per byte of file that ordinary files stay below (a 32 kbit/s
// mono MP3 gives about 11); beyond it the buffer grows as it is filled.
constexpr double MAX_SAMPLES_PER_BYTE = 16.0;

// Only these containers and codecs are read; anything else is refused as
// not recognised, so a pack cannot pull in an obscure demuxer.
constexpr const char* FORMAT_WHITELIST = "mp3,wav,ogg,flac,mov";

bool codec_allowed(AVCodecID id)
{
    switch (id) {
    case AV_CODEC_ID_MP3:
    case AV_CODEC_ID_VORBIS:
    case AV_CODEC_ID_FLAC:
    case AV_CODEC_ID_AAC:
        return true;
    default:
        return id >= AV_CODEC_ID_PCM_S16LE && id < AV_CODEC_ID_ADPCM_IMA_QT;
    }
}

std::string av_error_text(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecCloser {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct IoCloser {
    void operator()(AVIOContext* io) const
    {
        if (io)
            av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
struct PacketCloser {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameCloser {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

// Fixed scalings from each sample format to float (see the table in the
// header's design notes): the divisors differ by format on purpose.
template<typename T, typename F>
void append_channels(const AVFrame& frame, bool planar, int source_channels, int out_channels, F scale,
    std::vector<float>& out)
{
    int const frames = frame.nb_samples;
    auto sample = [&](int channel, int index) -> float {
        if (planar)
            return scale(reinterpret_cast<const T*>(frame.extended_data[channel])[index]);
        return scale(reinterpret_cast<const T*>(frame.extended_data[0])[index * source_channels + channel]);
    };
    std::size_t const base = out.size();
    out.resize(base + static_cast<std::size_t>(frames) * out_channels);
    float* dst = out.data() + base;
    if (out_channels == 1) {
        for (int i = 0; i < frames; ++i)
            dst[i] = sample(0, i);
        return;
    }
    int const right = source_channels > 1 ? 1 : 0;
    for (int i = 0; i < frames; ++i) {
        dst[2 * i] = sample(0, i);
        dst[2 * i + 1] = sample(right, i);
    }
}

void append_frame(const AVFrame& frame, int bits_per_raw_sample, int out_channels, std::vector<float>& out)
{
    auto const format = static_cast<AVSampleFormat>(frame.format);
    bool const planar = av_sample_fmt_is_planar(format);
    int const channels = frame.ch_layout.nb_channels;
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
        append_channels<std::uint8_t>(
            frame, planar, channels, out_channels,
            [](std::uint8_t s) { return (static_cast<float>(s) - 128.0f) * 0.0078125f; }, out);
        break;
    case AV_SAMPLE_FMT_S16:
        append_channels<std::int16_t>(
            frame, planar, channels, out_channels, [](std::int16_t s) { return static_cast<float>(s) / 32767.0f; },
            out);
        break;
    case AV_SAMPLE_FMT_S32:
        // 24-bit sources arrive left-aligned in 32 bits.
        if (bits_per_raw_sample > 0 && bits_per_raw_sample <= 24)
            append_channels<std::int32_t>(
                frame, planar, channels, out_channels,
                [](std::int32_t s) { return static_cast<float>(s >> 8) / 8388607.0f; }, out);
        else
            append_channels<std::int32_t>(
                frame, planar, channels, out_channels,
                [](std::int32_t s) { return static_cast<float>(s) * (1.0f / 2147483648.0f); }, out);
        break;
    case AV_SAMPLE_FMT_S64:
        append_channels<std::int64_t>(
            frame, planar, channels, out_channels,
            [](std::int64_t s) { return static_cast<float>(static_cast<double>(s) / 9223372036854775808.0); }, out);
        break;
    case AV_SAMPLE_FMT_FLT:
        append_channels<float>(
            frame, planar, channels, out_channels, [](float s) { return s; }, out);
        break;
    case AV_SAMPLE_FMT_DBL:
        append_channels<double>(
            frame, planar, channels, out_channels, [](double s) { return static_cast<float>(s); }, out);
        break;
    default:
        break;
    }
}

// The demuxer for the five formats we play, told from the file's first
// bytes (past an ID3v2 tag), so that opening a pack's file does not run
// every demuxer's prober FFmpeg has (they pull in large libraries). None
// when the bytes say nothing clear: the caller then lets FFmpeg probe.
AVInputFormat const* demuxer_from_magic(int fd)
{
    unsigned char head[12] {};
    auto read_at = [&](off_t offset) { return ::pread(fd, head, sizeof head, offset) == sizeof head; };
    off_t offset = 0;
    if (!read_at(offset))
        return nullptr;
    if (std::memcmp(head, "ID3", 3) == 0) {
        // Syncsafe size of the tag, plus its header and optional footer.
        off_t const size = (head[6] & 0x7f) << 21 | (head[7] & 0x7f) << 14 | (head[8] & 0x7f) << 7 | (head[9] & 0x7f);
        offset = 10 + size + ((head[5] & 0x10) ? 10 : 0);
        if (!read_at(offset))
            return nullptr;
    }
    char const* name = nullptr;
    if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0)
        name = "wav";
    else if (std::memcmp(head, "OggS", 4) == 0)
        name = "ogg";
    else if (std::memcmp(head, "fLaC", 4) == 0)
        name = "flac";
    else if (std::memcmp(head + 4, "ftyp", 4) == 0)
        name = "mov";
    else if (head[0] == 0xff && (head[1] & 0xe0) == 0xe0 && (head[1] & 0x06) == 0x02)
        name = "mp3"; // an MPEG audio layer III frame header
    return name ? av_find_input_format(name) : nullptr;
}

AVFormatContext* make_format_context(AVIOContext* io)
{
    AVFormatContext* format = avformat_alloc_context();
    if (!format)
        return nullptr;
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->format_whitelist = av_strdup(FORMAT_WHITELIST);
    return format;
}

class FfmpegSource final : public AudioSource {
public:
    platform::Fd fd; // closed after the contexts that read it
    std::int64_t size = 0;
    std::unique_ptr<AVIOContext, IoCloser> io;
    std::unique_ptr<AVFormatContext, FormatCloser> format;
    std::unique_ptr<AVCodecContext, CodecCloser> codec;
    std::unique_ptr<AVPacket, PacketCloser> packet;
    std::unique_ptr<AVFrame, FrameCloser> frame;
    int stream_index = -1;
    std::uint16_t m_channels = 0;
    std::uint32_t m_sample_rate = 0;
    bool demuxer_done = false;
    bool decoder_done = false;

    ~FfmpegSource() override
    {
        // The format context uses the io context: close it first.
        format.reset();
        io.reset();
    }

    std::uint16_t channels() const override { return m_channels; }
    std::uint32_t sample_rate() const override { return m_sample_rate; }

    // Room for the whole stream when the container says how long it is. A
    // header may claim any length: believe it only as far as the file's size
    // allows.
    std::size_t expected_samples() const override
    {
        AVStream const* stream = format->streams[stream_index];
        if (stream->duration <= 0 || stream->time_base.num <= 0 || stream->time_base.den <= 0)
            return 0;
        double const claimed = static_cast<double>(stream->duration) * av_q2d(stream->time_base) * m_sample_rate
            * m_channels;
        double const plausible = static_cast<double>(size) * MAX_SAMPLES_PER_BYTE;
        double const expected = std::min(claimed, plausible);
        return expected > 0.0 ? static_cast<std::size_t>(expected) : 0;
    }

    Result<void> rewind() override
    {
        int const sought = av_seek_frame(format.get(), stream_index, 0, AVSEEK_FLAG_BACKWARD);
        if (sought < 0)
            return Error(fmt::format("Failed to seek: {}", av_error_text(sought)));
        avcodec_flush_buffers(codec.get());
        demuxer_done = false;
        decoder_done = false;
        return utils::ok();
    }

    static int read_packet(void* opaque, std::uint8_t* buffer, int size)
    {
        auto* self = static_cast<FfmpegSource*>(opaque);
        for (;;) {
            ssize_t const n = ::read(self->fd.get(), buffer, static_cast<std::size_t>(size));
            if (n > 0)
                return static_cast<int>(n);
            if (n == 0)
                return AVERROR_EOF;
            if (errno != EINTR)
                return AVERROR(errno);
        }
    }

    static std::int64_t seek(void* opaque, std::int64_t offset, int whence)
    {
        auto* self = static_cast<FfmpegSource*>(opaque);
        if (whence == AVSEEK_SIZE)
            return self->size;
        off_t const at = ::lseek(self->fd.get(), static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
        return at < 0 ? AVERROR(errno) : at;
    }

    // Decodes at least one more frame onto `out`; false at the end.
    bool decode_more(std::vector<float>& out) override
    {
        while (!decoder_done) {
            int const received = avcodec_receive_frame(codec.get(), frame.get());
            if (received == 0) {
                if (m_channels == 0) {
                    m_sample_rate = static_cast<std::uint32_t>(frame->sample_rate);
                    m_channels = frame->ch_layout.nb_channels == 1 ? 1 : 2;
                }
                append_frame(*frame, codec->bits_per_raw_sample, m_channels, out);
                av_frame_unref(frame.get());
                return true;
            }
            if (received == AVERROR_EOF) {
                decoder_done = true;
                break;
            }
            if (received != AVERROR(EAGAIN)) {
                utils::warn("⚠️ [DEBUG] Decode error (continuing): {}", av_error_text(received));
                continue;
            }
            feed_packet();
        }
        return false;
    }

    void feed_packet()
    {
        if (demuxer_done) {
            avcodec_send_packet(codec.get(), nullptr);
            return;
        }
        for (;;) {
            if (av_read_frame(format.get(), packet.get()) < 0) {
                // The end of the stream, or a read error treated as one.
                demuxer_done = true;
                avcodec_send_packet(codec.get(), nullptr);
                return;
            }
            if (packet->stream_index != stream_index) {
                av_packet_unref(packet.get());
                continue;
            }
            int const sent = avcodec_send_packet(codec.get(), packet.get());
            av_packet_unref(packet.get());
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                utils::warn("⚠️ [DEBUG] Decode error (continuing): {}", av_error_text(sent));
                continue;
            }
            return;
        }
    }
};

Result<std::unique_ptr<AudioSource>> open_source(const std::filesystem::path& path, platform::Fd fd, std::int64_t size)
{
    // FFmpeg's own console chatter would duplicate our warnings.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });

    auto state = std::make_unique<FfmpegSource>();
    state->size = size;
    state->fd = std::move(fd);

    auto probe_error = [&](std::string const& why) {
        return Error(
            fmt::format("Failed to probe format for '{}': {} (file size: {} bytes)", path.string(), why, size));
    };

    auto* buffer = static_cast<std::uint8_t*>(av_malloc(READ_BUFFER_SIZE));
    if (!buffer)
        return probe_error("out of memory");
    state->io.reset(avio_alloc_context(buffer, READ_BUFFER_SIZE, 0, state.get(), &FfmpegSource::read_packet, nullptr,
        &FfmpegSource::seek));
    if (!state->io) {
        av_free(buffer);
        return probe_error("out of memory");
    }
    AVFormatContext* format = make_format_context(state->io.get());
    if (!format)
        return probe_error("out of memory");
    // The file name is only the prober's extension hint; bytes come from our fd.
    int const opened = avformat_open_input(&format, path.c_str(), demuxer_from_magic(state->fd.get()), nullptr);
    if (opened < 0)
        return probe_error(av_error_text(opened)); // avformat_open_input freed the context
    state->format.reset(format);

    for (unsigned i = 0; i < format->nb_streams; ++i) {
        auto const* parameters = format->streams[i]->codecpar;
        if (parameters->codec_type == AVMEDIA_TYPE_AUDIO && parameters->codec_id != AV_CODEC_ID_NONE) {
            state->stream_index = static_cast<int>(i);
            break;
        }
    }
    if (state->stream_index < 0)
        return Error("No supported audio tracks found");

    auto const* parameters = format->streams[state->stream_index]->codecpar;
    if (!codec_allowed(parameters->codec_id))
        return Error(
            fmt::format("Failed to create decoder: unsupported codec {}", avcodec_get_name(parameters->codec_id)));
    AVCodec const* decoder = avcodec_find_decoder(parameters->codec_id);
    if (!decoder)
        return Error(
            fmt::format("Failed to create decoder: no decoder for {}", avcodec_get_name(parameters->codec_id)));
    state->codec.reset(avcodec_alloc_context3(decoder));
    if (!state->codec)
        return Error("Failed to create decoder: out of memory");
    int result = avcodec_parameters_to_context(state->codec.get(), parameters);
    if (result >= 0)
        result = avcodec_open2(state->codec.get(), decoder, nullptr);
    if (result < 0)
        return Error(fmt::format("Failed to create decoder: {}", av_error_text(result)));

    state->packet.reset(av_packet_alloc());
    state->frame.reset(av_frame_alloc());
    if (!state->packet || !state->frame)
        return Error("Failed to create decoder: out of memory");

    return std::unique_ptr<AudioSource>(std::move(state));
}

Result<double> probe_duration_ms(const std::filesystem::path& path)
{
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0)
        return 100.0;
    double result = 100.0;
    const AVStream* track = nullptr;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const auto* stream = context->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && stream->codecpar->codec_id != AV_CODEC_ID_NONE) {
            track = stream;
            break;
        }
    }
    if (!track) {
        avformat_close_input(&context);
        return utils::Error("No supported audio tracks found");
    }
    if (track->duration != AV_NOPTS_VALUE && track->duration > 0 && track->time_base.den != 0)
        result = double(track->duration) * track->time_base.num / track->time_base.den * 1000.0;
    else if (track->nb_frames > 0 && track->codecpar->sample_rate > 0)
        result = double(track->nb_frames) / track->codecpar->sample_rate * 1000.0;
    avformat_close_input(&context);
    return result > 0 ? result : 100.0;
}

} // namespace

} // namespace media::ffmpeg

extern "C" __attribute__((visibility("default"))) const media::ffmpeg::Functions* clackwave_ffmpeg_module()
{
    static constexpr media::ffmpeg::Functions functions {
        &media::ffmpeg::open_source,
        &media::ffmpeg::probe_duration_ms,
    };
    return &functions;
}
