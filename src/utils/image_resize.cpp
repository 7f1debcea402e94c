#include "utils/image_resize.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace utils {

namespace {

constexpr double RADIUS = 3.0;

double sinc(double x)
{
    if (x == 0.0)
        return 1.0;
    double a = x * std::numbers::pi;
    return std::sin(a) / a;
}

double lanczos(double x)
{
    return std::abs(x) < RADIUS ? sinc(x) * sinc(x / RADIUS) : 0.0;
}

// One pass along one axis: `count` lines of `from` samples (4 channels,
// `step` apart) become lines of `to` samples.
std::vector<double> resample(const std::vector<double>& in, int from, int to, int lines, bool along_rows, int width)
{
    std::vector<double> out(static_cast<std::size_t>(along_rows ? to * lines : width * to) * 4, 0.0);
    double ratio = static_cast<double>(from) / to;
    double scale = std::max(ratio, 1.0); // widen the filter when shrinking
    double support = RADIUS * scale;
    for (int o = 0; o < to; ++o) {
        double centre = (o + 0.5) * ratio;
        int first = std::max(0, static_cast<int>(std::floor(centre - support)));
        int last = std::min(from - 1, static_cast<int>(std::ceil(centre + support)));
        std::vector<double> weights;
        double total = 0.0;
        for (int i = first; i <= last; ++i) {
            double w = lanczos((i + 0.5 - centre) / scale);
            weights.push_back(w);
            total += w;
        }
        if (total == 0.0)
            total = 1.0;
        for (int line = 0; line < lines; ++line) {
            double sum[4] = {};
            for (int i = first; i <= last; ++i) {
                double w = weights[static_cast<std::size_t>(i - first)] / total;
                std::size_t at = along_rows ? (static_cast<std::size_t>(line) * from + i) * 4
                                            : (static_cast<std::size_t>(i) * width + line) * 4;
                for (int c = 0; c < 4; ++c)
                    sum[c] += in[at + c] * w;
            }
            std::size_t dst = along_rows ? (static_cast<std::size_t>(line) * to + o) * 4
                                         : (static_cast<std::size_t>(o) * width + line) * 4;
            for (int c = 0; c < 4; ++c)
                out[dst + c] = sum[c];
        }
    }
    return out;
}

} // namespace

std::vector<std::uint8_t> lanczos3(const std::vector<std::uint8_t>& rgba, int width, int height, int new_width,
    int new_height)
{
    if (width <= 0 || height <= 0 || new_width <= 0 || new_height <= 0
        || rgba.size() < static_cast<std::size_t>(width) * height * 4)
        return {};
    std::vector<double> pixels(rgba.begin(), rgba.begin() + static_cast<std::ptrdiff_t>(width) * height * 4);
    auto rows = resample(pixels, width, new_width, height, true, width);
    auto both = resample(rows, height, new_height, new_width, false, new_width);
    std::vector<std::uint8_t> out(both.size());
    for (std::size_t i = 0; i < both.size(); ++i)
        out[i] = static_cast<std::uint8_t>(std::clamp(std::round(both[i]), 0.0, 255.0));
    return out;
}

} // namespace utils
