#pragma once
// Small building blocks of the mood sound generator: a seeded random source,
// coloured noise, biquad filters and slow random curves. Everything is
// deterministic for a given seed, so every build writes the same sounds.

#include <cmath>
#include <cstdint>
#include <vector>

namespace moodgen {

constexpr double PI = 3.14159265358979323846;

// xoshiro256** seeded through splitmix64.
class Rng {
public:
    explicit Rng(uint64_t seed)
    {
        for (auto& word : m_state) {
            seed += 0x9e3779b97f4a7c15ull;
            uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
            word = z ^ (z >> 31);
        }
    }

    uint64_t next()
    {
        uint64_t const result = rotl(m_state[1] * 5, 7) * 9;
        uint64_t const t = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= t;
        m_state[3] = rotl(m_state[3], 45);
        return result;
    }

    // [0, 1)
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double low, double high) { return low + (high - low) * uniform(); }
    // Log-uniform between two positive bounds (pitches, sizes).
    double log_range(double low, double high) { return low * std::pow(high / low, uniform()); }
    double bipolar() { return 2.0 * uniform() - 1.0; }
    // Waiting time of a Poisson process with the given rate per second.
    double exponential(double rate) { return -std::log(1.0 - uniform()) / rate; }
    bool chance(double probability) { return uniform() < probability; }

private:
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t m_state[4] {};
};

// Pink noise (Paul Kellet's refined filter), about unit peak.
class PinkNoise {
public:
    double next(Rng& rng)
    {
        double const white = rng.bipolar();
        m_b0 = 0.99886 * m_b0 + white * 0.0555179;
        m_b1 = 0.99332 * m_b1 + white * 0.0750759;
        m_b2 = 0.96900 * m_b2 + white * 0.1538520;
        m_b3 = 0.86650 * m_b3 + white * 0.3104856;
        m_b4 = 0.55000 * m_b4 + white * 0.5329522;
        m_b5 = -0.7616 * m_b5 - white * 0.0168980;
        double const pink = m_b0 + m_b1 + m_b2 + m_b3 + m_b4 + m_b5 + m_b6 + white * 0.5362;
        m_b6 = white * 0.115926;
        return pink * 0.11;
    }

private:
    double m_b0 = 0, m_b1 = 0, m_b2 = 0, m_b3 = 0, m_b4 = 0, m_b5 = 0, m_b6 = 0;
};

// Brown (red) noise: leaky integral of white noise.
class BrownNoise {
public:
    double next(Rng& rng)
    {
        m_value = 0.996 * m_value + 0.06 * rng.bipolar();
        return m_value;
    }

private:
    double m_value = 0;
};

// RBJ cookbook biquad, transposed direct form II.
class Biquad {
public:
    void lowpass(double rate, double freq, double q)
    {
        double const w = 2 * PI * clamp_freq(rate, freq) / rate;
        double const alpha = std::sin(w) / (2 * q);
        double const c = std::cos(w);
        set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
    void highpass(double rate, double freq, double q)
    {
        double const w = 2 * PI * clamp_freq(rate, freq) / rate;
        double const alpha = std::sin(w) / (2 * q);
        double const c = std::cos(w);
        set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
    // Band-pass with 0 dB gain at the centre.
    void bandpass(double rate, double freq, double q)
    {
        double const w = 2 * PI * clamp_freq(rate, freq) / rate;
        double const alpha = std::sin(w) / (2 * q);
        double const c = std::cos(w);
        set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
    }

    double process(double x)
    {
        double const y = m_b0 * x + m_z1;
        m_z1 = m_b1 * x - m_a1 * y + m_z2;
        m_z2 = m_b2 * x - m_a2 * y;
        return y;
    }

private:
    static double clamp_freq(double rate, double freq) { return std::fmin(std::fmax(freq, 10.0), rate * 0.45); }
    void set(double b0, double b1, double b2, double a0, double a1, double a2)
    {
        m_b0 = b0 / a0;
        m_b1 = b1 / a0;
        m_b2 = b2 / a0;
        m_a1 = a1 / a0;
        m_a2 = a2 / a0;
    }
    double m_b0 = 1, m_b1 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0;
    double m_z1 = 0, m_z2 = 0;
};

// A smooth random curve in [0, 1]: random points every `step` seconds joined
// by cosine interpolation. Sampled by time in seconds.
class SmoothCurve {
public:
    SmoothCurve(Rng& rng, double length_seconds, double step_seconds, double low = 0.0, double high = 1.0)
        : m_step(step_seconds)
    {
        size_t const count = size_t(length_seconds / step_seconds) + 3;
        m_points.reserve(count);
        for (size_t i = 0; i < count; ++i)
            m_points.push_back(rng.range(low, high));
    }

    double at(double seconds) const
    {
        double const position = std::fmax(seconds, 0.0) / m_step;
        size_t const index = std::min(size_t(position), m_points.size() - 2);
        double const fraction = std::fmin(position - double(index), 1.0);
        double const blend = 0.5 - 0.5 * std::cos(PI * fraction);
        return m_points[index] + (m_points[index + 1] - m_points[index]) * blend;
    }

private:
    double m_step;
    std::vector<double> m_points;
};

} // namespace moodgen
