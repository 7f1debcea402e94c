#include "synth.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace tools::packgen {

namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;

// Direct-form biquad, RBJ band-pass with constant peak gain.
struct BandPass {
    double b0, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    BandPass(double centre, double q)
    {
        const double w = TWO_PI * centre / SAMPLE_RATE;
        const double alpha = std::sin(w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2.0 * std::cos(w) / a0;
        a2 = (1.0 - alpha) / a0;
    }

    double run(double x)
    {
        const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// RBJ low and high pass, for the colour of noise.
struct Filter {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    static Filter pass(double freq, bool high)
    {
        const double w = TWO_PI * std::min(freq, 0.45 * SAMPLE_RATE) / SAMPLE_RATE;
        const double alpha = std::sin(w) / (2.0 * 0.7071);
        const double c = std::cos(w);
        const double a0 = 1.0 + alpha;
        Filter f;
        f.b0 = (high ? (1 + c) / 2 : (1 - c) / 2) / a0;
        f.b1 = (high ? -(1 + c) : 1 - c) / a0;
        f.b2 = f.b0;
        f.a1 = -2.0 * c / a0;
        f.a2 = (1.0 - alpha) / a0;
        return f;
    }

    // New coefficients, the state kept: for a filter that moves.
    void take(const Filter& other)
    {
        b0 = other.b0;
        b1 = other.b1;
        b2 = other.b2;
        a1 = other.a1;
        a2 = other.a2;
    }

    double run(double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

} // namespace

void fft(std::vector<std::complex<double>>& a)
{
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -TWO_PI / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1.0;
            for (std::size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

std::uint64_t Rng::next()
{
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Rng::uniform()
{
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

double Rng::gauss()
{
    // Box-Muller; uniform() never returns 1, so 1 - u is never 0.
    const double u = 1.0 - uniform();
    const double v = uniform();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(TWO_PI * v);
}

std::uint64_t seed_for(std::string_view name, std::uint64_t seed)
{
    std::uint64_t h = 0xCBF29CE484222325ull ^ seed;
    for (unsigned char c : name) {
        h ^= c;
        h *= 0x100000001B3ull;
    }
    return h;
}

void band_modes(std::vector<Mode>& modes, const Band& band, Rng& rng, double pitch, double tilt, double reach)
{
    if (band.count <= 0 || band.gain == 0)
        return;
    const double share = band.gain / std::sqrt(static_cast<double>(band.count));
    for (int k = 0; k < band.count; ++k) {
        const double freq = band.lo * std::pow(band.hi / band.lo, rng.uniform()) * pitch;
        const double decay = band.decay * rng.range(0.6, 1.4) * std::pow(band.lo * pitch / freq, 0.3);
        // Amplitudes of one order and random signs: the body is struck
        // nowhere near a node of most of its modes.
        const double amplitude = rng.range(0.6, 1.4);
        const double sign = rng.uniform() < 0.5 ? -1.0 : 1.0;
        // A pivot at 2 kHz: what the tilt takes from above it, it gives in
        // part below (half as much per octave).
        const double octaves = std::log2(freq / 2000.0);
        const double slope = std::pow(tilt, octaves > 0 ? octaves : 0.5 * octaves);
        const double above = std::pow(freq / reach, 4.0);
        modes.push_back({ freq, decay, sign * share * amplitude * slope / std::sqrt(1.0 + above * above) });
    }
}

void add_tick(Buffer& out, Rng& rng, double at, double decay, double lo, double hi, double level)
{
    Filter high = Filter::pass(lo, true);
    Filter low1, low2;
    const auto begin = static_cast<std::ptrdiff_t>(std::lround(at * SAMPLE_RATE));
    const auto count = static_cast<std::ptrdiff_t>(decay * 7.0 * SAMPLE_RATE) + 1;
    const double fall = std::exp(-1.0 / (decay * SAMPLE_RATE));
    // The upper edge, from `hi` down to just above `lo`: it falls an octave
    // every 1.5 `decay`, moved every 16 samples.
    const double floor = std::min(hi, lo * 1.5);
    const double slide = std::exp(-std::numbers::ln2 * 16.0 / (1.5 * decay * SAMPLE_RATE));
    double edge = hi;
    double env = 1.0;
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        if (i % 16 == 0) {
            const Filter next = Filter::pass(std::max(edge, floor), false);
            low1.take(next);
            low2.take(next);
            edge *= slide;
        }
        // Uniform noise of unit variance: as bright as Gaussian noise, but
        // its peaks stay within 1.7 times its RMS.
        const double v = low2.run(low1.run(high.run(rng.range(-1.7320508, 1.7320508)))) * env * level;
        env *= fall;
        const std::ptrdiff_t n = begin + i;
        if (n >= 0 && static_cast<std::size_t>(n) < out.size())
            out[n] += static_cast<float>(v);
    }
}

void add_room(Buffer& out, Rng& rng, double at, double level, double db_per_ms, double lo, double hi)
{
    const auto begin = static_cast<std::size_t>(std::max(0.0, at) * SAMPLE_RATE);
    if (begin >= out.size())
        return;
    const std::size_t n = out.size() - begin;
    // Three noises of unit RMS: the lower and upper half of the body, split
    // at the geometric middle of lo..hi, and the air above hi.
    const double middle = std::sqrt(lo * hi);
    struct Part {
        Filter hp1, hp2, lp1, lp2;
        double gain;    // RMS, relative to `level`
        double db_rate; // fall, relative to db_per_ms
        std::vector<double> noise;
        double sum = 0;
    };
    Part parts[] = {
        { Filter::pass(lo, true), Filter::pass(lo, true), Filter::pass(middle, false), Filter::pass(middle, false),
            0.75, 1.0, {} },
        { Filter::pass(middle, true), Filter::pass(middle, true), Filter::pass(hi, false), Filter::pass(hi, false), 0.7,
            1.3, {} },
        { Filter::pass(hi, true), Filter {}, Filter::pass(hi * 2.2, false), Filter::pass(hi * 2.2, false), 0.35, 3.0,
            {} },
    };
    for (Part& p : parts) {
        p.noise.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            p.noise[i] = p.lp2.run(p.lp1.run(p.hp2.run(p.hp1.run(rng.gauss()))));
            p.sum += p.noise[i] * p.noise[i];
        }
    }
    const double swell = 0.004 * SAMPLE_RATE;
    for (Part& p : parts) {
        const double norm = p.sum > 0 ? std::sqrt(static_cast<double>(n) / p.sum) : 0;
        const double step = std::pow(10.0, -db_per_ms * p.db_rate * 1000.0 / SAMPLE_RATE / 20.0);
        double fall = 1.0;
        for (std::size_t i = 0; i < n; ++i, fall *= step) {
            const double t = static_cast<double>(i);
            const double rise = t < swell ? 0.5 - 0.5 * std::cos(std::numbers::pi * t / swell) : 1.0;
            out[begin + i] += static_cast<float>(level * p.gain * rise * fall * norm * p.noise[i]);
        }
    }
}

namespace {

// RBJ shelves (slope 1) and peak.
Filter shelf(double freq, double db, bool high)
{
    const double a = std::pow(10.0, db / 40.0);
    const double w = TWO_PI * freq / SAMPLE_RATE;
    const double c = std::cos(w);
    const double alpha = std::sin(w) / 2.0 * std::sqrt(2.0);
    const double root = 2.0 * std::sqrt(a) * alpha;
    const double sign = high ? -1.0 : 1.0;
    double b0 = a * ((a + 1) - sign * (a - 1) * c + root);
    double b1 = 2 * sign * a * ((a - 1) - sign * (a + 1) * c);
    double b2 = a * ((a + 1) - sign * (a - 1) * c - root);
    double a0 = (a + 1) + sign * (a - 1) * c + root;
    double a1 = -2 * sign * ((a - 1) + sign * (a + 1) * c);
    double a2 = (a + 1) + sign * (a - 1) * c - root;
    Filter f;
    f.b0 = b0 / a0;
    f.b1 = b1 / a0;
    f.b2 = b2 / a0;
    f.a1 = a1 / a0;
    f.a2 = a2 / a0;
    return f;
}

Filter peaking(double freq, double db, double q)
{
    const double a = std::pow(10.0, db / 40.0);
    const double w = TWO_PI * freq / SAMPLE_RATE;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    const double a0 = 1 + alpha / a;
    Filter f;
    f.b0 = (1 + alpha * a) / a0;
    f.b1 = -2 * c / a0;
    f.b2 = (1 - alpha * a) / a0;
    f.a1 = -2 * c / a0;
    f.a2 = (1 - alpha / a) / a0;
    return f;
}

} // namespace

void equalise(Buffer& signal, const Voicing& voicing)
{
    Filter low = shelf(400, voicing.low_db, false);
    Filter mid = peaking(voicing.mid_hz, voicing.mid_db, 0.8);
    Filter high = shelf(6000, voicing.high_db, true);
    for (float& s : signal)
        s = static_cast<float>(high.run(mid.run(low.run(s))));
}

double loudest_rms(std::span<const float> signal)
{
    const std::size_t window = samples_for(0.002);
    if (signal.size() <= window)
        return rms(signal);
    double sum = 0;
    for (std::size_t i = 0; i < window; ++i)
        sum += static_cast<double>(signal[i]) * signal[i];
    double best = sum;
    for (std::size_t i = window; i < signal.size(); ++i) {
        sum += static_cast<double>(signal[i]) * signal[i]
            - static_cast<double>(signal[i - window]) * signal[i - window];
        best = std::max(best, sum);
    }
    return std::sqrt(std::max(best, 0.0) / static_cast<double>(window));
}

void add_pulse(Buffer& force, double at, double width, double area)
{
    const double first = (at - width / 2) * SAMPLE_RATE;
    const double last = (at + width / 2) * SAMPLE_RATE;
    const auto begin = static_cast<std::ptrdiff_t>(std::ceil(first));
    const auto end = static_cast<std::ptrdiff_t>(std::floor(last));
    // Sample the continuous pulse, then scale the samples to the wanted area
    // so that a narrow pulse is not lost between two samples.
    std::vector<double> shape;
    double sum = 0;
    for (std::ptrdiff_t n = begin; n <= end; ++n) {
        const double phase = (static_cast<double>(n) - first) / (last - first);
        const double v = 0.5 - 0.5 * std::cos(TWO_PI * phase);
        shape.push_back(v);
        sum += v;
    }
    if (sum <= 0) {
        const auto n = static_cast<std::ptrdiff_t>(std::lround(at * SAMPLE_RATE));
        if (n >= 0 && static_cast<std::size_t>(n) < force.size())
            force[n] += static_cast<float>(area);
        return;
    }
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const std::ptrdiff_t n = begin + static_cast<std::ptrdiff_t>(i);
        if (n >= 0 && static_cast<std::size_t>(n) < force.size())
            force[n] += static_cast<float>(area * shape[i] / sum);
    }
}

void add_noise(Buffer& out, Rng& rng, double at, double length, double attack, double lo, double hi, double level)
{
    const double centre = std::sqrt(lo * hi);
    const double q = centre / std::max(hi - lo, 1.0);
    BandPass filter(std::min(centre, 0.45 * SAMPLE_RATE), std::max(q, 0.3));
    BandPass second(std::min(centre, 0.45 * SAMPLE_RATE), std::max(q, 0.3));
    const auto begin = static_cast<std::ptrdiff_t>(at * SAMPLE_RATE);
    const auto count = static_cast<std::ptrdiff_t>(length * SAMPLE_RATE);
    const double rise = std::max(attack, 1e-4);
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        double env;
        if (t < rise)
            env = t / rise;
        else
            env = std::exp(-4.0 * (t - rise) / std::max(length - rise, 1e-4));
        const double v = second.run(filter.run(rng.gauss())) * env * level;
        const std::ptrdiff_t n = begin + i;
        if (n >= 0 && static_cast<std::size_t>(n) < out.size())
            out[n] += static_cast<float>(v);
    }
}

void add_modes(Buffer& out, const Buffer& force, std::span<const Mode> modes)
{
    // Find where the force starts and ends: the modes ring on after its end
    // only until they have died away.
    std::size_t first = force.size();
    std::size_t last = 0;
    for (std::size_t n = 0; n < force.size(); ++n) {
        if (force[n] != 0.0f) {
            first = std::min(first, n);
            last = n;
        }
    }
    if (first >= force.size())
        return;
    const std::size_t length = std::min(out.size(), force.size());
    for (const Mode& mode : modes) {
        if (mode.freq <= 0 || mode.freq >= 0.45 * SAMPLE_RATE || mode.gain == 0)
            continue;
        const double w = TWO_PI * mode.freq / SAMPLE_RATE;
        const double r = std::exp(-1.0 / (mode.decay * SAMPLE_RATE));
        const double c1 = 2.0 * r * std::cos(w);
        const double c2 = -r * r;
        // Input scaled by sin(w): a unit impulse rings with amplitude one.
        const double in = std::sin(w) * mode.gain;
        const std::size_t stop = std::min(length, last + samples_for(mode.decay * 9.0) + 1);
        double y1 = 0, y2 = 0;
        for (std::size_t n = first; n < stop; ++n) {
            const double y = c1 * y1 + c2 * y2 + in * force[n];
            y2 = y1;
            y1 = y;
            out[n] += static_cast<float>(y);
        }
    }
}

void add_reflection(Buffer& signal, double delay, double gain)
{
    const std::size_t d = samples_for(delay);
    for (std::size_t n = signal.size(); n-- > d;)
        signal[n] += static_cast<float>(gain * signal[n - d]);
}

void high_pass(Buffer& signal, double cutoff)
{
    const double a = std::exp(-TWO_PI * cutoff / SAMPLE_RATE);
    double x1 = 0, y1 = 0;
    for (float& s : signal) {
        const double y = a * (y1 + s - x1);
        x1 = s;
        y1 = y;
        s = static_cast<float>(y);
    }
}

void fade_out(Buffer& signal, double length)
{
    const std::size_t n = std::min(signal.size(), samples_for(length));
    for (std::size_t i = 0; i < n; ++i)
        signal[signal.size() - 1 - i] *= static_cast<float>(static_cast<double>(i) / n);
}

float peak(std::span<const float> signal)
{
    float p = 0;
    for (float s : signal)
        p = std::max(p, std::fabs(s));
    return p;
}

double rms(std::span<const float> signal)
{
    if (signal.empty())
        return 0;
    double sum = 0;
    for (float s : signal)
        sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(signal.size()));
}

double spectral_centroid(std::span<const float> signal)
{
    std::size_t n = 1;
    while (n < std::min<std::size_t>(signal.size(), 4096))
        n <<= 1;
    std::vector<std::complex<double>> bins(n);
    const std::size_t used = std::min(signal.size(), n);
    for (std::size_t i = 0; i < used; ++i)
        bins[i] = signal[i];
    fft(bins);
    double weighted = 0;
    double total = 0;
    for (std::size_t k = 1; k < n / 2; ++k) {
        const double mag = std::abs(bins[k]);
        weighted += mag * static_cast<double>(k) * SAMPLE_RATE / static_cast<double>(n);
        total += mag;
    }
    return total > 0 ? weighted / total : 0;
}

} // namespace tools::packgen
