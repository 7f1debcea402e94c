#include "models.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tools::packgen {

namespace {

// Sculpted profile: the taller caps of the upper rows ring a little lower.
constexpr double ROW_PITCH[] = { 0.9, 0.94, 1.0, 1.05, 1.0, 0.93 };

// Every slice opens on its first strong transient: the force that makes it
// begins this long after the slice's first sample (which stays silent).
constexpr double ONSET = 2.0 / SAMPLE_RATE;

// The room a keyboard is heard in: a small furnished room whose answer
// fades by this much per millisecond (about 0.45 s to -60 dB) and is heard
// mostly between these frequencies.
constexpr double ROOM_DB_PER_MS = 0.13;
constexpr double ROOM_LO = 180;
constexpr double ROOM_HI = 5500;

// Slices hold the room's answer until it is some 50 dB down.
constexpr double PRESS_SECONDS = 0.17;
constexpr double RELEASE_SECONDS = 0.16;
constexpr double MOUSE_SECONDS = 0.17;

// The centre of a pulse of `width` that begins at `at`.
double from(double at, double width)
{
    return at + width / 2;
}

double row_pitch(const KeyPlace& place)
{
    const int row = std::clamp(static_cast<int>(place.row + 0.5), 0, 5);
    return ROW_PITCH[row];
}

// What sets one key apart from its neighbours: its cap's size and row,
// how squarely the finger meets it, and where it sits on the plate.
struct KeyVoice {
    double size;
    bool stabilised;
    double pitch;        // of the cap's modes
    double tilt;         // brightness: gain per octave above 2 kHz
    double plate;        // how well it couples into the plate (near a screw or not)
    std::uint64_t board; // the plate's and case's modes are the board's own
};

KeyVoice voice_of(const KeyboardRecipe& r, const KeyPlace& place, Rng& rng)
{
    KeyVoice v {};
    v.board = r.seed;
    v.size = place.length();
    v.stabilised = place.stabilised();
    v.pitch = std::pow(v.size, -0.45) * row_pitch(place) * rng.jitter(0.08);
    // A glancing blow or a cap that sits a little loose is duller; the
    // long caps are duller still.
    v.tilt = std::exp(r.spread * rng.gauss()) * std::pow(v.size, -0.4);
    const double x = place.x / BOARD_WIDTH;
    const double y = (place.row + 0.5) / BOARD_DEPTH;
    v.plate = (0.8 + 0.4 * std::fabs(std::sin(std::numbers::pi * 2 * x) * std::sin(std::numbers::pi * y)))
        * rng.jitter(0.2);
    // A long cap moves more air and couples harder into the case.
    v.plate *= 1.0 + 0.4 * std::min(v.size - 1.0, 1.5);
    return v;
}

// One contact of a blow: when, how hard, and how long it lasts against the
// blow's usual contact time (above 1 softer and darker). A knock of the cap
// on its own stem rings the cap alone.
struct Hit {
    double at;
    double strength;
    double softness;
    bool cap_only = false;
};

// A blow of finite contact time drives little that rings faster than it:
// the highest frequency its force and its rub reach, Hz, for a contact
// time in seconds.
double reach_of(double contact)
{
    return std::min(1.6 / contact, 19000.0);
}

// One blow: force pulses as long as the contacts ring every band, and each
// contact rubs out a short burst of noise that reaches as high as it is
// short.
void strike(Buffer& out, Rng& rng, const Blow& blow, std::span<const Hit> hits, const KeyVoice& v, double pitch = 1.0)
{
    const double contact = blow.contact * rng.jitter(0.25) * std::pow(v.size, 0.2);
    // The cap feels every contact, the board only those that reach it.
    Buffer cap_force(out.size()), board_force(out.size());
    double shortest = 1.0;
    for (const Hit& h : hits) {
        const double width = contact * h.softness;
        add_pulse(cap_force, from(h.at, width), width, h.strength);
        if (!h.cap_only)
            add_pulse(board_force, from(h.at, width), width, h.strength);
        shortest = std::min(shortest, width);
    }
    const double reach = reach_of(shortest);
    std::vector<Mode> cap_modes, board_modes;
    for (const Band& b : blow.bands) {
        Band band = b;
        band.gain *= rng.jitter(0.15);
        if (b.cap) {
            band_modes(cap_modes, band, rng, v.pitch * pitch, v.tilt, reach);
            continue;
        }
        if (b.hi > 1600) {
            band_modes(board_modes, band, rng, pitch, v.tilt, reach);
            continue;
        }
        // The plate and case ring in the same modes under every key; where
        // the key sits decides how strongly, and with which sign, it
        // drives each of them.
        Rng board(seed_for("board", v.board ^ static_cast<std::uint64_t>(b.lo * 1000 + b.hi)));
        const std::size_t first = board_modes.size();
        band.gain *= v.plate;
        band_modes(board_modes, band, board, pitch, v.tilt, reach);
        for (std::size_t k = first; k < board_modes.size(); ++k) {
            // One draw a statement: the order of draws within an expression is the
            // compiler's, and the packs must not depend on it.
            const double gain = rng.range(0.4, 1.6);
            board_modes[k].gain *= gain * (rng.uniform() < 0.5 ? -1.0 : 1.0);
            // The key's own mass pulls each mode a little.
            board_modes[k].freq *= rng.jitter(0.035);
        }
    }
    add_modes(out, cap_force, cap_modes);
    add_modes(out, board_force, board_modes);
    for (const Hit& h : hits) {
        // A knock is the hard cap on the hard stem: it rubs more than it rings.
        const double tick_level = rng.jitter(0.5) * (h.cap_only ? 0.8 : 1.0);
        const double tick_decay = rng.jitter(0.5);
        const double lo = blow.tick_cutoff * std::sqrt(v.tilt);
        add_tick(out, rng, h.at, blow.tick_decay * tick_decay, lo, std::max(reach_of(contact * h.softness), lo * 1.5),
            blow.tick * h.strength * tick_level * std::sqrt(v.tilt));
    }
}

void strike(Buffer& out, Rng& rng, const Blow& blow, double at, double strength, const KeyVoice& v, double pitch = 1.0)
{
    const Hit hit { at, strength, 1.0 };
    strike(out, rng, blow, std::span<const Hit>(&hit, 1), v, pitch);
}

// A stroke is never one instant blow: the cap, a little loose on its stem,
// knocks on it, the stem strikes the housing, bounces and lands again: two
// to four contacts within one to five milliseconds (`longest` at most), at
// random gaps and strengths. The stem's momentum (`strength`) is shared out
// among them. The loudest mostly comes 0.35 ms to `latest` seconds after
// the first, now and then it is the first; a knock ahead of it is short and bright
// (`knocks` times as hard as usual; without knocks a drag, as soft as a
// bounce), a bounce after it softer. `softness` stretches every contact.
std::vector<Hit> cluster(Rng& rng, double at, double strength, double softness, double latest, double longest,
    double knocks)
{
    const std::size_t count = 2 + static_cast<std::size_t>(rng.uniform() * 3.0);
    const double span = 0.001 * std::pow(longest / 0.001, rng.uniform());
    const double main = rng.uniform() < 0.85 ? rng.range(0.00035, std::min(latest, span)) : 0.0;
    std::vector<double> times = { 0.0, span };
    if (main > 0)
        times.push_back(main);
    while (times.size() < count)
        times.push_back(rng.range(0.0, span));
    std::sort(times.begin(), times.end());
    const auto loudest = static_cast<std::size_t>(std::find(times.begin(), times.end(), main) - times.begin());
    std::vector<Hit> hits;
    for (std::size_t k = 0; k < times.size(); ++k) {
        Hit h { at + times[k], strength, softness };
        if (k < loudest) {
            h.strength *= knocks > 0 ? knocks * rng.range(0.2, 0.4) : rng.range(0.45, 0.75);
            h.softness *= knocks > 0 ? rng.range(0.3, 0.6) : rng.range(0.7, 1.1);
            h.cap_only = knocks > 0;
        } else if (k > loudest) {
            // The later the bounce, the less is left of the blow.
            h.strength *= rng.range(0.08, 0.3) * std::exp(-(times[k] - times[loudest]) / 0.0025);
            h.softness *= rng.range(1.0, 1.6);
        }
        hits.push_back(h);
    }
    double total = 0;
    for (const Hit& h : hits)
        total += h.strength;
    for (Hit& h : hits)
        h.strength *= strength / total;
    return hits;
}

// A long cap bends as a bar, and the stabiliser wire knocks in its inserts
// just after the blow.
void stabiliser(const KeyboardRecipe& r, Buffer& out, Rng& rng, double at, double strength, const KeyVoice& v)
{
    const double bar = 400.0 / std::pow(v.size, 0.6);
    const Blow bend { 0.0006, 0.0, 0.001, 2000,
        { { bar, bar * 2, 0.008, 0.5, 14 }, { 1100, 4200, 0.004, 0.35 * r.rattle, 12 } } };
    strike(out, rng, bend, at, strength, v);
    const Blow knock { 0.00008, 0.15, 0.0004, 2500, { { 1100, 6000, 0.003, 0.35, 16 } } };
    strike(out, rng, knock, at + rng.range(0.0008, 0.0016), strength * r.rattle * 0.5, v);
    strike(out, rng, knock, at + rng.range(0.0025, 0.004), strength * r.rattle * 0.3, v);
}

// The desk's first reflection and the room; a gentle fade at the very end,
// where the room is already some 50 dB down.
void finish(const KeyboardRecipe& r, Buffer& out, Rng& rng)
{
    const double reflection_gain = rng.range(0.1, 0.2);
    const double reflection_delay = rng.range(0.0005, 0.0011);
    add_reflection(out, reflection_delay, reflection_gain);
    const double level = loudest_rms(out) * std::pow(10.0, -(r.room + rng.range(-3.0, 3.0)) / 20.0);
    add_room(out, rng, ONSET + 0.0005, level, ROOM_DB_PER_MS * rng.jitter(0.2), ROOM_LO, ROOM_HI);
    // What the room answers has the switch's colour too. No two housings
    // (and leaves) are quite alike: where the switch rings most differs.
    Voicing voicing = r.voicing;
    voicing.mid_hz *= rng.jitter(0.35);
    equalise(out, voicing);
    high_pass(out, 40);
    fade_out(out, 0.02);
}

// The key's event is played back as the blow it stands for, so the slice
// starts with that blow: the finger on the cap and the travel before it are
// left out. A press opens on the bottom-out; on a clicky switch on the
// click, the bottom-out following once the stem has travelled on; with a
// tactile one the leaf the leg snapped past still ringing.
// A release opens on the stem topping out.
Buffer press(const KeyboardRecipe& r, const KeyPlace& place, Rng& rng)
{
    const KeyVoice v = voice_of(r, place, rng);
    const double velocity = rng.jitter(0.3) * (v.stabilised ? 1.15 : 1.0);
    const double seconds = PRESS_SECONDS + (v.stabilised ? 0.04 : 0.0);
    Buffer out(samples_for(seconds));
    double bottom = ONSET;
    if (r.click > 0) {
        strike(out, rng, r.click_blow, ONSET, r.click * velocity, v);
        bottom = ONSET + r.click_gap * rng.jitter(0.35);
        // The stem slides on down the housing.
        add_noise(out, rng, ONSET + 0.001, bottom - ONSET, 0.002, r.friction_lo, r.friction_hi, r.friction * 0.4);
    }
    if (r.bump > 0) {
        // The leaf, flicked by the leg it has just let past, rings on into
        // the bottom-out; how squarely the leg met it differs from key to
        // key.
        strike(out, rng, r.bump_blow, ONSET, r.bump * velocity * rng.jitter(0.7), v);
    }
    const std::vector<Hit> hits = cluster(rng, bottom, velocity, 1.0, 0.0018, 0.005, r.knock);
    strike(out, rng, r.bottom, hits, v);
    if (v.stabilised)
        stabiliser(r, out, rng, bottom, velocity, v);
    // The spring, squeezed by the blow, rubs along the stem as it settles.
    add_noise(out, rng, bottom, 0.015 * rng.jitter(0.6), 0.0004, r.friction_lo, r.friction_hi, r.friction * velocity);
    finish(r, out, rng);
    return out;
}

Buffer release(const KeyboardRecipe& r, const KeyPlace& place, Rng& rng)
{
    const KeyVoice v = voice_of(r, place, rng);
    const double strength = r.release * rng.jitter(0.3);
    const double seconds = RELEASE_SECONDS + (v.stabilised ? 0.03 : 0.0);
    Buffer out(samples_for(seconds));
    // The stem, its legs dragging along the housing, meets the top of it
    // from below with the spring still pushing: longer, softer contacts than
    // the bottom-out's, so the release is darker than the press.
    const std::vector<Hit> hits = cluster(rng, ONSET, strength, 1.6, 0.0045, 0.006, 0.0);
    strike(out, rng, r.top, hits, v);
    if (r.click > 0) {
        // The jacket resets as the stem settles back: a smaller click.
        strike(out, rng, r.click_blow, ONSET + rng.range(0.0004, 0.0009), r.click * 0.4 * strength, v);
    }
    if (v.stabilised)
        stabiliser(r, out, rng, ONSET, strength * 0.5, v);
    // The spring unloads, rubbing along the stem all the way up.
    const double rub = 0.025 * rng.jitter(0.6);
    const double swell = rng.range(0.001, 0.004);
    add_noise(out, rng, ONSET, rub, swell, r.friction_lo * 0.6, r.friction_hi * 0.6, r.friction * 1.6 * strength);
    finish(r, out, rng);
    return out;
}

// ---- mouse ----

struct Button {
    double pitch;
    double level;
    bool wheel;
};

Button button_for(std::string_view name)
{
    struct Named {
        std::string_view name;
        Button button;
    };
    static constexpr Named BUTTONS[] = {
        { "MouseLeft", { 1.0, 1.0, false } },
        { "MouseRight", { 1.07, 0.95, false } },
        { "MouseMiddle", { 0.82, 0.85, false } },
        { "Mouse4", { 1.22, 0.7, false } },
        { "Mouse5", { 1.28, 0.7, false } },
        { "Mouse6", { 1.34, 0.65, false } },
        { "Mouse7", { 1.4, 0.65, false } },
        { "Mouse8", { 1.46, 0.6, false } },
        { "MouseWheelUp", { 1.5, 0.35, true } },
        { "MouseWheelDown", { 1.42, 0.35, true } },
    };
    for (const Named& b : BUTTONS) {
        if (b.name == name)
            return b.button;
    }
    return { 1.1, 0.8, false };
}

// The snap-action switch under every button: a leaf spring flipping over.
std::vector<Mode> snap_modes(double pitch)
{
    return { { 5600 * pitch, 0.0018, 0.6 }, { 7670 * pitch, 0.0014, 0.4 }, { 10250 * pitch, 0.001, 0.3 } };
}

Buffer chat(const Button& b, Rng& rng, bool down)
{
    const double pitch = b.pitch * (down ? 1.0 : 1.12) * rng.jitter(0.01);
    const double level = b.level * (down ? 1.0 : 0.7);
    const std::size_t n = samples_for(MOUSE_SECONDS);
    Buffer snap(n), lever(n), out(n);
    add_pulse(snap, from(ONSET, 0.00004), 0.00004, level);
    if (down && !b.wheel)
        add_pulse(snap, from(ONSET + 0.0007, 0.00004), 0.00004, 0.3 * level); // contact bounce
    add_pulse(lever, from(ONSET + 0.0004, 0.00015), 0.00015, (b.wheel ? 0.25 : 0.7) * level);
    add_modes(out, snap, snap_modes(pitch));
    const std::vector<Mode> shell = { { 2100 * pitch, 0.007, 1.0 }, { 3090 * pitch, 0.005, 0.7 },
        { 4160 * pitch, 0.004, 0.5 }, { 5460 * pitch, 0.003, 0.3 }, { 720 * pitch, 0.01, 0.35 } };
    add_modes(out, lever, shell);
    return out;
}

Buffer ping(const Button& b, Rng& rng, bool down)
{
    // A small struck bell: inharmonic partials with long decays.
    const double pitch = b.pitch * (down ? 1.0 : 1.335) * rng.jitter(0.005);
    // A wheel notch's spring snaps back as hard as it was pushed.
    const double level = b.level * (down || b.wheel ? 1.0 : 0.55);
    const double stretch = down ? 1.0 : 0.8;
    const std::size_t n = samples_for(MOUSE_SECONDS + (b.wheel ? 0.0 : 0.06));
    Buffer strike(n), snap(n), out(n);
    add_pulse(strike, from(ONSET, 0.00025), 0.00025, level);
    add_pulse(snap, from(ONSET, 0.00004), 0.00004, 0.15 * level);
    const double base = b.wheel ? 3200 * pitch / b.pitch : 1760 * pitch;
    const double decay = (b.wheel ? 0.2 : 1.0) * stretch;
    const std::vector<Mode> bell = { { base, 0.019 * decay, 1.0 }, { base * 2.0, 0.017 * decay, 0.3 },
        { base * 2.76, 0.014 * decay, 0.45 }, { base * 4.07, 0.01 * decay, 0.15 }, { base * 5.4, 0.008 * decay, 0.1 } };
    add_modes(out, strike, bell);
    add_modes(out, snap, snap_modes(b.pitch));
    return out;
}

Buffer wooden(const Button& b, Rng& rng, bool down)
{
    const double pitch = b.pitch * (down ? 1.0 : 1.25) * rng.jitter(0.01);
    const double level = b.level * (down || b.wheel ? 1.0 : 0.6);
    const std::size_t n = samples_for(MOUSE_SECONDS);
    Buffer strike(n), out(n);
    add_pulse(strike, from(ONSET, 0.0003), 0.0003, level);
    const double base = (b.wheel ? 1400 : 640) * pitch;
    // The hollow's air swings against the struck face (hence the sign); a
    // wheel notch barely moves it.
    const std::vector<Mode> bar = { { base, 0.013, 1.0 }, { base * 2.756, 0.009, 0.55 }, { base * 5.404, 0.006, 0.3 },
        { base * 8.933, 0.004, 0.15 }, { 250 * pitch, 0.01, b.wheel ? -0.2 : -0.45 } };
    add_modes(out, strike, bar);
    add_noise(out, rng, ONSET, 0.004, 0.0005, 800, 4000, 0.04 * level);
    return out;
}

Buffer vibrate(const Button& b, Rng& rng, bool down)
{
    // A small motor rattling its weight against the shell.
    const double motor = 160 * std::sqrt(b.pitch) * (down ? 1.0 : 1.12) * rng.jitter(0.01);
    const double level = b.level * (down ? 1.0 : 0.6);
    const double buzz = b.wheel ? 0.02 : (down ? 0.045 : 0.03);
    const std::size_t n = samples_for(MOUSE_SECONDS);
    Buffer kick(n), hits(n), out(n);
    // The weight's first swing knocks the shell hard; the buzz then runs on
    // softer until the motor stops.
    add_pulse(kick, from(ONSET, 0.0003), 0.0003, 0.35 * level);
    int cycle = 1;
    for (double t = ONSET + 1.0 / motor; t < buzz; t += 1.0 / motor, ++cycle) {
        const double env = 0.6 * (t > buzz - 0.02 ? (buzz - t) / 0.02 : 1.0);
        add_pulse(hits, t, 0.0009, 0.35 * level * env * (cycle % 2 ? 0.7 : 1.0));
    }
    const std::vector<Mode> shell = { { motor, 0.01, 0.5 }, { 420 * b.pitch, 0.006, 1.0 },
        { 1150 * b.pitch, 0.004, 0.6 }, { 2600 * b.pitch, 0.003, 0.3 } };
    add_modes(out, hits, shell);
    // The knock is a single blow: it rings the shell, not the motor's turn.
    add_modes(out, kick, std::span<const Mode>(shell).subspan(1));
    return out;
}

// A blow whose bands are heard more or less by where they lie: `low` at
// 400 Hz and below (the plate and case), `mid` at 2 kHz, `high` at 8 kHz and
// above, smoothly in between.
Blow scaled(Blow blow, double low, double mid, double high)
{
    for (Band& b : blow.bands) {
        const double octave = std::clamp(std::log2(std::sqrt(b.lo * b.hi) / 2000.0), -2.32, 2.0);
        const double edge = octave < 0 ? low : high;
        const double span = octave < 0 ? 2.32 : 2.0;
        b.gain *= std::pow(mid, 1.0 - std::fabs(octave) / span) * std::pow(edge, std::fabs(octave) / span);
    }
    return blow;
}

Blow joined(Blow blow, std::initializer_list<Band> more)
{
    blow.bands.insert(blow.bands.end(), more);
    return blow;
}

const std::vector<KeyboardRecipe>& keyboards()
{
    // Cap materials: ABS is thin and hard (bright, short contact), PBT thick
    // and dense (lower, damped, a softer contact).
    const Blow abs_cap { 0.00009, 1.9, 0.0006, 2500,
        { { 900, 2500, 0.005, 0.75, 30, true }, { 2500, 7000, 0.003, 1.0, 40, true },
            { 7000, 13000, 0.002, 1.2, 25, true } } };
    const Blow pbt_cap { 0.00014, 1.9, 0.0007, 2000,
        { { 700, 2000, 0.0045, 0.75, 30, true }, { 2000, 5500, 0.0025, 1.0, 35, true },
            { 5500, 11000, 0.0015, 0.6, 20, true } } };
    // The switch housing, the steel plate, the case and the spring.
    const std::initializer_list<Band> mx_board = { { 1800, 5000, 0.003, 0.45, 25 }, { 450, 1600, 0.009, 0.22, 50 },
        { 150, 450, 0.01, 0.08, 70 }, { 3500, 7500, 0.008, 0.05, 10 } };
    // Thick caps muffle what the switch itself radiates (the click).
    const double muffle = 0.7;

    enum class Switch { Red, Black, Brown, Blue };
    const auto mx = [&](std::string_view id, std::string_view name, std::string_view description,
                        std::vector<std::string_view> tags, std::uint64_t seed, Switch sw, bool abs,
                        std::uint32_t stem) {
        // Glossy white ABS, beige PBT; the stem in the switch's colour.
        const IconStyle icon { IconShape::Keycap, abs ? 0xD5D9DEu : 0xC2B9A5u, abs ? 0xFAFBFCu : 0xE6DFCFu, stem };
        const Blow cap = joined(abs ? abs_cap : pbt_cap, mx_board);
        KeyboardRecipe r { id, name, description, std::move(tags), seed, cap, scaled(cap, 0.4, 1.0, 1.3), 0.03, 2000,
            7000, 0, {}, 0, {}, 0, 0.7, 0.35, {}, 31, 1.0, icon };
        switch (sw) {
        case Switch::Red:
            // A light spring: the stem snaps down fast and clacks bright.
            r.voicing = { -5, -3, 7 };
            // The spring throws the light stem back up nearly as fast.
            r.release = 0.8;
            break;
        case Switch::Black:
            // A stiff spring: the stem comes down harder, the plate and case
            // take more of it, and it slams back up.
            r.voicing = { -2, -4, -7 };
            r.bottom = joined(cap,
                { { 150, 450, 0.012, 0.1, 40 }, { 500, 1100, 0.009, 0.5, 70 }, { 3000, 6000, 0.015, 0.1, 12 } });
            r.bottom.tick *= 2.0;
            r.friction = 0.09;
            r.friction_lo = 1200;
            r.friction_hi = 4500;
            r.release = 0.7;
            break;
        case Switch::Brown:
            r.bump = 0.65;
            r.bump_blow = { 0.0004, 0.1, 0.0006, 1500,
                { { 600, 2200, 0.004, 0.8, 25 }, { 2500, 4000, 0.002, 0.4, 10 } } };
            r.voicing = { -2, 11, -3 };
            r.bottom.tick *= 4.2;
            // How far the leg rides up the leaf before the stem drops differs
            // more from key to key than any other part of a press.
            r.spread = 0.26;
            // The housing's ring carries into the room: a little less of it.
            r.room = 33;
            break;
        case Switch::Blue:
            r.click = abs ? 1.2 : 1.2 * muffle;
            r.click_blow = { 0.00004, 0.6, 0.00025, 4000, { { 3500, 11000, 0.0007, 1.0, 30 } } };
            r.click_gap = 0.007;
            // The jacket drives the stem back up harder than a bare spring.
            r.release = 0.8;
            // The jacket rattles in the housing as the stem bottoms out.
            r.voicing = { -3, 0, 3 };
            r.bottom = joined(cap, { { 4000, 10000, 0.002, abs ? 1.2 : 1.2 * muffle, 30 } });
            // The stem lands on a housing still ringing from the click: it
            // strikes hard and bright enough to be heard as a second blow.
            r.bottom.tick *= 1.2;
            break;
        }
        // Thin ABS rings brighter than thick PBT through any switch.
        r.voicing.high_db += abs ? 1.0 : -3.0;
        r.voicing.mid_hz *= abs ? 1.15 : 0.9;
        r.top = scaled(r.bottom, 0.8, 1.0, 1.0);
        return r;
    };

    static const std::vector<KeyboardRecipe> recipes = [&] {
        std::vector<KeyboardRecipe> list;
        {
            Blow oreo = joined(pbt_cap,
                { { 1500, 4000, 0.0025, 0.45, 20 }, { 400, 1200, 0.007, 0.35, 30 }, { 120, 400, 0.009, 0.08, 24 } });
            // Lubed stems slide in without a rattle; the hard caps still
            // meet them with a crisp tick.
            oreo.tick *= 1.5;
            KeyboardRecipe r { "eg-oreo", "EG Oreo",
                "Deep, muted tactile switches under thick PBT caps: smooth, lubed and creamy.",
                { "built-in", "tactile", "pbt", "deep" }, 0x0E0001, oreo, scaled(oreo, 0.8, 0.9, 0.8), 0.012, 1200,
                4000, 0.35, { 0.0005, 0.05, 0.0006, 1200, { { 400, 1600, 0.005, 0.8, 25 } } }, 0, {}, 0, 0.75, 0.12, {},
                31, 1.0, { IconShape::Keycap, 0xF2EFE9u, 0x1D1D1Fu, 0xF2EFE9u } };
            list.push_back(std::move(r));
        }
        {
            // Clear polycarbonate rings longer and higher than nylon.
            const Blow crystal = joined(abs_cap,
                { { 2500, 8000, 0.005, 0.8, 40 }, { 600, 2000, 0.01, 0.3, 30 }, { 200, 600, 0.01, 0.05, 12 },
                    { 5000, 9000, 0.015, 0.06, 10 } });
            KeyboardRecipe r { "eg-crystal-purple", "EG Crystal Purple",
                "Tactile switches in clear polycarbonate housings: bright, glassy and ringing.",
                { "built-in", "tactile", "bright" }, 0x0E0002, crystal, scaled(crystal, 0.8, 1.0, 1.0), 0.03, 2500,
                8000, 0.45, { 0.0003, 0.15, 0.0005, 2000, { { 1200, 3500, 0.003, 0.7, 25 } } }, 0, {}, 0, 0.65, 0.3, {},
                31, 1.0, { IconShape::Keycap, 0x8E6FD8u, 0xB9A2F0u, 0x5B2FB0u } };
            list.push_back(std::move(r));
        }
        list.push_back(mx("cherrymx-red-abs", "Cherry MX Red (ABS)",
            "Light linear switches with thin ABS caps: smooth travel, a bright clack at the bottom.",
            { "built-in", "linear", "abs" }, 0x0C0001, Switch::Red, true, 0xD7263Du));
        list.push_back(mx("cherrymx-red-pbt", "Cherry MX Red (PBT)",
            "Light linear switches with thick PBT caps: smooth travel, a dull, deeper bottom-out.",
            { "built-in", "linear", "pbt" }, 0x0C0002, Switch::Red, false, 0xD7263Du));
        list.push_back(mx("cherrymx-blue-abs", "Cherry MX Blue (ABS)",
            "Clicky switches with thin ABS caps: a sharp click on the way down and a lighter one back up.",
            { "built-in", "clicky", "abs" }, 0x0C0003, Switch::Blue, true, 0x2A6FDBu));
        list.push_back(mx("cherrymx-blue-pbt", "Cherry MX Blue (PBT)",
            "Clicky switches with thick PBT caps: the click over a deeper, damped bottom-out.",
            { "built-in", "clicky", "pbt" }, 0x0C0004, Switch::Blue, false, 0x2A6FDBu));
        list.push_back(mx("cherrymx-black-abs", "Cherry MX Black (ABS)",
            "Heavy linear switches with thin ABS caps: a stiff spring that slams back on release.",
            { "built-in", "linear", "abs", "heavy" }, 0x0C0005, Switch::Black, true, 0x1A1A1Au));
        list.push_back(mx("cherrymx-black-pbt", "Cherry MX Black (PBT)",
            "Heavy linear switches with thick PBT caps: a stiff spring, a deep and solid return.",
            { "built-in", "linear", "pbt", "heavy" }, 0x0C0006, Switch::Black, false, 0x1A1A1Au));
        list.push_back(mx("cherrymx-brown-abs", "Cherry MX Brown (ABS)",
            "Tactile switches with thin ABS caps: a soft bump and a bright bottom-out.",
            { "built-in", "tactile", "abs" }, 0x0C0007, Switch::Brown, true, 0x8B5A2Bu));
        list.push_back(mx("cherrymx-brown-pbt", "Cherry MX Brown (PBT)",
            "Tactile switches with thick PBT caps: a soft bump and a muted bottom-out.",
            { "built-in", "tactile", "pbt" }, 0x0C0008, Switch::Brown, false, 0x8B5A2Bu));
        {
            // The rubber dome soaks up the blow: a soft contact, short rings,
            // the deep body of the housing and case.
            const Blow dome { 0.0003, 6.5, 0.0008, 2500,
                { { 600, 1800, 0.006, 0.6, 30, true }, { 1800, 5000, 0.0015, 0.9, 30, true },
                    { 5000, 10000, 0.0007, 0.6, 15, true }, { 300, 800, 0.01, 0.22, 40 },
                    { 120, 300, 0.012, 0.06, 24 } } };
            KeyboardRecipe r { "topre-purple-hybrid-pbt", "Topre Purple Hybrid (PBT)",
                "Rubber domes over conical springs with PBT caps: a soft, deep thock and a hollow return.",
                { "built-in", "rubber-dome", "pbt", "thock" }, 0x070001, dome, scaled(dome, 0.9, 1.0, 1.0), 0.015, 700,
                2500, 0, {}, 0, {}, 0, 0.7, 0.08, {}, 31, 1.0,
                { IconShape::DomeKeycap, 0xA69CC4u, 0xD9D4E8u, 0x6B4FA3u } };
            // The cap sits loose on the slider and knocks on it hard; the
            // dome muffles what rings above that first knock.
            r.knock = 1.6;
            r.voicing = { 0, 0, -4 };
            list.push_back(std::move(r));
        }
        // The stem tops out cushioned by the spring that drives it: a softer
        // contact than the bottom-out's, its upper bands duller.
        for (KeyboardRecipe& r : list) {
            r.top = scaled(r.top, 1.0, 1.0, 0.5);
            r.top.tick *= 0.8;
            r.release *= 1.2;
        }
        return list;
    }();
    return recipes;
}

} // namespace

