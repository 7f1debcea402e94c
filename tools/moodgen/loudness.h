#pragma once
// Integrated loudness after EBU R128 (ITU-R BS.1770) of a 48 kHz stereo
// sound: K-weighted mean square over 400 ms blocks every 100 ms, gated at
// -70 LUFS and then 10 LU below the mean of what passed.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace moodgen {

// `sample(i, c)` is frame i of channel c (0 left, 1 right).
template<typename Sample>
double integrated_loudness(size_t frames, Sample const& sample)
{
    // The K-weighting filters (a high shelf, then a high pass) for 48 kHz.
    struct Section {
        double b0, b1, b2, a1, a2;
        double z1 = 0, z2 = 0;
        double run(double x)
        {
            double const y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };
    size_t const block = 19200;
    size_t const step = 4800;
    if (frames < block)
        return -70.0;
    std::vector<double> power(frames, 0.0);
    for (int c = 0; c < 2; ++c) {
        Section shelf { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 };
        Section high { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 };
        for (size_t i = 0; i < frames; ++i) {
            double const y = high.run(shelf.run(double(sample(i, c))));
            power[i] += y * y;
        }
    }
    std::vector<double> blocks;
    double sum = 0.0;
    for (size_t i = 0; i < block; ++i)
        sum += power[i];
    for (size_t start = 0; start + block <= frames; start += step) {
        blocks.push_back(sum / double(block));
        for (size_t i = start; i < start + step && i + block < frames; ++i)
            sum += power[i + block] - power[i];
    }
    auto loudness = [](double mean_square) { return -0.691 + 10.0 * std::log10(std::max(mean_square, 1e-20)); };
    auto gated_mean = [&](double threshold) {
        double total = 0.0;
        size_t count = 0;
        for (double z : blocks) {
            if (loudness(z) > threshold) {
                total += z;
                ++count;
            }
        }
        return count ? total / double(count) : 0.0;
    };
    double const relative = loudness(gated_mean(-70.0)) - 10.0;
    return loudness(gated_mean(std::max(relative, -70.0)));
}

} // namespace moodgen
