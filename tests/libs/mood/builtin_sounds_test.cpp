// The generated built-in mood sounds, as the decoder hands them to the
// player: long enough, looping without a seam, all at one loudness and wide.

#include "state/mood_fixture.h"

#include "loudness.h"
#include "media/decoder.h"

#include <gtest/gtest.h>

#include <map>

using namespace test;

namespace {

struct Decoded {
    std::vector<float> samples;
    size_t frames = 0;
};

Decoded decode(const std::string& id)
{
    fs::path const path = fs::path(CW_STAGE_DIR) / "assets" / "sounds" / (id + ".mp3");
    auto decoded = media::decode_audio_file(path);
    EXPECT_TRUE(decoded.is_ok()) << path;
    if (decoded.is_error())
        return {};
    EXPECT_EQ(decoded->channels, 2);
    EXPECT_EQ(decoded->sample_rate, 48000u);
    Decoded result;
    result.frames = decoded->samples.size() / 2;
    result.samples = std::move(decoded->samples);
    return result;
}

double window_rms(const Decoded& sound, size_t channel, size_t first, size_t count)
{
    double sum = 0;
    for (size_t i = 0; i < count; ++i) {
        double const s = sound.samples[((first + i) % sound.frames) * 2 + channel];
        sum += s * s;
    }
    return std::sqrt(sum / double(count));
}

double zero_crossings_per_second(const Decoded& sound)
{
    size_t crossings = 0;
    for (size_t i = 1; i < sound.frames; ++i)
        crossings += (sound.samples[i * 2] >= 0) != (sound.samples[i * 2 - 2] >= 0);
    return double(crossings) / (double(sound.frames) / 48000.0);
}

TEST(BuiltinMoodSounds, EveryLoopIsLongAndSeamless)
{
    std::map<std::string, double> brightness;
    for (const auto& sound : state::builtin_mood_sounds()) {
        SCOPED_TRACE(sound.id);
        Decoded const decoded = decode(sound.id);
        ASSERT_GE(decoded.frames, 30u * 48000u);
        for (size_t channel = 0; channel < 2; ++channel) {
            SCOPED_TRACE(channel);
            // The step from the last sample back to the first is no larger
            // than the steps inside the file...
            double largest = 0;
            for (size_t i = 1; i < decoded.frames; ++i)
                largest = std::max(largest,
                    double(std::fabs(decoded.samples[i * 2 + channel] - decoded.samples[(i - 1) * 2 + channel])));
            double const seam = std::fabs(
                decoded.samples[channel] - decoded.samples[(decoded.frames - 1) * 2 + channel]);
            EXPECT_LE(seam, largest);
            // ...and the sound does not drop out around it (an encoder gap
            // would leave tens of milliseconds of near silence there).
            size_t const window = 960;
            double quietest = 1e9;
            for (size_t first = window; first + window < decoded.frames; first += window)
                quietest = std::min(quietest, window_rms(decoded, channel, first, window));
            EXPECT_GE(window_rms(decoded, channel, decoded.frames - window / 2, window), quietest);
            EXPECT_GE(window_rms(decoded, channel, 0, window / 2), quietest * 0.5);
            EXPECT_GE(window_rms(decoded, channel, decoded.frames - window / 2, window / 2), quietest * 0.5);
        }
        brightness[sound.id] = zero_crossings_per_second(decoded);
    }
    // A rough look at their colour, which would show files mixed up: the
    // crickets chirp high, the river is deeper than the brook, the surf and
    // the fire's roar are low.
    EXPECT_GT(brightness["cricket"], 3000.0);
    EXPECT_LT(brightness["river"], brightness["stream"]);
    EXPECT_LT(brightness["ocean"], brightness["rain"]);
    EXPECT_LT(brightness["fire"], brightness["wind"]);
}

TEST(BuiltinMoodSounds, AllPlayAtOneLoudnessAndSurroundTheListener)
{
    std::map<std::string, double> loudness;
    for (const auto& sound : state::builtin_mood_sounds()) {
        SCOPED_TRACE(sound.id);
        Decoded const d = decode(sound.id);
        ASSERT_GT(d.frames, 48000u);
        loudness[sound.id] = moodgen::integrated_loudness(d.frames,
            [&](size_t i, int c) { return d.samples[i * 2 + size_t(c)]; });
        // Left and right are mostly their own: a near-mono bed sounds as if
        // it came from one point.
        double lr = 0, ll = 0, rr = 0;
        for (size_t i = 0; i < d.frames; ++i) {
            double const l = d.samples[i * 2], r = d.samples[i * 2 + 1];
            lr += l * r;
            ll += l * l;
            rr += r * r;
        }
        EXPECT_LE(lr / std::sqrt(ll * rr), 0.7);
    }
    // Switching moods must not jump in loudness.
    std::vector<double> levels;
    for (const auto& [id, lufs] : loudness)
        levels.push_back(lufs);
    std::sort(levels.begin(), levels.end());
    double const median = levels[levels.size() / 2];
    for (const auto& [id, lufs] : loudness)
        EXPECT_NEAR(lufs, median, 1.5) << id;
}

} // namespace
