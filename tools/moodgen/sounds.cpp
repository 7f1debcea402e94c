#include "sounds.h"

#include "dsp.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace moodgen {
namespace {

constexpr size_t COEFFICIENT_STEP = 64; // samples between updates of moving filters

double seconds_of(Stereo const& out)
{
    return double(out.frames) / out.rate;
}

// A decaying sine with a pitch glide: water drops, bubbles, crackles.
// glide is the relative pitch change per second (positive rises).
void ping(Stereo& out, double start, double freq, double glide, double tau, double amp, double pan,
    double attack = 0.0004)
{
    size_t const first = size_t(start * out.rate);
    size_t const length = size_t(tau * 7.0 * out.rate) + 1;
    double const decay = std::exp(-1.0 / (tau * out.rate));
    double const attack_samples = std::max(1.0, attack * out.rate);
    double envelope = 1.0;
    double phase = 0.0;
    for (size_t i = 0; i < length; ++i) {
        double const t = double(i) / out.rate;
        double const f = std::min(freq * (1.0 + glide * t), out.rate * 0.45);
        phase += 2 * PI * f / out.rate;
        double const rise = std::min(1.0, double(i) / attack_samples);
        out.add_panned(first + i, amp * envelope * rise * std::sin(phase), pan);
        envelope *= decay;
    }
}

// A short band-limited noise burst: a tick on a leaf, a consonant, a crack.
void noise_burst(Stereo& out, Rng& rng, double start, double centre, double q, double tau, double amp, double pan)
{
    Biquad filter;
    filter.bandpass(out.rate, centre, q);
    size_t const first = size_t(start * out.rate);
    size_t const length = size_t(tau * 6.0 * out.rate) + 1;
    double const decay = std::exp(-1.0 / (tau * out.rate));
    double envelope = 1.0;
    for (size_t i = 0; i < length; ++i) {
        out.add_panned(first + i, amp * envelope * filter.process(rng.bipolar()), pan);
        envelope *= decay;
    }
}

// Rain: a dense hiss of many tiny impacts plus audible single drops.
void rain_layer(Stereo& out, uint64_t seed, double intensity)
{
    Rng rng(seed);
    double const length = seconds_of(out);
    SmoothCurve swell(rng, length, 2.5, 0.75, 1.0);
    std::array<PinkNoise, 2> pink;
    std::array<Biquad, 2> high, low;
    BrownNoise brown_left, brown_right;
    Biquad rumble_left, rumble_right;
    for (int c = 0; c < 2; ++c) {
        high[c].highpass(out.rate, 450, 0.7);
        low[c].lowpass(out.rate, 6500 + 1000 * intensity, 0.7);
    }
    rumble_left.lowpass(out.rate, 350, 0.7);
    rumble_right.lowpass(out.rate, 350, 0.7);
    double const bed = 0.35 * intensity;
    double const body = 0.08 * intensity * intensity;
    for (size_t i = 0; i < out.frames; ++i) {
        double const g = swell.at(double(i) / out.rate);
        double const l = low[0].process(high[0].process(pink[0].next(rng)));
        double const r = low[1].process(high[1].process(pink[1].next(rng)));
        double const rl = rumble_left.process(brown_left.next(rng));
        double const rr = rumble_right.process(brown_right.next(rng));
        out.add(i, g * (bed * l + body * rl), g * (bed * r + body * rr));
    }

    // Single drops: ticks on hard surfaces and small tonal plops.
    double const rate = 90.0 * intensity;
    for (double t = rng.exponential(rate); t < length; t += rng.exponential(rate)) {
        double const amp = 0.02 * std::pow(rng.log_range(1.0, 12.0), 1.1) * intensity;
        double const pan = rng.range(-0.9, 0.9);
        if (rng.chance(0.7))
            noise_burst(out, rng, t, rng.log_range(1800, 7000), rng.range(1.5, 4.0), rng.range(0.001, 0.004), amp, pan);
        else
            ping(out, t, rng.log_range(1400, 4200), rng.range(20, 70), rng.range(0.004, 0.012), amp * 0.6, pan);
    }
}

void synth_rain(Stereo& out, uint64_t seed)
{
    rain_layer(out, seed, 1.0);
}

// Forest: leaves moving in a light wind and several kinds of synthetic birds.
struct BirdKind {
    double base_low, base_high; // Hz
    double sweep;               // Hz over one note
    double note_low, note_high; // seconds
    double gap_low, gap_high;   // seconds between notes
    int notes_low, notes_high;
    double vibrato_rate, vibrato_depth;
    int shape; // 0 up, 1 down, 2 arch, 3 trill
};

// One note: `sweep` Hz over it, along `shape` (a BirdKind shape).
void bird_note(Stereo& out, double start, double duration, double base, double sweep_hz, int shape,
    BirdKind const& kind, double amp, double pan)
{
    size_t const first = size_t(start * out.rate);
    size_t const length = size_t(duration * out.rate);
    double phase = 0.0;
    for (size_t i = 0; i < length; ++i) {
        double const u = double(i) / double(length);
        double const t = double(i) / out.rate;
        double sweep = 0.0;
        switch (shape) {
        case 0:
            sweep = u;
            break;
        case 1:
            sweep = 1.0 - u;
            break;
        case 2:
            sweep = std::sin(PI * u);
            break;
        default:
            sweep = 0.5 + 0.5 * std::sin(2 * PI * 3 * u);
            break;
        }
        double const f = base + sweep_hz * sweep + kind.vibrato_depth * std::sin(2 * PI * kind.vibrato_rate * t);
        phase += 2 * PI * f / out.rate;
        double const window = std::sin(PI * u);
        double const envelope = window * window;
        out.add_panned(first + i, amp * envelope * (std::sin(phase) + 0.12 * std::sin(2 * phase)), pan);
    }
}

void synth_forest(Stereo& out, uint64_t seed)
{
    Rng rng(seed);
    double const length = seconds_of(out);
    SmoothCurve breeze(rng, length, 1.8, 0.25, 1.0);
    SmoothCurve flutter(rng, length, 0.12, 0.6, 1.0);
    std::array<PinkNoise, 2> pink;
    std::array<Biquad, 2> leaves;
    std::array<BrownNoise, 2> brown;
    std::array<Biquad, 2> low;
    for (auto& l : low)
        l.lowpass(out.rate, 250, 0.7);
    for (size_t i = 0; i < out.frames; ++i) {
        double const t = double(i) / out.rate;
        if (i % COEFFICIENT_STEP == 0) {
            double const b = breeze.at(t);
            leaves[0].bandpass(out.rate, 1400 + 1400 * b, 0.6);
            leaves[1].bandpass(out.rate, 1500 + 1300 * b, 0.6);
        }
        double const g = 0.18 * breeze.at(t) * flutter.at(t);
        // The ground and far trees, different on either side.
        double const floor_left = 0.05 * low[0].process(brown[0].next(rng));
        double const floor_right = 0.05 * low[1].process(brown[1].next(rng));
        out.add(i, g * leaves[0].process(pink[0].next(rng)) + floor_left,
            g * leaves[1].process(pink[1].next(rng)) + floor_right);
    }

    static BirdKind const kinds[] = {
        { 2800, 3600, 1400, 0.05, 0.09, 0.03, 0.07, 3, 7, 0, 0, 0 },  // rising whistles
        { 3600, 4600, -1800, 0.04, 0.08, 0.02, 0.05, 4, 9, 0, 0, 0 }, // falling chips
        { 2000, 2600, 900, 0.15, 0.3, 0.08, 0.15, 2, 4, 6, 60, 2 },   // slow arched song
        { 4200, 5400, 600, 0.25, 0.6, 0.1, 0.2, 1, 2, 28, 350, 3 },   // fast trill
        { 3000, 3800, 700, 0.06, 0.12, 0.04, 0.1, 2, 5, 40, 150, 2 }, // warbling notes
    };
    // Each bird sits in one place and sings its own pattern now and then.
    struct Bird {
        BirdKind const* kind;
        double base;
        double pan;
        double amp;
        double rate;
    };
    std::vector<Bird> birds;
    for (int b = 0; b < 7; ++b) {
        BirdKind const& kind = kinds[b % 5];
        birds.push_back({ &kind, rng.range(kind.base_low, kind.base_high), rng.range(-0.85, 0.85),
            rng.log_range(0.06, 0.3), rng.range(0.12, 0.35) });
    }
    // No two phrases of a bird are alike: each is sung higher or lower,
    // faster or slower, its notes climbing or falling, some of them turned
    // the other way, and now and then it closes on a long, lower note.
    for (Bird const& bird : birds) {
        BirdKind const& kind = *bird.kind;
        for (double t = rng.exponential(bird.rate); t < length; t += rng.exponential(bird.rate) + rng.range(0.5, 2.0)) {
            int const notes = kind.notes_low + int(rng.uniform() * (kind.notes_high - kind.notes_low + 1));
            double const key = bird.base * rng.range(0.9, 1.1);
            double const step = rng.range(-0.06, 0.04);
            double const tempo = rng.range(0.75, 1.35);
            double const sweep = kind.sweep * rng.range(0.6, 1.4);
            bool const close = rng.chance(0.4);
            double at = t;
            for (int n = 0; n < notes; ++n) {
                bool const last = n == notes - 1;
                double duration = rng.range(kind.note_low, kind.note_high) * tempo;
                double base = key * rng.range(0.97, 1.03) * (1.0 + step * n);
                if (last && close) {
                    duration *= 1.5;
                    base *= 0.88;
                }
                int const shape = rng.chance(0.25) ? (kind.shape + 1 + int(rng.uniform() * 3)) % 4 : kind.shape;
                bird_note(out, at, duration, base, sweep, shape, kind, bird.amp * rng.range(0.7, 1.0), bird.pan);
                at += duration + rng.range(kind.gap_low, kind.gap_high) * tempo;
            }
            t = at;
        }
    }
}

// Ocean: waves that swell, break and wash out, over a low constant surge.
void synth_ocean(Stereo& out, uint64_t seed)
{
    Rng rng(seed);
    double const length = seconds_of(out);
    struct Wave {
        double start, rise, decay, amp, pan;
    };
    std::vector<Wave> waves;
    // Waves come in sets: two to four big ones a few seconds apart, then a
    // lull with now and then a small one, never at a steady beat.
    for (double t = -8.0; t < length;) {
        int const set = 2 + int(rng.uniform() * 3);
        double const size = rng.range(0.8, 1.0);
        for (int k = 0; k < set && t < length; ++k) {
            waves.push_back(
                { t, rng.range(1.8, 4.2), rng.range(2.0, 5.0), size * rng.range(0.7, 1.0), rng.range(-0.6, 0.6) });
            t += rng.range(4.5, 9.5);
        }
        double const lull = rng.range(2.0, 9.0);
        if (rng.chance(0.6))
            waves.push_back({ t + rng.range(0.0, lull), rng.range(1.5, 3.0), rng.range(1.5, 3.5), rng.range(0.3, 0.55),
                rng.range(-0.6, 0.6) });
        t += lull;
    }

    std::array<PinkNoise, 2> pink;
    std::array<Biquad, 2> body_a, body_b, foam;
    std::array<BrownNoise, 2> brown;
    std::array<Biquad, 2> surge;
    for (int c = 0; c < 2; ++c)
        surge[c].lowpass(out.rate, 160, 0.7);
    std::array<double, 2> energy {}, bright {};
    for (size_t i = 0; i < out.frames; ++i) {
        double const t = double(i) / out.rate;
        if (i % COEFFICIENT_STEP == 0) {
            energy = { 0, 0 };
            bright = { 0, 0 };
            for (Wave const& w : waves) {
                double const age = t - w.start;
                if (age < 0 || age > w.rise + w.decay * 4)
                    continue;
                double e, b;
                if (age < w.rise) {
                    double const u = age / w.rise;
                    e = u * u;
                    b = 0.5 * u * u * u;
                } else {
                    double const after = age - w.rise;
                    e = std::exp(-after / w.decay);
                    // The crest breaks over a few tenths of a second.
                    b = 0.5 * std::exp(-after / w.decay)
                        + 0.7 * (1.0 - std::exp(-after / 0.15)) * std::exp(-after / 0.7);
                }
                energy[0] += w.amp * e * (1.0 - 0.4 * w.pan);
                energy[1] += w.amp * e * (1.0 + 0.4 * w.pan);
                bright[0] += w.amp * b * (1.0 - 0.4 * w.pan);
                bright[1] += w.amp * b * (1.0 + 0.4 * w.pan);
            }
            for (int c = 0; c < 2; ++c) {
                double const cutoff = 250 + 3200 * std::min(bright[c], 1.2);
                body_a[c].lowpass(out.rate, cutoff, 0.6);
                body_b[c].lowpass(out.rate, cutoff * 1.3, 0.6);
                foam[c].highpass(out.rate, 2200, 0.7);
            }
        }
        double values[2];
        for (int c = 0; c < 2; ++c) {
            double const noise = pink[c].next(rng);
            double const body = body_b[c].process(body_a[c].process(noise));
            double const hiss = foam[c].process(rng.bipolar());
            double const low = surge[c].process(brown[c].next(rng));
            // Foam and far surf hiss on between the breakers.
            values[c] = (0.08 + 0.55 * energy[c]) * body + (0.012 + 0.05 * std::max(bright[c] - 0.3, 0.0)) * hiss
                + 0.15 * low;
        }
        out.add(i, values[0], values[1]);
    }
}

// Thunderstorm: heavy rain with distant and close rolls of thunder.
void synth_thunderstorm(Stereo& out, uint64_t seed)
{
    rain_layer(out, seed, 1.6);
    Rng rng(seed ^ 0x7468756e646572ull);
    double const length = seconds_of(out);
    // Strikes come at no beat: now two close together, now a long wait.
    for (double t = rng.range(1.0, 4.0); t < length;
         t += rng.range(3.0, 6.0) + std::min(rng.exponential(1.0 / 7.0), 16.0)) {
        double const distance = rng.uniform();
        double const loudness = 1.4 - 0.8 * distance;
        double const seconds = rng.range(6.0, 10.0);
        size_t const first = size_t(t * out.rate);
        size_t const span = size_t(seconds * out.rate);
        struct Roll {
            double at, attack, decay, amp;
        };
        std::vector<Roll> rolls;
        int const count = 3 + int(rng.uniform() * 5);
        for (int r = 0; r < count; ++r)
            rolls.push_back({ rng.range(0.0, seconds * 0.4) * (r ? 1.0 : 0.0), rng.range(0.08, 0.4),
                rng.range(0.7, 2.5), rng.range(0.4, 1.0) });
        std::array<BrownNoise, 2> brown;
        std::array<Biquad, 2> low, low2;
        for (int c = 0; c < 2; ++c) {
            low[c].lowpass(out.rate, 70 + 160 * (1.0 - distance), 0.8);
            low2[c].lowpass(out.rate, 90 + 200 * (1.0 - distance), 0.7);
        }
        Biquad crack;
        crack.lowpass(out.rate, 3500, 0.7);
        bool const close = distance < 0.35;
        for (size_t i = 0; i < span; ++i) {
            double const age = double(i) / out.rate;
            double envelope = 0.0;
            for (Roll const& roll : rolls) {
                double const local = age - roll.at;
                if (local < 0)
                    continue;
                envelope += roll.amp
                    * (local < roll.attack ? local / roll.attack : std::exp(-(local - roll.attack) / roll.decay));
            }
            double const fade = std::min(1.0, (seconds - age) / 1.0);
            double values[2];
            for (int c = 0; c < 2; ++c)
                values[c] = 1.2 * loudness * envelope * fade * low2[c].process(low[c].process(brown[c].next(rng)));
            if (close && age < 0.6) {
                double const snap = 0.5 * loudness * std::exp(-age / 0.09) * crack.process(rng.bipolar());
                values[0] += snap;
                values[1] += snap;
            }
            out.add(first + i, values[0], values[1]);
        }
    }
}

// Campfire: a low roar of the flames with crackles, pops and hiss.
void synth_fire(Stereo& out, uint64_t seed)
{
    Rng rng(seed);
    double const length = seconds_of(out);
    SmoothCurve flicker(rng, length, 0.15, 0.45, 1.2);
    SmoothCurve slow(rng, length, 3.0, 0.7, 1.0);
    std::array<BrownNoise, 2> brown;
    std::array<PinkNoise, 2> pink;
    std::array<Biquad, 2> roar, flame, hiss;
    for (int c = 0; c < 2; ++c) {
        roar[c].lowpass(out.rate, 260, 0.7);
        flame[c].bandpass(out.rate, 700, 0.5);
        hiss[c].highpass(out.rate, 4500, 0.7);
    }
    for (size_t i = 0; i < out.frames; ++i) {
        double const t = double(i) / out.rate;
        double const g = flicker.at(t) * slow.at(t);
        double values[2];
        // The deep roar, the rush of the flames themselves, and a hiss.
        for (int c = 0; c < 2; ++c)
            values[c] = 0.15 * g * roar[c].process(brown[c].next(rng)) + 0.12 * g * flame[c].process(pink[c].next(rng))
                + 0.018 * g * hiss[c].process(rng.bipolar());
        out.add(i, values[0], values[1]);
    }
    // Bursts of crackles: a sharp tick with a short resonance.
    for (double t = rng.exponential(9.0); t < length; t += rng.exponential(9.0)) {
        int const count = 1 + int(rng.uniform() * 7);
        double const pan = rng.range(-0.6, 0.6);
        for (int k = 0; k < count; ++k) {
            double const at = t + rng.range(0.0, 0.045);
            double const amp = rng.log_range(0.03, 0.45);
            ping(out, at, rng.log_range(1500, 7000), 0.0, rng.range(0.0002, 0.0012), amp, pan + rng.range(-0.1, 0.1),
                0.00002);
            noise_burst(out, rng, at, rng.log_range(2500, 9000), 1.2, 0.0004, amp * 0.6, pan);
        }
    }
    // Fine sizzle and the odd bigger pop of a knot in the wood.
    for (double t = rng.exponential(35.0); t < length; t += rng.exponential(35.0))
        noise_burst(out, rng, t, rng.log_range(3000, 10000), 2.0, 0.0003, rng.log_range(0.01, 0.06),
            rng.range(-0.7, 0.7));
    for (double t = rng.exponential(0.25); t < length; t += rng.exponential(0.25)) {
        double const pan = rng.range(-0.5, 0.5);
        ping(out, t, rng.range(350, 900), -2.0, rng.range(0.004, 0.01), 0.35, pan, 0.00005);
        noise_burst(out, rng, t, 1800, 0.8, 0.003, 0.4, pan);
    }
}

// Wind: band-passed noise whose centre and level follow slow gusts, a faint
// whistle in the strong gusts, and leaves rustling.
void synth_wind(Stereo& out, uint64_t seed)
{
    Rng rng(seed);
    double const length = seconds_of(out);
    SmoothCurve gust(rng, length + 1, 2.6, 0.0, 1.0);
    SmoothCurve detail(rng, length + 1, 0.7, 0.0, 1.0);
    SmoothCurve rustle(rng, length + 1, 0.08, 0.3, 1.0);
    std::array<PinkNoise, 2> pink, leaf;
    std::array<Biquad, 2> band, high;
    Biquad whistle;
    std::array<double, 2> level {};
    double whistle_level = 0.0;
    for (int c = 0; c < 2; ++c)
        high[c].highpass(out.rate, 2600, 0.7);
    for (size_t i = 0; i < out.frames; ++i) {
        double const t = double(i) / out.rate;
        if (i % COEFFICIENT_STEP == 0) {
            for (int c = 0; c < 2; ++c) {
                double const shifted = t + 0.35 * c;
                double const g = 0.25 + 0.6 * gust.at(shifted) + 0.15 * detail.at(shifted);
                band[c].bandpass(out.rate, 220 + 950 * g, 0.8);
                level[c] = std::pow(g, 1.5);
            }
            double const g = 0.25 + 0.6 * gust.at(t) + 0.15 * detail.at(t);
            whistle.bandpass(out.rate, 480 + 650 * g, 14.0);
            whistle_level = 0.9 * g * g * g;
        }
        double const w = whistle_level * whistle.process(rng.bipolar());
        double const r = rustle.at(t);
        double values[2];
        for (int c = 0; c < 2; ++c)
            values[c] = 0.9 * level[c] * band[c].process(pink[c].next(rng)) + w
                + 0.12 * level[c] * level[c] * r * high[c].process(leaf[c].next(rng));
        out.add(i, values[0], values[1]);
    }
}

// Running water: many small resonant bubbles over a watery hiss.
struct WaterStyle {
    double bubble_rate;         // per second
    double freq_low, freq_high; // bubble pitch range
    double tau_scale;           // bubble ring time at 1 kHz
    double amp_low, amp_high;
    double hiss_centre, hiss_amp;
    double roar_cutoff, roar_amp; // broad low noise of a larger body of water
};

void water(Stereo& out, uint64_t seed, WaterStyle const& style)
{
    Rng rng(seed);
    double const length = seconds_of(out);
    SmoothCurve activity(rng, length, 0.35, 0.4, 1.6);
    SmoothCurve swell(rng, length, 2.0, 0.7, 1.0);
    std::array<PinkNoise, 2> pink;
    std::array<Biquad, 2> hiss, roar_a, roar_b;
    for (int c = 0; c < 2; ++c) {
        hiss[c].bandpass(out.rate, style.hiss_centre, 0.7);
        roar_a[c].lowpass(out.rate, style.roar_cutoff, 0.7);
        roar_b[c].lowpass(out.rate, style.roar_cutoff, 0.7);
    }
    for (size_t i = 0; i < out.frames; ++i) {
        double const t = double(i) / out.rate;
        double const g = swell.at(t) * (0.7 + 0.3 * activity.at(t));
        double values[2];
        for (int c = 0; c < 2; ++c) {
            double const noise = pink[c].next(rng);
            values[c] = g
                * (style.hiss_amp * hiss[c].process(rng.bipolar())
                    + style.roar_amp * roar_b[c].process(roar_a[c].process(noise)));
        }
        out.add(i, values[0], values[1]);
    }
    // Bubbles rise in pitch as they shrink towards the surface; bigger ones
    // are lower and ring longer. Their rate follows the water's activity.
    double const peak_rate = style.bubble_rate * 1.6;
    for (double t = rng.exponential(peak_rate); t < length; t += rng.exponential(peak_rate)) {
        if (rng.uniform() * 1.6 > activity.at(t))
            continue;
        double const f = rng.log_range(style.freq_low, style.freq_high);
        double const tau = style.tau_scale * std::pow(1000.0 / f, 0.8) * rng.range(0.7, 1.3);
        double const amp = rng.log_range(style.amp_low, style.amp_high);
        ping(out, t, f, rng.range(0.1, 0.6) / tau, tau, amp, rng.range(-0.8, 0.8), 0.0008);
    }
}

void synth_stream(Stereo& out, uint64_t seed)
{
    water(out, seed, { 170.0, 550.0, 2600.0, 0.006, 0.008, 0.1, 2600.0, 0.16, 1200.0, 0.08 });
}

void synth_river(Stereo& out, uint64_t seed)
{
    water(out, seed, { 420.0, 170.0, 1100.0, 0.011, 0.004, 0.05, 1500.0, 0.12, 900.0, 0.55 });
}

// Night crickets: pulsed chirps of a few near crickets and a trilling field
// of distant ones over quiet night air.
void synth_cricket(Stereo& out, uint64_t seed)
{
    Rng rng(seed);
    double const length = seconds_of(out);
    std::array<PinkNoise, 2> pink;
    std::array<Biquad, 2> air;
    for (int c = 0; c < 2; ++c)
        air[c].lowpass(out.rate, 700, 0.7);
    for (size_t i = 0; i < out.frames; ++i)
        out.add(i, 0.05 * air[0].process(pink[0].next(rng)), 0.05 * air[1].process(pink[1].next(rng)));

    auto pulse = [&](double start, double duration, double carrier, double amp, double pan) {
        size_t const first = size_t(start * out.rate);
        size_t const samples = size_t(duration * out.rate);
        double phase = 0.0;
        for (size_t i = 0; i < samples; ++i) {
            double const u = double(i) / double(samples);
            double const f = carrier * (1.0 - 0.02 * u);
            phase += 2 * PI * f / out.rate;
            double const window = std::sin(PI * u);
            out.add_panned(first + i, amp * window * window * (std::sin(phase) + 0.2 * std::sin(2 * phase)), pan);
        }
    };

    // Near crickets: chirps of three to five pulses, now and then resting.
    for (int k = 0; k < 5; ++k) {
        double const carrier = rng.range(3900, 5100);
        double const period = rng.range(0.35, 0.8);
        double const amp = rng.log_range(0.05, 0.16);
        double const pan = rng.range(-0.9, 0.9);
        int const pulses = 3 + int(rng.uniform() * 3);
        double const pulse_length = rng.range(0.011, 0.018);
        double const spacing = pulse_length + rng.range(0.01, 0.018);
        SmoothCurve mood(rng, length, 4.0, 0.0, 1.0);
        for (double t = rng.range(0.0, period); t < length; t += period * rng.range(0.96, 1.04)) {
            if (mood.at(t) < 0.25)
                continue;
            for (int p = 0; p < pulses; ++p)
                pulse(t + p * spacing, pulse_length, carrier, amp, pan);
        }
    }
    // Distant field: long trills of fast pulses that swell and fade.
    for (int k = 0; k < 3; ++k) {
        double const carrier = rng.range(5200, 6400);
        double const rate = rng.range(35, 55);
        double const pan = rng.range(-0.8, 0.8);
        SmoothCurve swell(rng, length, 1.5, 0.0, 1.0);
        for (double t = 0.0; t < length; t += 1.0 / rate) {
            double const a = swell.at(t);
            if (a > 0.2)
                pulse(t, 0.55 / rate, carrier, 0.025 * a, pan);
        }
    }
}

// Coffee shop: a murmur of many synthetic voices (glottal pulses through
// moving vowel formants, never intelligible), clinking cups and room tone,
// all in a small reverberant room.
struct Vowel {
    double f1, f2, f3;
};
constexpr Vowel VOWELS[] = {
    { 730, 1090, 2440 },
    { 530, 1840, 2480 },
    { 270, 2290, 3010 },
    { 570, 840, 2410 },
    { 300, 870, 2240 },
    { 500, 1500, 2500 },
    { 660, 1720, 2410 },
    { 440, 1020, 2240 },
};

void voice(Stereo& dry, Rng& rng, double length)
{
    bool const high = rng.chance(0.5);
    double const pitch = high ? rng.range(175, 235) : rng.range(95, 140);
    double const scale = high ? 1.15 : 1.0;
    double const pan = rng.range(-0.8, 0.8);
    double const loudness = rng.log_range(0.25, 1.0);
    std::array<Biquad, 3> formant;
    Biquad hiss;
    hiss.bandpass(dry.rate, 3800, 1.0);
    double f[3] = { 500 * scale, 1500 * scale, 2500 * scale };
    Vowel target = VOWELS[0];
    double phase = 0.0, previous = 0.0, jitter = 1.0;
    double const glide = 1.0 - std::exp(-1.0 / (0.025 * dry.rate));

    double t = rng.range(-2.0, 2.0);
    while (t < length) {
        // One turn of talking: a phrase of syllables with falling intonation.
        double const turn = rng.range(1.2, 5.5);
        double const turn_start = t;
        while (t < turn_start + turn && t < length) {
            double const syllable = rng.range(0.13, 0.3);
            target = VOWELS[size_t(rng.uniform() * std::size(VOWELS))];
            double const contour = 0.12 - 0.24 * (t - turn_start) / turn + 0.06 * rng.bipolar();
            double const accent = rng.range(0.6, 1.0);
            if (rng.chance(0.6))
                noise_burst(dry, rng, std::max(t, 0.0), rng.range(2500, 6000), 1.2, 0.012, 0.05 * loudness, pan);
            size_t const first = size_t(std::max(t, 0.0) * dry.rate);
            size_t const last = std::min(dry.frames, size_t(std::max(t + syllable, 0.0) * dry.rate));
            for (size_t i = first; i < last; ++i) {
                double const u = (double(i) / dry.rate - t) / syllable;
                if ((i - first) % 32 == 0) {
                    f[0] += (target.f1 * scale - f[0]) * glide * 32;
                    f[1] += (target.f2 * scale - f[1]) * glide * 32;
                    f[2] += (target.f3 * scale - f[2]) * glide * 32;
                    formant[0].bandpass(dry.rate, f[0], f[0] / 90);
                    formant[1].bandpass(dry.rate, f[1], f[1] / 110);
                    formant[2].bandpass(dry.rate, f[2], f[2] / 170);
                }
                double const f0 = pitch * (1.0 + contour + 0.04 * std::sin(PI * u));
                phase += f0 * jitter / dry.rate;
                if (phase >= 1.0) {
                    phase -= 1.0;
                    // No voice is a clock: each period a little longer or shorter.
                    jitter = 1.0 + 0.02 * rng.bipolar();
                }
                double const flow = phase < 0.4 ? 0.5 - 0.5 * std::cos(PI * phase / 0.4)
                    : phase < 0.56              ? std::cos(0.5 * PI * (phase - 0.4) / 0.16)
                                                : 0.0;
                double const source = (flow - previous) * 8.0 + 0.06 * hiss.process(rng.bipolar());
                previous = flow;
                double const envelope = std::pow(std::max(0.0, std::sin(PI * u)), 0.7) * accent;
                double const speech = formant[0].process(source) + 0.6 * formant[1].process(source)
                    + 0.25 * formant[2].process(source);
                dry.add_panned(i, 0.5 * loudness * envelope * speech, pan);
            }
            t += syllable + (rng.chance(0.15) ? rng.range(0.08, 0.25) : 0.0);
        }
        t += rng.range(0.6, 3.5); // listening to the others
    }
}

void clink(Stereo& out, Rng& rng, double start, double pan)
{
    static double const ratios[] = { 1.0, 2.76, 5.40, 8.93 };
    static double const levels[] = { 1.0, 0.6, 0.4, 0.25 };
    double const base = rng.range(1800, 3300);
    double const amp = rng.log_range(0.02, 0.08);
    double const ring = rng.range(0.15, 0.45);
    for (size_t k = 0; k < 4; ++k)
        ping(out, start, base * ratios[k], 0.0, ring / std::sqrt(ratios[k]), amp * levels[k], pan, 0.0002);
}

// A small room: parallel combs and series all-passes per channel.
void room(Stereo& dry, Stereo& out, double wet)
{
    double const comb_ms[2][4] = { { 29.7, 37.1, 41.1, 43.7 }, { 31.3, 35.9, 40.3, 45.1 } };
    double const allpass_ms[2] = { 5.0, 1.7 };
    std::array<Biquad, 2> tone;
    for (int c = 0; c < 2; ++c) {
        tone[c].lowpass(dry.rate, 6000, 0.7);
        std::vector<float>& in = c == 0 ? dry.left : dry.right;
        std::vector<float>& to = c == 0 ? out.left : out.right;
        std::vector<std::vector<double>> combs;
        std::vector<size_t> comb_pos(4, 0);
        for (double ms : comb_ms[c])
            combs.emplace_back(size_t(ms * dry.rate / 1000), 0.0);
        std::vector<std::vector<double>> passes;
        std::vector<size_t> pass_pos(2, 0);
        for (double ms : allpass_ms)
            passes.emplace_back(size_t(ms * dry.rate / 1000), 0.0);
        double damp[4] = {};
        for (size_t i = 0; i < dry.frames; ++i) {
            double const x = tone[c].process(in[i]);
            double sum = 0.0;
            for (size_t k = 0; k < 4; ++k) {
                double& slot = combs[k][comb_pos[k]];
                double const y = slot;
                damp[k] = 0.7 * y + 0.3 * damp[k];
                slot = x + 0.78 * damp[k];
                comb_pos[k] = (comb_pos[k] + 1) % combs[k].size();
                sum += y;
            }
            double y = sum * 0.25;
            for (size_t k = 0; k < 2; ++k) {
                double& slot = passes[k][pass_pos[k]];
                double const delayed = slot;
                slot = y + 0.5 * delayed;
                y = delayed - 0.5 * slot;
                pass_pos[k] = (pass_pos[k] + 1) % passes[k].size();
            }
            to[i] += float((1.0 - wet) * x + wet * y);
        }
    }
}

void synth_chatter(Stereo& out, uint64_t seed)
{
    Rng rng(seed);
    double const length = seconds_of(out);
    Stereo dry(out.frames, out.rate);
    for (int v = 0; v < 11; ++v)
        voice(dry, rng, length);
    for (double t = rng.exponential(0.35); t < length; t += rng.exponential(0.35)) {
        double const pan = rng.range(-0.7, 0.7);
        clink(dry, rng, t, pan);
        if (rng.chance(0.35))
            clink(dry, rng, t + rng.range(0.08, 0.25), pan);
    }
    room(dry, out, 0.35);
    // Room tone: ventilation and the distant street.
    std::array<PinkNoise, 2> pink;
    std::array<Biquad, 2> low;
    for (int c = 0; c < 2; ++c)
        low[c].lowpass(out.rate, 500, 0.7);
    for (size_t i = 0; i < out.frames; ++i)
        out.add(i, 0.04 * low[0].process(pink[0].next(rng)), 0.04 * low[1].process(pink[1].next(rng)));
}

// Folds the part beyond `loop` frames back over the start with an equal-power
// cross-fade (the layers are uncorrelated noise, so power, not amplitude, is
// kept). Frame loop-1 stays as synthesised and frame 0 becomes frame `loop`
// of the synthesis, its direct successor.
void fold_into_loop(std::vector<float>& samples, size_t loop, size_t fade)
{
    for (size_t i = 0; i < fade; ++i) {
        double const angle = 0.5 * PI * double(i) / double(fade);
        samples[i] = float(samples[i] * std::sin(angle) + samples[loop + i] * std::cos(angle));
    }
    samples.resize(loop);
}

} // namespace

