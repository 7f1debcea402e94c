#pragma once
// Building blocks of the pack generator's physical models: a seeded random
// source, force pulses, band-limited noise and banks of damped modes.
// Everything is deterministic: the same seed gives the same samples.

#include <complex>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tools::packgen {

inline constexpr int SAMPLE_RATE = 48000;

using Buffer = std::vector<float>;

// splitmix64: small, fast and the same on every machine.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next();
    // Uniform in [0, 1).
    double uniform();
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    // Multiplies by a factor within +-spread (0.05 = +-5 %).
    double jitter(double spread) { return 1.0 + range(-spread, spread); }
    double gauss();

private:
    std::uint64_t m_state;
};

// FNV-1a of a name mixed with a seed, so each key gets its own stream.
std::uint64_t seed_for(std::string_view name, std::uint64_t seed);

inline std::size_t samples_for(double seconds)
{
    return static_cast<std::size_t>(seconds * SAMPLE_RATE + 0.5);
}

// One damped mode of a vibrating body: frequency in Hz, decay time to 1/e in
// seconds, and gain per unit of force.
struct Mode {
    double freq;
    double decay;
    double gain;
};

// Many short-lived modes spread over a band: the ring of a small plastic or
// metal body, whose modes lie too close together to be heard one by one.
// Their frequencies are drawn log-uniformly between lo and hi, each decays
// around `decay` (higher modes a little faster) and they share `gain`.
struct Band {
    double lo;
    double hi;
    double decay;
    double gain;
    int count;
    bool cap = false; // moves with the cap's size and row
};

// The modes of a band, their frequencies scaled by `pitch`; `tilt` raises
// (> 1) or lowers (< 1) the band per octave above 2 kHz, and works the other
// way, half as strongly, below it; modes above
// `reach` Hz fall off steeply (24 dB per octave): a blow of finite contact
// time hardly moves what rings faster than it.
void band_modes(std::vector<Mode>& modes, const Band& band, Rng& rng, double pitch, double tilt, double reach = 1e9);

// Adds a raised-cosine force pulse of unit area times `area`, centred at
// `at` seconds and `width` seconds wide. The width stands for the contact
// time of a collision: hard, short contacts excite high modes, soft ones don't.
void add_pulse(Buffer& force, double at, double width, double area);

// Band-limited noise (two-pole band pass between lo and hi Hz) under an
// envelope that rises over `attack` and falls over the rest of `length`.
void add_noise(Buffer& out, Rng& rng, double at, double length, double attack, double lo, double hi, double level);

// The rub of two hard surfaces in contact, which no mode describes: noise
// between `lo` and `hi` Hz (a second-order high pass, a fourth-order low
// pass) that falls to 1/e over `decay`. Its upper edge slides down towards
// `lo` as it falls, an octave every 1.5 `decay`, so that its highest part
// is gone first. `level` is the RMS the burst starts at as white noise.
void add_tick(Buffer& out, Rng& rng, double at, double decay, double lo, double hi, double level);

// The room answering a blow: noise that swells over a few milliseconds from
// `at`, starts at an RMS of `level` and falls by `db_per_ms`. Its body lies
// between lo and hi Hz, its upper half fading a third faster than its
// lower; above `hi` lies an air band, a little over an octave wide, that
// the furnishings swallow four times as fast.
void add_room(Buffer& out, Rng& rng, double at, double level, double db_per_ms, double lo, double hi);

// Tone controls: a low shelf below 400 Hz, a broad peak at `mid_hz` and a
// high shelf above 6 kHz, each by the given dB.
struct Voicing {
    double low_db = 0;
    double mid_db = 0;
    double high_db = 0;
    double mid_hz = 2000;
};
void equalise(Buffer& signal, const Voicing& voicing);

// RMS of the loudest 2 ms of a signal.
double loudest_rms(std::span<const float> signal);

// Drives every mode with the force signal and adds the sum to `out`. Modes
// above 0.45 of the sample rate are left out.
void add_modes(Buffer& out, const Buffer& force, std::span<const Mode> modes);

// Adds an attenuated, delayed copy (the desk's first reflection).
void add_reflection(Buffer& signal, double delay, double gain);

// One-pole high pass, to keep the slices free of any DC offset.
void high_pass(Buffer& signal, double cutoff);

// Linear fade over the last `length` seconds, so a slice ends at silence.
void fade_out(Buffer& signal, double length);

// In-place radix-2 FFT; the size must be a power of two.
void fft(std::vector<std::complex<double>>& bins);

float peak(std::span<const float> signal);
double rms(std::span<const float> signal);
// Centre of mass of the magnitude spectrum in Hz (direct DFT over up to 4096
// samples, which is plenty for figures and tests).
double spectral_centroid(std::span<const float> signal);

} // namespace tools::packgen
