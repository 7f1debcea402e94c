#include "media/decoder.h"

#include "media/wav_fixture.h"
#include "utils/log_buffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using namespace test;
using media::AudioFileReader;
using media::decode_audio_file;

namespace {

std::string file_bytes(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

} // namespace

TEST(Decoder, ScalesEveryPcmFormatByItsFixedDivisor)
{
    struct Case {
        char const* name;
        WavFormat format;
        std::vector<double> raw;
        std::vector<float> expected;
    };
    std::vector<Case> const cases = {
        { "unsigned 8-bit", WavFormat::U8, { 0, 128, 255 }, { -1.0f, 0.0f, 0.9921875f } },
        { "signed 16-bit", WavFormat::S16, { -32768, 0, 32767, 16384 },
            { -32768.0f / 32767.0f, 0.0f, 1.0f, 16384.0f / 32767.0f } },
        { "signed 24-bit", WavFormat::S24, { -8388608, 8388607, 4194304 },
            { -8388608.0f / 8388607.0f, 1.0f, 4194304.0f / 8388607.0f } },
        { "signed 32-bit", WavFormat::S32, { -2147483648.0, 1073741824.0 }, { -1.0f, 0.5f } },
        { "32-bit float", WavFormat::F32, { 0.25, -0.75, 1.5 }, { 0.25f, -0.75f, 1.5f } },
    };
    TempDir dir;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = dir / (std::string(c.name) + ".wav");
        write_wav(path, c.format, 1, 22050, c.raw);
        auto decoded = decode_audio_file(path);
        ASSERT_TRUE(decoded.is_ok()) << decoded.error().message();
        EXPECT_EQ(decoded->channels, 1);
        EXPECT_EQ(decoded->sample_rate, 22050u);
        ASSERT_EQ(decoded->samples.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_FLOAT_EQ(decoded->samples[i], c.expected[i]) << "sample " << i;
    }
    // The documented edge: -32768 lands slightly below -1.
    EXPECT_NEAR(-32768.0f / 32767.0f, -1.0000305f, 1e-7);
}

TEST(Decoder, KeepsStereoAndTakesTheFirstTwoOfManyChannels)
{
    TempDir dir;
    write_wav(dir / "stereo.wav", WavFormat::S16, 2, 48000, { 100, -200, 300, -400 });
    auto stereo = decode_audio_file(dir / "stereo.wav");
    ASSERT_TRUE(stereo.is_ok()) << stereo.error().message();
    EXPECT_EQ(stereo->channels, 2);
    EXPECT_EQ(stereo->samples.size(), 4u);
    EXPECT_FLOAT_EQ(stereo->samples[1], -200.0f / 32767.0f);

    std::vector<double> six;
    for (int frame = 0; frame < 3; ++frame)
        for (int c = 0; c < 6; ++c)
            six.push_back(1000 * (c + 1) + frame);
    write_wav(dir / "six.wav", WavFormat::S16, 6, 44100, six);
    auto many = decode_audio_file(dir / "six.wav");
    ASSERT_TRUE(many.is_ok()) << many.error().message();
    EXPECT_EQ(many->channels, 2);
    ASSERT_EQ(many->samples.size(), 6u);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_FLOAT_EQ(many->samples[2 * frame], (1000.0f + frame) / 32767.0f);
        EXPECT_FLOAT_EQ(many->samples[2 * frame + 1], (2000.0f + frame) / 32767.0f);
    }
}

TEST(Decoder, ReportsEachFailureWithItsText)
{
    TempDir dir;
    std::ofstream(dir / "empty.wav").close();
    std::ofstream(dir / "noise.mp3") << std::string(5000, '\x11');
    std::filesystem::create_directory(dir / "folder.wav");
    write_wav(dir / "header-only.wav", WavFormat::S16, 1, 8000, {});

    struct Case {
        std::string file;
        std::string expected;
    };
    std::vector<Case> const cases = {
        { "missing.wav", "Failed to get file metadata: No such file or directory" },
        { "empty.wav", "Audio file is empty: " + (dir / "empty.wav").string() },
        { "noise.mp3", "Failed to probe format for '" + (dir / "noise.mp3").string() + "': " },
        { "folder.wav", "Failed to probe format for '" + (dir / "folder.wav").string() + "': " },
        { "header-only.wav", "No audio data decoded" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.file);
        auto decoded = decode_audio_file(dir / c.file);
        ASSERT_TRUE(decoded.is_error());
        EXPECT_EQ(decoded.error().message().substr(0, c.expected.size()), c.expected);
    }
    auto noise = decode_audio_file(dir / "noise.mp3");
    EXPECT_NE(noise.error().message().find("(file size: 5000 bytes)"), std::string::npos) << noise.error().message();
}

