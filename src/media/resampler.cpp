#include "media/resampler.h"

#include "utils/log.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <numeric>
#include <thread>

namespace media {

namespace {

constexpr int TAPS = 256;
constexpr int HALF = TAPS / 2;
constexpr int OVERSAMPLING = 256;
constexpr double CUTOFF = 0.95;
// Rational ratios with at most this many phases get one exact kernel per
// phase (one dot product per output frame instead of two).
constexpr std::uint64_t MAX_PHASE_KERNELS = 1024;
// Outputs above this many frames are computed by up to MAX_WORKERS threads.
constexpr std::size_t PARALLEL_FRAMES = 65536;
constexpr std::size_t MAX_WORKERS = 4;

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

// Independent partial sums so the compiler can use vector lanes (and keep
// several multiply-adds in flight) without reordering a single sum.
__attribute__((target_clones("arch=haswell", "default"))) float dot(float const* x, float const* h)
{
    constexpr int LANES = 16;
    float acc[LANES] = {};
    for (int k = 0; k < TAPS; k += LANES)
        for (int l = 0; l < LANES; ++l)
            acc[l] += x[k + l] * h[k + l];
    float sum = 0.0f;
    for (float v : acc)
        sum += v;
    return sum;
}

} // namespace

std::vector<float> resample(std::span<const float> samples, std::uint16_t channel_count, std::uint32_t source_rate,
    std::uint32_t target_rate)
{
    if (samples.empty())
        return {};
    if (source_rate == target_rate)
        return { samples.begin(), samples.end() };
    if (source_rate == 0 || target_rate == 0) {
        utils::warn("❌ Failed to create resampler: invalid resample ratio {} / {}", target_rate, source_rate);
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
    std::size_t const stride = frames + 2 * HALF + 1;
    std::vector<float> padded(stride * channels, 0.0f);
    for (std::size_t i = 0; i < frames; ++i)
        for (std::size_t c = 0; c < channels; ++c)
            padded[c * stride + HALF + i] = samples[i * channels + c];

    std::vector<float> out(out_frames * channels);
    auto convert = [&](std::size_t begin, std::size_t end) {
        for (std::size_t c = 0; c < channels; ++c) {
            float const* input = padded.data() + c * stride;
            for (std::size_t j = begin; j < end; ++j) {
                float value;
                if (rational) {
                    std::uint64_t const t = j * Q;
                    value = dot(input + t / P + 1, kernels.data() + (t % P) * TAPS);
                } else {
                    double const t = static_cast<double>(j) / ratio;
                    auto const n = static_cast<std::size_t>(t);
                    double const position = (t - static_cast<double>(n)) * OVERSAMPLING;
                    int const row = std::min(static_cast<int>(position), OVERSAMPLING - 1);
                    float const a = static_cast<float>(position - row);
                    float const* base = table.data() + static_cast<std::size_t>(row) * TAPS;
                    value = (1.0f - a) * dot(input + n + 1, base) + a * dot(input + n + 1, base + TAPS);
                }
                out[j * channels + c] = value;
            }
        }
    };

    // Long buffers are split across a few threads: a pack load waits for this.
    std::size_t const workers = out_frames < PARALLEL_FRAMES
        ? 1
        : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, MAX_WORKERS);
    std::vector<std::thread> threads;
    std::size_t const share = (out_frames + workers - 1) / workers;
    for (std::size_t w = 1; w < workers; ++w)
        threads.emplace_back(convert, std::min(out_frames, w * share), std::min(out_frames, (w + 1) * share));
    convert(0, std::min(out_frames, share));
    for (auto& thread : threads)
        thread.join();
    return out;
}

} // namespace media