std::span<const KeyboardRecipe> keyboard_recipes()
{
    return keyboards();
}

std::span<const MouseRecipe> mouse_recipes()
{
    static const std::vector<MouseRecipe> recipes = {
        { "chat", "Chat", "A crisp, light office-mouse click with a tiny contact bounce.",
            { "built-in", "mouse", "crisp" }, 0x3A0001, MouseVoice::Chat, 1.0,
            { IconShape::Mouse, 0x2F3136u, 0xFFFFFFu, 0x43B581u } },
        { "ping", "Ping", "Every click rings a small bell; the release answers a fourth higher.",
            { "built-in", "mouse", "tonal" }, 0x3A0002, MouseVoice::Ping, 0.8,
            { IconShape::Mouse, 0xE9EDF2u, 0x7A8594u, 0x1FB5C4u } },
        { "wooden", "Wooden", "A hollow knock on a small wooden block.", { "built-in", "mouse", "wood" }, 0x3A0003,
            MouseVoice::Wooden, 1.0, { IconShape::Mouse, 0xB07A45u, 0x5A3414u, 0x7A4B22u } },
        { "vibrate", "Vibrate", "A short haptic buzz, like a motor rattling under the button.",
            { "built-in", "mouse", "buzz" }, 0x3A0004, MouseVoice::Vibrate, 1.0,
            { IconShape::Mouse, 0x30343Cu, 0xFFFFFFu, 0xFF8A3Du } },
    };
    return recipes;
}

