#include "media/pack_audio.h"

#include "media/decoder.h"
#include "support/temp_dir.h"
#include "support/wav.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

using namespace media;

TEST(FormatConversion, ChannelRules)
{
    struct Case {
        char const* name;
        std::vector<float> input;
        std::uint16_t from, to;
        std::vector<float> expected;
    };
    std::vector<Case> const cases = {
        { "same format is a copy", { 0.1f, 0.2f, 0.3f }, 2, 2, { 0.1f, 0.2f, 0.3f } },
        { "mono to stereo repeats", { 0.1f, -0.2f }, 1, 2, { 0.1f, 0.1f, -0.2f, -0.2f } },
        { "0 channels count as mono", { 0.5f }, 0, 2, { 0.5f, 0.5f } },
        { "stereo to mono averages, a lone sample passes", { 0.2f, 0.4f, -1.0f, 1.0f, 0.7f }, 2, 1,
            { 0.3f, 0.0f, 0.7f } },
        { "three to one: groups of three", { 0.3f, 0.6f, 0.9f, 0.0f, 0.0f, 0.3f, 0.5f }, 3, 1, { 0.6f, 0.1f, 0.5f } },
        { "one to three spreads", { 0.2f, 0.4f }, 1, 3, { 0.2f, 0.2f, 0.2f, 0.4f, 0.4f, 0.4f } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const out = convert_audio_format(c.input, c.from, 44100, c.to, 44100);
        ASSERT_EQ(out.size(), c.expected.size());
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_FLOAT_EQ(out[i], c.expected[i]) << i;
    }
}

TEST(FormatConversion, RateStepRunsAfterTheChannelStep)
{
    std::vector<float> const mono(22050, 0.5f);
    auto const out = convert_audio_format(mono, 1, 22050, 2, 44100);
    ASSERT_EQ(out.size(), 2u * 44100);
    EXPECT_NEAR(out[44100], 0.5f, 1e-3); // a DC level stays put
    EXPECT_NEAR(out[44101], 0.5f, 1e-3);
}

TEST(PackSamples, FloatsBecomeSixteenBitSteps)
{
    float const step = 1.0f / 32767.0f;
    struct Case {
        char const* name;
        float value;
        PackSample expected;
    };
    std::vector<Case> const cases = {
        { "silence", 0.0f, 0 },
        { "negative zero", -0.0f, 0 },
        { "below half a step", 0.49f * step, 0 },
        { "below half a step, negative", -0.49f * step, 0 },
        { "just over half a step", 0.51f * step, 1 },
        { "rounds down", 1.4f * step, 1 },
        { "rounds up", 1.6f * step, 2 },
        { "rounds down, negative", -1.4f * step, -1 },
        { "rounds up, negative", -1.6f * step, -2 },
        { "a mid value", 0.25f, 8192 },
        { "full scale", 1.0f, 32767 },
        { "negative full scale", -1.0f, -32767 },
        { "the lowest 16-bit sample as decoded", -32768.0f / 32767.0f, -32768 },
        { "over full scale clips", 1.5f, 32767 },
        { "under negative full scale clips", -1.5f, -32768 },
        { "just over full scale clips", 1.0f + step, 32767 },
        { "far over clips", 3e38f, 32767 },
        { "infinity clips", std::numeric_limits<float>::infinity(), 32767 },
        { "minus infinity clips", -std::numeric_limits<float>::infinity(), -32768 },
        { "not a number is silence", std::numeric_limits<float>::quiet_NaN(), 0 },
        { "a denormal is silence", std::numeric_limits<float>::denorm_min(), 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(to_pack_sample(c.value), c.expected);
    }
    EXPECT_EQ(from_pack_sample(0), 0.0f);
    EXPECT_EQ(from_pack_sample(32767), 1.0f);
    EXPECT_EQ(from_pack_sample(-32767), -1.0f);
    EXPECT_FLOAT_EQ(from_pack_sample(-32768), -1.0000305f);
}

// A pack made of 16-bit samples (the built-in ones are) loses nothing: every
// value read through the WAV reader comes back as that integer, and the
// mixer's float is the very float the reader gave.
TEST(PackSamples, SixteenBitFilesComeBackExactly)
{
    std::vector<std::int16_t> every;
    for (int s = -32768; s <= 32767; ++s)
        every.push_back(static_cast<std::int16_t>(s));
    test::TempDir dir;
    test::write_wav_pcm16(dir / "every.wav", every, 1, 48000);
    auto decoded = decode_audio_file((dir / "every.wav").string());
    ASSERT_TRUE(decoded.is_ok()) << decoded.error().message();
    auto const audio = make_pack_audio(decoded->samples, decoded->channels, decoded->sample_rate);
    ASSERT_EQ(audio.sample_count(), every.size());
    EXPECT_EQ(audio.channels, 1);
    EXPECT_EQ(audio.sample_rate, 48000u);
    EXPECT_EQ(*audio.samples, every);
    auto const back = from_pack_samples(*audio.samples);
    for (std::size_t i = 0; i < every.size(); ++i)
        ASSERT_EQ(std::bit_cast<std::uint32_t>(back[i]), std::bit_cast<std::uint32_t>(decoded->samples[i])) << every[i];
}

// Finer sources are held to the nearest step, never farther off.
TEST(PackSamples, FinerSamplesStayWithinHalfAStep)
{
    std::vector<float> samples;
    for (int i = 0; i < 20000; ++i)
        samples.push_back(static_cast<float>(0.999 * std::sin(i * 0.0123)));
    auto const back = from_pack_samples(to_pack_samples(samples));
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_LE(std::fabs(back[i] - samples[i]), 0.5f / 32767.0f * 1.0001f) << i;
}
