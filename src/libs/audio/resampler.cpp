#include "libs/audio/resampler.h"

#include "utils/log.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <numeric>

namespace libs::audio::resampler {

namespace {

constexpr int TAPS = 256;
constexpr int HALF = TAPS / 2;
constexpr int OVERSAMPLING = 256;
constexpr double CUTOFF = 0.95;
// Rational ratios with at most this many phases get one exact kernel per
// phase (one dot product per output frame instead of two).
constexpr std::uint64_t MAX_PHASE_KERNELS = 1024;

double squared_blackman_harris(double position) // position in [0, 1]
{
    if (position < 0.0 || position > 1.0)
        return 0.0;
    constexpr double a0 = 0.35875, a1 = 0.48829, a2 = 0.14128, a3 = 0.01168;
    double const x = 2.0 * M_PI * position;
    double const w = a0 - a1 * std::cos(x) + a2 * std::cos(2 * x) - a3 * std::cos(3 * x);
    return w * w;
}

// The oversampled sinc table: row p (0..OVERSAMPLING) holds the taps for a
// fractional position p / OVERSAMPLING; tap k weighs input frame n - (HALF-1) + k
// for an output that lies between frames n and n + 1.
std::vector<float> build_table(double cutoff)
{
    std::vector<float> table(static_cast<std::size_t>(OVERSAMPLING + 1) * TAPS);
    for (int p = 0; p <= OVERSAMPLING; ++p) {
        double const frac = static_cast<double>(p) / OVERSAMPLING;
        for (int k = 0; k < TAPS; ++k) {
            double const distance = frac + (HALF - 1) - k;
            double const x = cutoff * distance;
            double const sinc = std::abs(x) < 1e-12 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
            double const window = squared_blackman_harris((distance + HALF) / TAPS);
            table[static_cast<std::size_t>(p) * TAPS + k] = static_cast<float>(cutoff * sinc * window);
        }
    }
    return table;
}

// One kernel for a fractional position, read from the table with linear
// interpolation between its rows, normalised to unity gain at DC.
void kernel_at(std::vector<float> const& table, double frac, float* out)
{
    double const position = frac * OVERSAMPLING;
    int const row = std::min(static_cast<int>(position), OVERSAMPLING - 1);
    double const a = position - row;
    float const* lo = table.data() + static_cast<std::size_t>(row) * TAPS;
    float const* hi = lo + TAPS;
    double sum = 0.0;
    for (int k = 0; k < TAPS; ++k) {
        double const value = (1.0 - a) * lo[k] + a * hi[k];
        out[k] = static_cast<float>(value);
        sum += value;
    }
    if (sum != 0.0)
        for (int k = 0; k < TAPS; ++k)
            out[k] = static_cast<float>(out[k] / sum);
}

// Sixteen independent partial sums so the compiler can use vector lanes
// without reordering a single sum.
__attribute__((target_clones("arch=haswell", "default"))) float dot(float const* x, float const* h)
{
    float acc[16] = {};
    for (int k = 0; k < TAPS; k += 16)
        for (int l = 0; l < 16; ++l)
            acc[l] += x[k + l] * h[k + l];
    float sum = 0.0f;
    for (float v : acc)
        sum += v;
    return sum;
}

} // namespace

std::vector<float> resample(std::span<const float> samples, std::uint16_t channel_count,
    std::uint32_t source_rate, std::uint32_t target_rate)
{
    if (samples.empty())
        return {};
    if (source_rate == target_rate)
        return { samples.begin(), samples.end() };
    if (source_rate == 0 || target_rate == 0) {
        utils::log::warn("❌ Failed to create resampler: invalid resample ratio {} / {}", target_rate, source_rate);
        return { samples.begin(), samples.end() };
    }

    std::size_t const channels = channel_count == 0 ? 1 : channel_count;
    std::size_t const frames = samples.size() / channels;
    auto const out_frames = static_cast<std::size_t>(
        std::llround(static_cast<double>(target_rate) * static_cast<double>(frames) / source_rate));
    double const ratio = static_cast<double>(target_rate) / source_rate;
    auto const table = build_table(CUTOFF * std::min(1.0, ratio));

    // Per phase kernels when the ratio is a small fraction P/Q.
    std::uint64_t const g = std::gcd(source_rate, target_rate);
    std::uint64_t const P = target_rate / g; // phases
    std::uint64_t const Q = source_rate / g; // input frames per P outputs
    bool const rational = P <= MAX_PHASE_KERNELS;
    std::vector<float> kernels;
    if (rational) {
        kernels.resize(P * TAPS);
        for (std::uint64_t r = 0; r < P; ++r)
            kernel_at(table, static_cast<double>(r) / P, kernels.data() + r * TAPS);
    }
    // Each channel is laid out contiguously with HALF zeros on both sides, so
    // every output reads TAPS consecutive floats.
    std::vector<float> padded(frames + 2 * HALF + 1, 0.0f);
    std::vector<float> out(out_frames * channels);
    for (std::size_t c = 0; c < channels; ++c) {
        for (std::size_t i = 0; i < frames; ++i)
            padded[HALF + i] = samples[i * channels + c];
        for (std::size_t j = 0; j < out_frames; ++j) {
            std::size_t n;
            float value;
            if (rational) {
                std::uint64_t const t = j * Q;
                n = t / P;
                value = dot(padded.data() + n + 1, kernels.data() + (t % P) * TAPS);
            } else {
                double const t = static_cast<double>(j) / ratio;
                n = static_cast<std::size_t>(t);
                double const position = (t - static_cast<double>(n)) * OVERSAMPLING;
                int const row = std::min(static_cast<int>(position), OVERSAMPLING - 1);
                float const a = static_cast<float>(position - row);
                float const* base = table.data() + static_cast<std::size_t>(row) * TAPS;
                float const s0 = dot(padded.data() + n + 1, base);
                float const s1 = dot(padded.data() + n + 1, base + TAPS);
                value = (1.0f - a) * s0 + a * s1;
            }
            out[j * channels + c] = value;
        }
    }
    return out;
}

} // namespace libs::audio::resampler
