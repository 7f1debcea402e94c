#include "media/wav_fixture.h"

#include "support/wav.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace test {

namespace {

void put(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

} // namespace

void write_wav(fs::path const& path, WavFormat format, std::uint16_t channels, std::uint32_t rate,
    std::vector<double> const& samples)
{
    int const bytes = format == WavFormat::U8 ? 1 : format == WavFormat::S16 ? 2 : format == WavFormat::S24 ? 3 : 4;
    std::string data;
    for (double s : samples) {
        if (format == WavFormat::F32) {
            float f = static_cast<float>(s);
            std::uint32_t bits;
            std::memcpy(&bits, &f, 4);
            put(data, bits, 4);
        } else {
            put(data, static_cast<std::uint64_t>(static_cast<std::int64_t>(s)), bytes);
        }
    }
    test::write_file(path,
        test::wav_header(format == WavFormat::F32 ? 3 : 1, channels, rate, std::uint16_t(bytes * 8),
            std::uint32_t(data.size()))
            + data);
}

void write_wav_float16(fs::path const& path, std::uint16_t channels, std::uint32_t rate,
    std::vector<float> const& samples)
{
    std::vector<double> values;
    values.reserve(samples.size());
    for (float s : samples)
        values.push_back(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    write_wav(path, WavFormat::S16, channels, rate, values);
}

std::vector<float> sine(double frequency, std::uint32_t rate, std::size_t frames, std::uint16_t channels)
{
    std::vector<float> out(frames * channels);
    for (std::size_t i = 0; i < frames; ++i)
        for (std::uint16_t c = 0; c < channels; ++c)
            out[i * channels + c] = static_cast<float>(0.5 * std::sin(2 * M_PI * frequency * i / rate));
    return out;
}

bool encode_sine(fs::path const& path, char const* encoder_name, std::uint16_t channels, std::uint32_t rate,
    double seconds, double frequency)
{
    AVCodec const* codec = avcodec_find_encoder_by_name(encoder_name);
    if (!codec)
        return false;
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, nullptr, path.c_str()) < 0)
        throw std::runtime_error("no muxer for " + path.string());
    AVStream* stream = avformat_new_stream(format, nullptr);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->sample_rate = static_cast<int>(rate);
    av_channel_layout_default(&context->ch_layout, channels);
    context->sample_fmt = codec->sample_fmts[0];
    context->bit_rate = 128000;
    context->time_base = AVRational { 1, static_cast<int>(rate) };
    context->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(context, codec, nullptr) < 0)
        throw std::runtime_error(std::string("cannot open encoder ") + encoder_name);
    avcodec_parameters_from_context(stream->codecpar, context);
    stream->time_base = context->time_base;
    if (avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(format, nullptr) < 0)
        throw std::runtime_error("cannot write " + path.string());

    int const frame_size = context->frame_size > 0 ? context->frame_size : 1024;
    auto const total = static_cast<std::int64_t>(seconds * rate);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    auto drain = [&] {
        while (avcodec_receive_packet(context, packet) == 0) {
            av_packet_rescale_ts(packet, context->time_base, stream->time_base);
            packet->stream_index = stream->index;
            av_interleaved_write_frame(format, packet);
        }
    };
    for (std::int64_t at = 0; at < total; at += frame_size) {
        frame->nb_samples = static_cast<int>(std::min<std::int64_t>(frame_size, total - at));
        if (context->frame_size > 0 && !(codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE))
            frame->nb_samples = frame_size; // the last frame padded with the sine's continuation
        frame->format = context->sample_fmt;
        frame->sample_rate = context->sample_rate;
        av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
        av_frame_get_buffer(frame, 0);
        bool const planar = av_sample_fmt_is_planar(context->sample_fmt);
        for (int i = 0; i < frame->nb_samples; ++i) {
            double const value = 0.5 * std::sin(2 * M_PI * frequency * static_cast<double>(at + i) / rate);
            for (int c = 0; c < channels; ++c) {
                int const plane = planar ? c : 0;
                int const index = planar ? i : i * channels + c;
                switch (av_get_packed_sample_fmt(context->sample_fmt)) {
                case AV_SAMPLE_FMT_FLT:
                    reinterpret_cast<float*>(frame->data[plane])[index] = static_cast<float>(value);
                    break;
                case AV_SAMPLE_FMT_S16:
                    reinterpret_cast<std::int16_t*>(frame->data[plane])[index] = static_cast<std::int16_t>(
                        value * 32767);
                    break;
                case AV_SAMPLE_FMT_S32:
                    reinterpret_cast<std::int32_t*>(frame->data[plane])[index] = static_cast<std::int32_t>(
                        value * 2147483647.0);
                    break;
                default:
                    throw std::runtime_error("unexpected encoder sample format");
                }
            }
        }
        frame->pts = at;
        avcodec_send_frame(context, frame);
        av_frame_unref(frame);
        drain();
    }
    avcodec_send_frame(context, nullptr);
    drain();
    av_write_trailer(format);
    avio_closep(&format->pb);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_free_context(format);
    return true;
}

} // namespace test