TEST(Decoder, ReadsEveryAllowedCodec)
{
    struct Case {
        char const* file;
        char const* encoder;
        std::uint16_t channels;
        std::uint32_t rate;
    };
    std::vector<Case> const cases = {
        { "tone.mp3", "libmp3lame", 2, 44100 },
        { "tone.flac", "flac", 1, 48000 },
        { "tone.ogg", "libvorbis", 2, 44100 },
        { "tone.m4a", "aac", 2, 48000 },
    };
    TempDir dir;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.file);
        if (!encode_sine(dir / c.file, c.encoder, c.channels, c.rate, 0.5, 440.0)) {
            ADD_FAILURE() << "FFmpeg lacks the encoder " << c.encoder;
            continue;
        }
        auto decoded = decode_audio_file(dir / c.file);
        ASSERT_TRUE(decoded.is_ok()) << decoded.error().message();
        EXPECT_EQ(decoded->channels, c.channels);
        EXPECT_EQ(decoded->sample_rate, c.rate);
        std::size_t const frames = decoded->samples.size() / c.channels;
        EXPECT_GE(frames, c.rate * 45 / 100);
        EXPECT_LE(frames, c.rate * 60 / 100);
        // A 0.5 amplitude sine has an RMS of about 0.354.
        double sum = 0;
        for (float s : decoded->samples)
            sum += static_cast<double>(s) * s;
        EXPECT_NEAR(std::sqrt(sum / decoded->samples.size()), 0.354, 0.05);
    }
}

// The demuxer is picked from the first bytes, past an ID3v2 tag; bytes that
// say nothing clear are left to FFmpeg's own probing.
TEST(Decoder, FindsTheFormatPastTagsAndLeavesUnclearBytesToTheProber)
{
    TempDir dir;
    ASSERT_TRUE(encode_sine(dir / "tone.flac", "flac", 1, 48000, 0.5, 440.0));
    ASSERT_TRUE(encode_sine(dir / "tone.mp3", "libmp3lame", 1, 44100, 0.5, 440.0));
    auto bytes_of = [](std::filesystem::path const& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    auto write = [](std::filesystem::path const& path, std::string const& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    };
    // An ID3v2.4 tag of 16 bytes of padding (syncsafe size 0x10).
    std::string const tag = std::string("ID3\x04\x00\x00\x00\x00\x00\x10", 10) + std::string(16, '\0');
    write(dir / "tagged.flac", tag + bytes_of(dir / "tone.flac"));
    // A few stray bytes before the first frame: no magic, FFmpeg still finds it.
    std::string mp3 = bytes_of(dir / "tone.mp3");
    auto frame = mp3.find("\xff\xfb");
    ASSERT_NE(frame, std::string::npos);
    write(dir / "stray.mp3", std::string("\x00\x01\x02\x03", 4) + mp3.substr(frame));
    for (char const* name : { "tagged.flac", "stray.mp3" }) {
        SCOPED_TRACE(name);
        auto decoded = decode_audio_file(dir / name);
        ASSERT_TRUE(decoded.is_ok()) << decoded.error().message();
        EXPECT_EQ(decoded->channels, 1u);
        EXPECT_GE(decoded->samples.size(), decoded->sample_rate * 45 / 100);
    }
}

TEST(Decoder, RefusesCodecsOutsideTheAllowedSet)
{
    TempDir dir;
    // An ADPCM WAV: a container we read, a codec we do not.
    if (!encode_sine(dir / "adpcm.wav", "adpcm_ms", 1, 8000, 0.2, 440.0))
        GTEST_SKIP() << "no ADPCM encoder";
    auto decoded = decode_audio_file(dir / "adpcm.wav");
    ASSERT_TRUE(decoded.is_error());
    EXPECT_EQ(decoded.error().message().rfind("Failed to create decoder: ", 0), 0u) << decoded.error().message();
}

TEST(Decoder, StreamsBlocksThatMatchTheWholeFileAndRewinds)
{
    TempDir dir;
    auto const tone = sine(300, 32000, 10000, 2);
    write_wav_float16(dir / "tone.wav", 2, 32000, tone);
    auto whole = decode_audio_file(dir / "tone.wav");
    ASSERT_TRUE(whole.is_ok());

    auto reader = AudioFileReader::open(dir / "tone.wav");
    ASSERT_TRUE(reader.is_ok()) << reader.error().message();
    EXPECT_EQ(reader->channels(), 2);
    EXPECT_EQ(reader->sample_rate(), 32000u);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        std::vector<float> joined, block;
        for (;;) {
            auto got = reader->read(block, 777);
            ASSERT_TRUE(got.is_ok());
            if (*got == 0)
                break;
            EXPECT_LE(*got, 777u);
            EXPECT_EQ(block.size(), *got * 2);
            joined.insert(joined.end(), block.begin(), block.end());
        }
        EXPECT_EQ(joined, whole->samples);
        ASSERT_TRUE(reader->rewind().is_ok());
    }
}