KeySound synthesize_key(const KeyboardRecipe& recipe, std::string_view name)
{
    const KeyPlace place = key_place(name);
    Rng rng(seed_for(name, recipe.seed));
    KeySound sound;
    sound.press = press(recipe, place, rng);
    sound.release = release(recipe, place, rng);
    return sound;
}

KeySound synthesize_button(const MouseRecipe& recipe, std::string_view name)
{
    const Button button = button_for(name);
    Rng rng(seed_for(name, recipe.seed));
    const auto voice = [&](bool down) {
        switch (recipe.voice) {
        case MouseVoice::Chat:
            return chat(button, rng, down);
        case MouseVoice::Ping:
            return ping(button, rng, down);
        case MouseVoice::Wooden:
            return wooden(button, rng, down);
        case MouseVoice::Vibrate:
            return vibrate(button, rng, down);
        }
        return Buffer {};
    };
    KeySound sound;
    sound.press = voice(true);
    sound.release = voice(false);
    // The same room as the keyboards', until it has died away.
    for (Buffer* b : { &sound.press, &sound.release }) {
        const double level = loudest_rms(*b) * std::pow(10.0, -(31 + rng.range(-1.5, 1.5)) / 20.0);
        add_room(*b, rng, ONSET + 0.0005, level, ROOM_DB_PER_MS * rng.jitter(0.1), ROOM_LO, ROOM_HI);
        high_pass(*b, 40);
        fade_out(*b, 0.02);
    }
    return sound;
}

} // namespace tools::packgen
