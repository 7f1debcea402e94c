#include "libs/audio/engine/mixer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace libs::audio::engine;
using namespace media;

namespace {

std::vector<float> pull(Mixer& mixer, std::size_t frames)
{
    std::vector<float> out(frames * 2, 123.0f); // garbage the mixer must overwrite
    mixer.render(out.data(), frames);
    return out;
}

// The mixer plays the packs' 16-bit samples.
std::vector<PackSample> pcm(std::vector<float> const& levels)
{
    return to_pack_samples(levels);
}

std::vector<PackSample> level(std::size_t count, float value)
{
    return std::vector<PackSample>(count, to_pack_sample(value));
}

// Half a 16-bit step at full gain.
constexpr float STEP = 0.5f / 32767.0f;

VoiceStart voice(std::vector<PackSample> const& samples, std::uint16_t channels, float gain = 1.0f,
    VoiceGroup group = VoiceGroup::Keyboard)
{
    VoiceStart start;
    start.samples = samples.data();
    start.frames = static_cast<std::uint32_t>(samples.size() / channels);
    start.channels = channels;
    start.gain = gain;
    start.group = group;
    return start;
}

} // namespace

TEST(Mixer, SilenceIsZeros)
{
    Mixer mixer;
    EXPECT_TRUE(mixer.is_silent());
    for (float s : pull(mixer, 128))
        EXPECT_EQ(s, 0.0f);
    auto const ones = level(200, 1.0f);
    VoiceStart start;
    start.samples = ones.data();
    start.frames = 200;
    ASSERT_TRUE(mixer.start(start));
    EXPECT_FALSE(mixer.is_silent()); // queued
    pull(mixer, 128);
    EXPECT_FALSE(mixer.is_silent()); // sounding
    pull(mixer, 128);
    EXPECT_TRUE(mixer.is_silent());
}

TEST(Mixer, PlaysMonoOnBothSidesAndStereoAsIs)
{
    Mixer mixer;
    auto const mono = pcm({ 0.1f, 0.2f, 0.3f });
    auto const stereo = pcm({ 0.5f, -0.5f, 0.25f, -0.25f });
    auto a = mixer.start(voice(mono, 1, 2.0f));
    auto b = mixer.start(voice(stereo, 2, 1.0f, VoiceGroup::Mouse));
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(mixer.finished(*a));
    auto out = pull(mixer, 4);
    std::vector<float> const expected = { 0.2f + 0.5f, 0.2f - 0.5f, 0.4f + 0.25f, 0.4f - 0.25f, 0.6f, 0.6f, 0.0f,
        0.0f };
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(out[i], expected[i], 3 * STEP) << i;
    EXPECT_TRUE(mixer.finished(*a));
    EXPECT_TRUE(mixer.finished(*b));
}

TEST(Mixer, SegmentFadesReachSilenceAtBothEnds)
{
    Mixer mixer;
    auto const ones = level(1000, 1.0f);
    auto start = voice(ones, 1);
    start.fade_in = 96;
    start.fade_out = 240;
    ASSERT_TRUE(mixer.start(start));
    std::vector<float> left;
    for (int block = 0; block < 8; ++block) {
        auto out = pull(mixer, 128);
        for (std::size_t i = 0; i < 128; ++i)
            left.push_back(out[2 * i]);
    }
    EXPECT_FLOAT_EQ(left[0], 0.0f);
    EXPECT_FLOAT_EQ(left[48], 0.5f);
    EXPECT_FLOAT_EQ(left[96], 1.0f);
    EXPECT_FLOAT_EQ(left[500], 1.0f);
    EXPECT_FLOAT_EQ(left[999 - 120], 0.5f);
    EXPECT_FLOAT_EQ(left[999], 0.0f);
    EXPECT_FLOAT_EQ(left[1000], 0.0f);
}

TEST(Mixer, GroupGainRampsOnlyThatGroup)
{
    Mixer mixer;
    auto const ones = level(1000, 1.0f);
    ASSERT_TRUE(mixer.start(voice(ones, 1, 1.0f, VoiceGroup::Keyboard)));
    auto const mouse_samples = level(2000, 0.0f);
    ASSERT_TRUE(mixer.start(voice(mouse_samples, 2, 1.0f, VoiceGroup::Mouse)));
    pull(mixer, 10);
    ASSERT_TRUE(mixer.set_group_gain(VoiceGroup::Keyboard, 3.0f, 100));
    auto out = pull(mixer, 200);
    EXPECT_NEAR(out[0], 1.0f, 0.03f);
    EXPECT_NEAR(out[2 * 50], 2.0f, 0.03f);
    EXPECT_FLOAT_EQ(out[2 * 150], 3.0f); // above 1.0 amplifies
    ASSERT_TRUE(mixer.set_group_gain(VoiceGroup::Mouse, 0.0f, 0));
    out = pull(mixer, 10);
    EXPECT_FLOAT_EQ(out[0], 3.0f);
}

TEST(Mixer, FadeOutAndStopFreeTheirVoices)
{
    Mixer mixer;
    auto const ones = level(48000, 1.0f);
    auto faded = mixer.start(voice(ones, 1));
    auto stopped = mixer.start(voice(ones, 1, 1.0f, VoiceGroup::Mouse));
    auto kept = mixer.start(voice(ones, 1, 0.5f, VoiceGroup::Mouse));
    ASSERT_TRUE(faded && stopped && kept);
    pull(mixer, 10);
    ASSERT_TRUE(mixer.fade_out(*faded, 480));
    auto out = pull(mixer, 480);
    EXPECT_NEAR(out[0], 1.0f + 1.0f + 0.5f, 0.01f);
    EXPECT_NEAR(out[2 * 240], 0.5f + 1.0f + 0.5f, 0.01f);
    EXPECT_TRUE(mixer.finished(*faded));
    ASSERT_TRUE(mixer.stop_group(VoiceGroup::Mouse));
    out = pull(mixer, 4);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_TRUE(mixer.finished(*stopped));
    EXPECT_TRUE(mixer.finished(*kept));
}

TEST(Mixer, PoolHasAFixedNumberOfSlots)
{
    Mixer mixer;
    auto const ones = level(100, 1.0f);
    std::vector<VoiceId> ids;
    for (std::size_t i = 0; i < Mixer::SLOTS; ++i) {
        auto id = mixer.start(voice(ones, 1, 0.01f));
        ASSERT_TRUE(id);
        ids.push_back(*id);
    }
    EXPECT_FALSE(mixer.start(voice(ones, 1)));
    pull(mixer, 128); // every voice ends
    for (auto id : ids)
        EXPECT_TRUE(mixer.finished(id));
    auto again = mixer.start(voice(ones, 1));
    ASSERT_TRUE(again);
    EXPECT_FALSE(mixer.finished(*again));
    EXPECT_TRUE(mixer.finished(ids[again->slot])); // the old generation stays finished
}