TEST(Decoder, SkipsDamagedPacketsAndKeepsTheRest)
{
    TempDir dir;
    ASSERT_TRUE(encode_sine(dir / "tone.mp3", "libmp3lame", 1, 44100, 2.0, 440.0));
    std::string bytes = file_bytes(dir / "tone.mp3");
    // Scribble over a stretch in the middle.
    for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 1500; ++i)
        bytes[i] = static_cast<char>(i * 37);
    std::ofstream(dir / "damaged.mp3", std::ios::binary) << bytes;
    auto const before = utils::LOG_GENERATION.load();
    auto decoded = decode_audio_file(dir / "damaged.mp3");
    ASSERT_TRUE(decoded.is_ok()) << decoded.error().message();
    EXPECT_GT(decoded->samples.size(), 44100u);
    auto const logged = utils::LOG_GENERATION.load() - before;
    ASSERT_GT(logged, 0u);
    for (auto const& line : utils::lines_from(logged))
        EXPECT_NE(line.find("⚠️ [DEBUG] Decode error (continuing): "), std::string::npos) << line;
}

// A header's claimed length is a hint, not a size to reserve: an MP3 whose
// Info header claims 720,896 frames (830 million samples) is decoded in a
// buffer the size of what it really holds.
TEST(Decoder, ReservesFromTheFileNotFromItsClaimedLength)
{
    TempDir dir;
    ASSERT_TRUE(encode_sine(dir / "tone.mp3", "libmp3lame", 2, 48000, 0.05, 440.0));
    std::string bytes = file_bytes(dir / "tone.mp3");
    auto tag = bytes.find("Info");
    if (tag == std::string::npos)
        tag = bytes.find("Xing");
    ASSERT_NE(tag, std::string::npos) << "the encoder wrote no Info header";
    ASSERT_TRUE(bytes[tag + 7] & 1) << "the Info header carries no frame count";
    for (int i = 0; i < 4; ++i)
        bytes[tag + 8 + i] = static_cast<char>((720896u >> (24 - 8 * i)) & 0xff);
    std::ofstream(dir / "claims.mp3", std::ios::binary) << bytes;

    auto decoded = decode_audio_file(dir / "claims.mp3");
    ASSERT_TRUE(decoded.is_ok()) << decoded.error().message();
    EXPECT_EQ(decoded->channels, 2);
    EXPECT_GT(decoded->samples.size(), 0u);
    EXPECT_LT(decoded->samples.capacity(), 16 * bytes.size() + 2 * decoded->samples.size() + 8192)
        << "reserved from the claimed length";
}
