// The built-in moods' events (breaking waves, thunder) come at no steady
// beat: heard for long, a wave every so many seconds is a metronome.

#include "dsp.h"
#include "sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double RATE = 48000.0;
constexpr double HOP = 0.1; // seconds between two points of the envelope

// The loop as the generator encodes it; none for an unknown name.
moodgen::Stereo synthesise(const std::string& file_name)
{
    for (const moodgen::SoundRecipe& recipe : moodgen::sound_recipes()) {
        if (recipe.file_name == file_name)
            return moodgen::synthesise_loop(recipe, RATE);
    }
    return moodgen::Stereo(0, RATE);
}

// Log level of the band lo..hi Hz every HOP seconds, its mean taken out.
std::vector<double> band_envelope(const moodgen::Stereo& sound, double lo, double hi)
{
    moodgen::Biquad high, low;
    high.highpass(RATE, lo, 0.7);
    low.lowpass(RATE, hi, 0.7);
    const std::size_t hop = std::size_t(HOP * RATE);
    std::vector<double> levels;
    double sum = 0;
    for (std::size_t i = 0; i < sound.frames; ++i) {
        const double v = low.process(high.process(0.5 * (sound.left[i] + sound.right[i])));
        sum += v * v;
        if ((i + 1) % hop == 0) {
            levels.push_back(std::log(std::sqrt(sum / double(hop)) + 1e-9));
            sum = 0;
        }
    }
    double mean = 0;
    for (double l : levels)
        mean += l / double(levels.size());
    for (double& l : levels)
        l -= mean;
    return levels;
}

// The strongest autocorrelation of the looping envelope at lags of 3 to
// 16 s, re its energy: near 1 when the events keep a beat, low when they
// come at random.
double strongest_beat(const std::vector<double>& e, double& at_seconds)
{
    double energy = 0;
    for (double v : e)
        energy += v * v;
    double best = -1;
    for (std::size_t lag = std::size_t(3.0 / HOP); lag <= std::size_t(16.0 / HOP); ++lag) {
        double sum = 0;
        for (std::size_t i = 0; i < e.size(); ++i)
            sum += e[i] * e[(i + lag) % e.size()];
        const double r = sum / (energy + 1e-30);
        if (r > best) {
            best = r;
            at_seconds = double(lag) * HOP;
        }
    }
    return best;
}

TEST(MoodEvents, WavesAndThunderComeAtNoSteadyBeat)
{
    struct Case {
        const char* file;
        double lo, hi; // where the events stand out: the crests' foam, the thunder's rumble
    };
    for (const Case& c : { Case { "ocean.mp3", 1500, 6000 }, Case { "thunderstorm.mp3", 20, 200 } }) {
        SCOPED_TRACE(c.file);
        const moodgen::Stereo sound = synthesise(c.file);
        ASSERT_GT(sound.frames, 0u);
        double at = 0;
        const double beat = strongest_beat(band_envelope(sound, c.lo, c.hi), at);
        EXPECT_LE(beat, 0.4) << "the envelope repeats itself every " << at << " s";
    }
}

} // namespace
