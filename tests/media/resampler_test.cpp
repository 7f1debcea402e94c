#include "media/resampler.h"

#include "media/wav_fixture.h"
#include "utils/log_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using media::resample;

TEST(Resampler, LengthFollowsTheRateRatio)
{
    struct Case {
        char const* name;
        std::size_t samples;
        std::uint16_t channels;
        std::uint32_t from, to;
        std::size_t expected_samples;
    };
    std::vector<Case> const cases = {
        { "one second up", 44100, 1, 44100, 48000, 48000 },
        { "one frame", 1, 1, 44100, 48000, 1 },
        { "odd stereo drops the lone sample", 201, 2, 44100, 48000, 2 * 109 },
        { "down", 48000, 1, 48000, 44100, 44100 },
        { "no common small ratio", 10007, 1, 44101, 48000, 10892 },
        { "channel count 0 is mono", 100, 0, 22050, 44100, 200 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> input(c.samples, 0.25f);
        EXPECT_EQ(resample(input, c.channels, c.from, c.to).size(), c.expected_samples);
    }
}

TEST(Resampler, EqualRatesAndBadRatesGiveTheInputBack)
{
    std::vector<float> const input = { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f };
    EXPECT_EQ(resample(input, 2, 44100, 44100), input);
    EXPECT_TRUE(resample({}, 2, 44100, 48000).empty());

    EXPECT_EQ(resample(input, 2, 44100, 0), input);
    auto lines = utils::lines_from(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("❌ Failed to create resampler: "), std::string::npos) << lines[0];
}

// The output is aligned with the input: no filter delay at the start, and
// the last frames of the input are still there at the end.
TEST(Resampler, KeepsTimingAndTone)
{
    struct Case {
        std::uint32_t from, to;
    };
    for (auto const [from, to] :
        std::vector<Case> { { 44100, 48000 }, { 48000, 44100 }, { 22050, 48000 }, { 44101, 48000 } }) {
        SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
        auto const input = test::sine(1000, from, from / 2, 2);
        auto const out = resample(input, 2, from, to);
        std::size_t const frames = out.size() / 2;
        double worst = 0;
        for (std::size_t j = 200; j + 200 < frames; ++j) {
            double const expected = 0.5 * std::sin(2 * M_PI * 1000.0 * j / to);
            worst = std::max({ worst, std::abs(out[2 * j] - expected), std::abs(out[2 * j + 1] - expected) });
        }
        EXPECT_LT(worst, 2e-3);
    }

    // An impulse lands where its time says, not a filter length later.
    std::vector<float> impulse(4410, 0.0f);
    impulse[1000] = 1.0f;
    auto const moved = resample(impulse, 1, 44100, 48000);
    auto const peak = std::max_element(moved.begin(), moved.end()) - moved.begin();
    EXPECT_EQ(peak, std::lround(1000 * 48000.0 / 44100));

    // A click on the very last frame is not lost.
    std::vector<float> tail(4410, 0.0f);
    tail.back() = 1.0f;
    auto const kept = resample(tail, 1, 44100, 48000);
    float const end_peak = *std::max_element(kept.end() - 4, kept.end());
    EXPECT_GT(end_peak, 0.5f);
}