Stereo synthesise_loop(SoundRecipe const& recipe, double rate)
{
    size_t const loop = size_t(LOOP_SECONDS * rate);
    size_t const fade = size_t(FADE_SECONDS * rate);
    Stereo sound(loop + fade, rate);
    recipe.synthesise(sound, recipe.seed);
    fold_into_loop(sound.left, loop, fade);
    fold_into_loop(sound.right, loop, fade);
    sound.frames = loop;
    return sound;
}

std::vector<SoundRecipe> const& sound_recipes()
{
    static std::vector<SoundRecipe> const recipes = {
        { "rain.mp3", 0x7261696e01ull, synth_rain },
        { "forest.mp3", 0x666f726573ull, synth_forest },
        { "ocean.mp3", 0x6f6365616eull, synth_ocean },
        { "thunderstorm.mp3", 0x7468756e64ull, synth_thunderstorm },
        { "fire.mp3", 0x6669726501ull, synth_fire },
        { "wind.mp3", 0x77696e6401ull, synth_wind },
        { "stream.mp3", 0x73747265616dull, synth_stream },
        { "river.mp3", 0x7269766572ull, synth_river },
        { "cricket.mp3", 0x637269636bull, synth_cricket },
        { "chatter.mp3", 0x6368617474ull, synth_chatter },
    };
    return recipes;
}

} // namespace moodgen
