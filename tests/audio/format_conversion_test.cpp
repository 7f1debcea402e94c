#include "media/pack_audio.h"

#include <gtest/gtest.h>

using libs::audio::engine::convert_audio_format;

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
        { "stereo to mono averages, a lone sample passes", { 0.2f, 0.4f, -1.0f, 1.0f, 0.7f }, 2, 1, { 0.3f, 0.0f, 0.7f } },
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
