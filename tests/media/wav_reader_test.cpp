// Our own WAV reader, fed files built byte by byte here: the layouts real
// files have, and headers that lie.
#include "media/decoder.h"

#include "media/wav_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>

using namespace test;
using media::AudioFileReader;
using media::decode_audio_file;
using media::probe_audio_duration_ms;

namespace {

std::string le16(std::uint16_t v)
{
    return { char(v & 0xff), char(v >> 8) };
}
std::string le32(std::uint32_t v)
{
    return le16(std::uint16_t(v & 0xffff)) + le16(std::uint16_t(v >> 16));
}

// A chunk with its true size, or the size its header claims instead.
std::string chunk(std::string_view id, std::string const& body, std::optional<std::uint32_t> claimed = {})
{
    std::string out(id);
    out += le32(claimed.value_or(std::uint32_t(body.size())));
    out += body;
    if (body.size() % 2 && !claimed)
        out += '\0';
    return out;
}

std::string fmt_body(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
{
    std::uint16_t const align = std::uint16_t(channels * ((bits + 7) / 8));
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
}

// WAVE_FORMAT_EXTENSIBLE with `subtype` as the GUID's leading tag.
std::string extensible_body(std::uint16_t subtype, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
    std::uint16_t valid_bits, bool known_guid = true)
{
    std::string guid = le16(subtype) + std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 14);
    if (!known_guid)
        guid[10] = 'X';
    return fmt_body(0xfffe, channels, rate, bits) + le16(22) + le16(valid_bits) + le32(3) + guid;
}

std::string riff(std::string const& chunks)
{
    return "RIFF" + le32(std::uint32_t(4 + chunks.size())) + "WAVE" + chunks;
}

std::string s16(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += le16(std::uint16_t(std::int16_t(v)));
    return out;
}

std::string f32(std::initializer_list<float> values)
{
    std::string out;
    for (float v : values) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        out += le32(bits);
    }
    return out;
}

void write_file(fs::path const& path, std::string const& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

utils::Result<media::DecodedAudio> decode_bytes(TempDir const& dir, std::string const& bytes)
{
    write_file(dir / "case.wav", bytes);
    return decode_audio_file(dir / "case.wav");
}

bool maps_module(std::string_view file)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(file) != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST(WavReader, ReadsTheLayoutsRealFilesHave)
{
    struct Case {
        char const* name;
        std::string bytes;
        std::uint16_t channels;
        std::uint32_t rate;
        std::vector<float> expected;
    };
    std::string const list = chunk("LIST", "INFOodd"); // odd size: one pad byte follows
    std::vector<Case> const cases = {
        { "16-bit stereo, extensible",
            riff(chunk("fmt ", extensible_body(1, 2, 44100, 16, 16)) + chunk("data", s16({ 100, -200 }))), 2, 44100,
            { 100 / 32767.0f, -200 / 32767.0f } },
        { "float, extensible",
            riff(chunk("fmt ", extensible_body(3, 1, 48000, 32, 32)) + chunk("data", f32({ 0.5f, -0.25f }))), 1, 48000,
            { 0.5f, -0.25f } },
        { "24 valid bits in 32, extensible",
            riff(
                chunk("fmt ", extensible_body(1, 1, 48000, 32, 24)) + chunk("data", le32(std::uint32_t(4194304) << 8))),
            1, 48000, { 4194304 / 8388607.0f } },
        { "20 bits in a 24-bit container",
            riff(chunk("fmt ", fmt_body(1, 1, 8000, 20)) + chunk("data", std::string("\x00\x00\x40", 3))), 1, 8000,
            { 4194304 / 8388607.0f } },
        { "a padded odd chunk before the data",
            riff(list + chunk("fmt ", fmt_body(1, 1, 22050, 16)) + chunk("data", s16({ 7 }))), 1, 22050,
            { 7 / 32767.0f } },
        { "a data size past the end: the whole frames there",
            riff(chunk("fmt ", fmt_body(1, 2, 48000, 16)) + chunk("data", s16({ 1, 2, 3 }), 1000)), 2, 48000,
            { 1 / 32767.0f, 2 / 32767.0f } },
        { "the streaming size 0xFFFFFFFF",
            riff(chunk("fmt ", fmt_body(3, 1, 48000, 32)) + chunk("data", f32({ 0.125f }), 0xffffffff)), 1, 48000,
            { 0.125f } },
        { "any rate", riff(chunk("fmt ", fmt_body(1, 1, 7, 8)) + chunk("data", std::string("\xff\x80", 2))), 1, 7,
            { 0.9921875f, 0.0f } },
    };
    TempDir dir;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = decode_bytes(dir, c.bytes);
        ASSERT_TRUE(decoded.is_ok()) << decoded.error().message();
        EXPECT_EQ(decoded->channels, c.channels);
        EXPECT_EQ(decoded->sample_rate, c.rate);
        ASSERT_EQ(decoded->samples.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_FLOAT_EQ(decoded->samples[i], c.expected[i]) << "sample " << i;
    }
}

TEST(WavReader, RefusesDamagedHeadersAndOtherEncodingsClearly)
{
    std::string const data = chunk("data", s16({ 1, 2 }));
    struct Case {
        char const* name;
        std::string bytes;
        char const* error; // part of the message
    };
    std::vector<Case> const cases = {
        { "format chunk of 8 bytes", riff(chunk("fmt ", fmt_body(1, 1, 8000, 16).substr(0, 8)) + data),
            "damaged WAV header: format chunk too short" },
        { "format chunk cut off by the end", riff(chunk("fmt ", fmt_body(1, 1, 8000, 16).substr(0, 10), 16)),
            "damaged WAV header: format chunk cut short" },
        { "no data chunk", riff(chunk("fmt ", fmt_body(1, 1, 8000, 16))), "damaged WAV header: no data chunk" },
        { "data before format", riff(data + chunk("fmt ", fmt_body(1, 1, 8000, 16))),
            "damaged WAV header: data before the format chunk" },
        { "a chunk claiming 4 GB hides the format",
            riff(chunk("LIST", "x", 0xfffffff0) + chunk("fmt ", fmt_body(1, 1, 8000, 16)) + data),
            "damaged WAV header: no format chunk" },
        { "no channels", riff(chunk("fmt ", fmt_body(1, 0, 8000, 16)) + data), "damaged WAV header: no channels" },
        { "rate 0", riff(chunk("fmt ", fmt_body(1, 1, 0, 16)) + data), "damaged WAV header: sample rate 0" },
        { "extensible chunk without its extension", riff(chunk("fmt ", fmt_body(0xfffe, 1, 8000, 16)) + data),
            "damaged WAV header: extensible format chunk too short" },
        { "ADPCM", riff(chunk("fmt ", fmt_body(2, 1, 8000, 4)) + data),
            "Failed to create decoder: unsupported WAV encoding (format tag 0x0002, 4 bits)" },
        { "24-bit float", riff(chunk("fmt ", fmt_body(3, 1, 8000, 24)) + data),
            "Failed to create decoder: unsupported WAV encoding (format tag 0x0003, 24 bits)" },
        { "an unknown extensible subformat", riff(chunk("fmt ", extensible_body(1, 1, 8000, 16, 16, false)) + data),
            "Failed to create decoder: unsupported WAV encoding (format tag 0xfffe, 16 bits)" },
        { "no whole frame of data", riff(chunk("fmt ", fmt_body(1, 2, 8000, 16)) + chunk("data", s16({ 1 }))),
            "No audio data decoded" },
    };
    TempDir dir;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = decode_bytes(dir, c.bytes);
        ASSERT_TRUE(decoded.is_error());
        EXPECT_NE(decoded.error().message().find(c.error), std::string::npos) << decoded.error().message();
    }
    // None of them needed the general decoder.
    EXPECT_FALSE(maps_module("libclackwave-ffmpeg.so"));
}

