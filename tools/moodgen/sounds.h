#pragma once
// The ten built-in mood sounds, each synthesised from noise, filters and
// short synthetic events. A sound fills a stereo buffer of the given length;
// the caller turns it into a seamless loop and encodes it.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace moodgen {

struct Stereo {
    Stereo(size_t frame_count, double sample_rate)
        : left(frame_count, 0.0f)
        , right(frame_count, 0.0f)
        , frames(frame_count)
        , rate(sample_rate)
    {
    }

    // Adds a mono value at a pan position (-1 left .. 1 right, equal power).
    void add_panned(size_t frame, double value, double pan)
    {
        if (frame >= frames)
            return;
        double const angle = (pan + 1.0) * 0.25 * 3.14159265358979323846;
        left[frame] += float(value * std::cos(angle));
        right[frame] += float(value * std::sin(angle));
    }
    void add(size_t frame, double value_left, double value_right)
    {
        if (frame >= frames)
            return;
        left[frame] += float(value_left);
        right[frame] += float(value_right);
    }

    std::vector<float> left;
    std::vector<float> right;
    size_t frames;
    double rate;
};

struct SoundRecipe {
    std::string file_name; // "rain.mp3"
    uint64_t seed;
    void (*synthesise)(Stereo& out, uint64_t seed);
};

// In catalogue order.
std::vector<SoundRecipe> const& sound_recipes();

// A sound is made LOOP_SECONDS + FADE_SECONDS long and its extra tail is
// cross-faded into its head: the loop's last sample then runs straight on
// into its first, so playback that wraps around has no seam.
inline constexpr double LOOP_SECONDS = 32.0;
inline constexpr double FADE_SECONDS = 3.0;

// The recipe's sound as the seamless loop of LOOP_SECONDS at `rate`.
Stereo synthesise_loop(SoundRecipe const& recipe, double rate);

} // namespace moodgen