TEST(WavReader, ReadsInBlocksAndStartsOverOnRewind)
{
    TempDir dir;
    std::vector<float> samples;
    for (int i = 0; i < 40000; ++i) // more than one block of the reader
        samples.push_back(float(i % 200 - 100) / 128.0f);
    write_wav_float16(dir / "long.wav", 2, 48000, samples);

    auto reader = AudioFileReader::open(dir / "long.wav");
    ASSERT_TRUE(reader.is_ok()) << reader.error().message();
    std::vector<float> first, block;
    for (;;) {
        auto got = reader->read(block, 777);
        ASSERT_TRUE(got.is_ok());
        if (*got == 0)
            break;
        first.insert(first.end(), block.begin(), block.end());
    }
    ASSERT_EQ(first.size(), samples.size());
    ASSERT_TRUE(reader->rewind().is_ok());
    std::vector<float> again;
    reader->read_all(again);
    EXPECT_EQ(again, first);
    EXPECT_NEAR(first[1], std::round(samples[1] * 32767.0f) / 32767.0f, 1e-6);
}

TEST(WavReader, DurationComesFromTheBytesThere)
{
    TempDir dir;
    std::string frames(2 * 4800, '\0'); // 4800 mono 16-bit frames at 48 kHz: 100 ms
    write_file(dir / "true.wav", riff(chunk("fmt ", fmt_body(1, 1, 48000, 16)) + chunk("data", frames)));
    write_file(dir / "claims.wav", riff(chunk("fmt ", fmt_body(1, 1, 48000, 16)) + chunk("data", frames, 96000 * 60)));
    auto exact = probe_audio_duration_ms(dir / "true.wav");
    auto claimed = probe_audio_duration_ms(dir / "claims.wav");
    ASSERT_TRUE(exact.is_ok() && claimed.is_ok());
    EXPECT_DOUBLE_EQ(*exact, 100.0);
    EXPECT_DOUBLE_EQ(*claimed, 100.0);
    EXPECT_FALSE(maps_module("libclackwave-ffmpeg.so"));
}

TEST(WavReader, OtherFormatsOpenTheDecoderModule)
{
    TempDir dir;
    write_wav(dir / "plain.wav", WavFormat::S16, 1, 8000, { 1, 2, 3 });
    ASSERT_TRUE(decode_audio_file(dir / "plain.wav").is_ok());
    EXPECT_FALSE(maps_module("libclackwave-ffmpeg.so"));
    if (!encode_sine(dir / "tone.flac", "flac", 1, 48000, 0.1, 440.0))
        GTEST_SKIP() << "this FFmpeg has no FLAC encoder";
    auto flac = decode_audio_file(dir / "tone.flac");
    ASSERT_TRUE(flac.is_ok()) << flac.error().message();
    EXPECT_TRUE(maps_module("libclackwave-ffmpeg.so"));
}
