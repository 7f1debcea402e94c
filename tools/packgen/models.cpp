#include "models.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tools::packgen {

namespace {

// Ratios of a small, stiff shell (a keycap rings roughly like a clamped
// plate) and of a free bar (long caps bend along their length).
constexpr double CAP_RATIOS[] = { 1.0, 1.53, 2.11, 2.44, 2.97, 3.58, 4.16, 4.92 };
constexpr double BAR_RATIOS[] = { 1.0, 2.756, 5.404, 8.933 };
// A small plastic box, and a coil spring's surge modes.
constexpr double HOUSING_RATIOS[] = { 1.0, 1.41, 1.87, 2.63 };
constexpr double SPRING_RATIOS[] = { 1.0, 2.02, 3.05, 4.11 };
constexpr double CLICK_RATIOS[] = { 1.0, 1.38, 1.91, 2.55, 3.2 };
// Sculpted profile: the taller caps of the upper rows ring a little lower.
constexpr double ROW_PITCH[] = { 0.94, 0.95, 0.99, 1.02, 1.0, 0.97 };

double row_pitch(const KeyPlace& place)
{
    const int row = std::clamp(static_cast<int>(place.row + 0.5), 0, 5);
    return ROW_PITCH[row];
}

std::vector<Mode> cap_modes(const KeyboardRecipe& r, const KeyPlace& place, Rng& rng, double pitch)
{
    std::vector<Mode> modes;
    const double size = place.length();
    const double base = r.cap.freq * std::pow(size, -0.62) * row_pitch(place) * pitch;
    const double decay = r.cap.decay * std::pow(size, 0.35);
    // On a long cap the bending modes below take over from the shell's.
    double gain = r.cap.gain / std::sqrt(size);
    for (std::size_t k = 0; k < std::size(CAP_RATIOS); ++k) {
        modes.push_back({ base * CAP_RATIOS[k] * rng.jitter(0.03),
            decay / (1.0 + 0.35 * static_cast<double>(k)) * rng.jitter(0.1), gain * rng.jitter(0.2) });
        gain *= r.cap_bright;
    }
    if (size >= 1.75) {
        // A long cap also bends as a bar: the deep part of a space bar.
        const double bar = r.cap.freq * 0.9 / size * row_pitch(place) * pitch;
        double g = r.cap.gain * 0.9 * std::min(1.0, (size - 1.0) / 1.25);
        for (std::size_t k = 0; k < std::size(BAR_RATIOS); ++k) {
            modes.push_back({ bar * BAR_RATIOS[k] * rng.jitter(0.02),
                decay * 1.6 / (1.0 + 0.5 * static_cast<double>(k)), g });
            g *= 0.5 + 0.3 * r.cap_bright;
        }
    }
    return modes;
}

// Modes of a body with fixed ratios; `fall` is the gain ratio between
// neighbouring modes.
std::vector<Mode> series_modes(const Body& body, std::span<const double> ratios, double pitch, double fall,
    Rng& rng)
{
    std::vector<Mode> modes;
    double gain = body.gain;
    for (std::size_t k = 0; k < ratios.size(); ++k) {
        modes.push_back({ body.freq * ratios[k] * pitch * rng.jitter(0.02),
            body.decay / (1.0 + 0.3 * static_cast<double>(k)) * rng.jitter(0.08), gain });
        gain *= fall;
    }
    return modes;
}

// Modes of a rectangular plate the size of the board, each weighted by
// its shape where the key sits: keys near a node barely excite that mode,
// which is what makes neighbouring rows sound a little different.
std::vector<Mode> board_modes(const Body& body, const KeyPlace& place, int across, int deep, double gain,
    Rng& rng)
{
    std::vector<Mode> modes;
    // A stabilised key also presses on the plate at its two stabiliser
    // housings, towards its ends.
    const double reach = place.stabilised() ? 0.4 * place.width : 0.0;
    const double points[] = { (place.x - reach) / BOARD_WIDTH, place.x / BOARD_WIDTH,
        (place.x + reach) / BOARD_WIDTH };
    const double y = (place.row + 0.5) / BOARD_DEPTH;
    const auto term = [](int m, int n) {
        return std::pow(m / BOARD_WIDTH, 2) + std::pow(n / BOARD_DEPTH, 2);
    };
    const double lowest = term(1, 1);
    for (int m = 1; m <= across; ++m) {
        for (int n = 1; n <= deep; ++n) {
            const double ratio = term(m, n) / lowest;
            double shape = 0;
            for (double x : points)
                shape += std::sin(std::numbers::pi * m * x) * std::sin(std::numbers::pi * n * y) / 3.0;
            const double weight = (shape < 0 ? -1.0 : 1.0) * (0.3 + 0.7 * std::fabs(shape));
            modes.push_back({ body.freq * ratio * rng.jitter(0.01), body.decay / std::sqrt(ratio),
                gain * body.gain * weight / std::sqrt(static_cast<double>(m * n)) });
        }
    }
    return modes;
}

std::vector<Mode> wire_modes(Rng& rng, double pitch)
{
    const double base = rng.range(1100, 1500) * pitch;
    return { { base, 0.012, 1.0 }, { base * 2.756, 0.008, 0.6 }, { base * 5.404, 0.005, 0.35 } };
}

// Forces on each body during one event.
struct Forces {
    Buffer cap, housing, board, spring, click, wire;

    explicit Forces(std::size_t n) : cap(n), housing(n), board(n), spring(n), click(n), wire(n) {}
};

// Rings every body with its force and finishes the slice.
Buffer ring(const KeyboardRecipe& r, const KeyPlace& place, Rng& rng, const Forces& f, double pitch,
    std::size_t length)
{
    Buffer out(length);
    const double size = place.length();
    const std::vector<Mode> cap = cap_modes(r, place, rng, pitch);
    add_modes(out, f.cap, cap);
    add_modes(out, f.housing, series_modes(r.housing, HOUSING_RATIOS, pitch, 0.6, rng));
    add_modes(out, f.spring, series_modes(r.spring, SPRING_RATIOS, 1.0, 0.5, rng));
    add_modes(out, f.board, board_modes(r.plate, place, 5, 2, 1.0, rng));
    // Large keys move more air and couple harder into the case.
    add_modes(out, f.board, board_modes(r.board, place, 3, 2, 1.0 + 0.5 * std::min(size - 1.0, 1.5), rng));
    add_modes(out, f.click, series_modes({ r.click_freq, 0.0022, 1.0 }, CLICK_RATIOS, 1.0, 0.75, rng));
    // The rattle follows the board's voice: a deep board gets a duller one,
    // so it does not stand out above its caps.
    add_modes(out, f.wire, wire_modes(rng, std::sqrt(r.cap.freq / 2000.0)));
    // The cap shakes a little with the rattle.
    std::vector<Mode> shaken = cap;
    for (Mode& m : shaken)
        m.gain *= 0.4;
    add_modes(out, f.wire, shaken);
    return out;
}

void add_rattle(const KeyboardRecipe& r, Forces& f, Rng& rng, double at, double strength)
{
    // The wire's ends knock in their inserts just after the blow.
    add_pulse(f.wire, at + rng.range(0.0006, 0.0014), 0.00008, r.rattle * 0.5 * strength);
    add_pulse(f.wire, at + rng.range(0.002, 0.0035), 0.0001, r.rattle * 0.3 * strength);
}

void finish(Buffer& out)
{
    high_pass(out, 40);
    add_reflection(out, 0.0017, 0.18);
    fade_out(out, 0.012);
}

// Every slice opens on its first strong transient: the force that makes it
// begins this long after the slice's first sample (which stays silent).
constexpr double ONSET = 2.0 / SAMPLE_RATE;

// The centre of a pulse of `width` that begins at `at`.
double from(double at, double width)
{
    return at + width / 2;
}

// The key's event is played back as the blow it stands for, so the slice
// starts with that blow: the finger on the cap, the travel's scrape and a
// tactile bump all come before it and are left out, or, where they shape
// the switch's voice, follow just after it. A press opens on the bottom-out
// (on a clicky switch on the click, which the bottom-out follows); a release
// on the stem topping out.
Buffer press(const KeyboardRecipe& r, const KeyPlace& place, Rng& rng)
{
    const double size = place.length();
    const bool stab = place.stabilised();
    const double velocity = rng.jitter(0.12) * (stab ? 1.15 : 1.0);
    const double travel = r.travel * rng.jitter(0.1) * (stab ? 1.1 : 1.0);
    // A heavier cap meets the stem more softly.
    const double width = r.contact * rng.jitter(0.1) * std::pow(size, 0.25);
    // From the click to the bottom-out the stem has already gathered speed:
    // a short way, and the two blows fuse into one clack.
    const double bottom = r.click > 0 ? ONSET + 0.25 * travel : ONSET;
    const double seconds = bottom + 0.075 + (stab ? 0.05 : 0.0) + 0.01 * (size - 1.0);
    const std::size_t n = samples_for(seconds);
    Forces f(n);
    Buffer scrape(n);

    if (r.click > 0) {
        // The jacket snaps down and hits the housing floor a moment later;
        // the stem passes the blow on to the cap.
        add_pulse(f.click, from(ONSET, 0.00004), 0.00004, r.click * velocity);
        add_pulse(f.click, from(ONSET + 0.0009, 0.00006), 0.00006, r.click * 0.45 * velocity);
        add_pulse(f.cap, from(ONSET, 0.00012), 0.00012, r.click * 0.25 * velocity);
    }
    add_pulse(f.cap, from(bottom, width), width, velocity);
    add_pulse(f.housing, from(bottom, width), width, velocity);
    add_pulse(f.spring, from(bottom, width), width, velocity);
    // The plate and case feel the blow through the housing, softened.
    add_pulse(f.board, from(bottom, width * 2.2), width * 2.2, velocity);
    // The spring, squeezed by the blow, rubs along the stem as it settles.
    add_noise(scrape, rng, bottom, travel, 0.0003, r.friction_lo, r.friction_hi, r.friction * velocity);
    if (r.bump > 0) {
        // The stem bounces off the bottom and its leg brushes the bump.
        const double at = bottom + 0.0015 + 0.1 * travel;
        add_pulse(f.cap, from(at, 0.0008), 0.0008, r.bump * 0.3 * velocity);
        add_pulse(f.housing, from(at, 0.0006), 0.0006, r.bump * 0.4 * velocity);
        add_noise(scrape, rng, at, 0.004, 0.0008, r.friction_lo, r.friction_hi * 0.8, r.friction * 1.5 * r.bump);
    }
    if (r.mechanism == Mechanism::Dome) {
        // The collapsed dome is squashed flat under the stem: a soft, deep
        // push that lasts a little longer than the blow, heavier under a
        // large cap.
        const double mass = 1.0 + 0.5 * (size - 1.0);
        add_pulse(f.cap, from(bottom, 0.0015), 0.0015, 0.35 * velocity * mass);
        add_pulse(f.board, from(bottom, 0.0015), 0.0015, 0.25 * velocity * mass);
    }
    if (stab)
        add_rattle(r, f, rng, bottom, velocity);

    Buffer out = ring(r, place, rng, f, 1.0, n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] += scrape[i];
    finish(out);
    return out;
}

Buffer release(const KeyboardRecipe& r, const KeyPlace& place, Rng& rng)
{
    const bool stab = place.stabilised();
    const double velocity = rng.jitter(0.15);
    const double rise = r.travel * 0.8 * rng.jitter(0.1);
    const double top = ONSET;
    const double seconds = top + 0.06 + (stab ? 0.035 : 0.0);
    const std::size_t n = samples_for(seconds);
    Forces f(n);
    Buffer scrape(n);

    const double strength = r.release * velocity;
    const double width = r.contact * 0.8 * rng.jitter(0.1);
    add_pulse(f.housing, from(top, width), width, strength * 1.2);
    add_pulse(f.cap, from(top, width), width, strength * 0.5);
    add_pulse(f.spring, from(top, width), width, strength * 1.2);
    add_pulse(f.board, from(top, width * 2.0), width * 2.0, strength * 0.35);
    // The spring, stretched out, still rubs as it comes to rest.
    add_noise(scrape, rng, top, rise, 0.0003, r.friction_lo * 1.1, r.friction_hi * 1.1,
        r.friction * 0.7 * velocity);
    if (r.bump > 0)
        add_pulse(f.housing, from(top + 0.001, 0.0008), 0.0008, r.bump * 0.2 * velocity);
    if (r.click > 0) {
        // The jacket resets as the stem settles back: a smaller click.
        add_pulse(f.click, from(top + 0.0006, 0.00005), 0.00005, r.click * 0.4 * velocity);
    }
    if (stab)
        add_rattle(r, f, rng, top, strength * 0.7);

    // The stem strikes the top of the housing from below: the blow reaches
    // the cap through the stem's upper end and favours higher modes, heard
    // as the higher pitch of the upstroke.
    Buffer out = ring(r, place, rng, f, r.release_pitch, n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] += scrape[i];
    finish(out);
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
    const std::size_t n = samples_for(b.wheel ? 0.03 : 0.06);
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
    const std::size_t n = samples_for(b.wheel ? 0.08 : (down ? 0.26 : 0.2));
    Buffer strike(n), snap(n), out(n);
    add_pulse(strike, from(ONSET, 0.00025), 0.00025, level);
    add_pulse(snap, from(ONSET, 0.00004), 0.00004, 0.15 * level);
    const double base = b.wheel ? 3200 * pitch / b.pitch : 1760 * pitch;
    const double decay = (b.wheel ? 0.2 : 1.0) * stretch;
    const std::vector<Mode> bell = { { base, 0.15 * decay, 1.0 }, { base * 2.0, 0.09 * decay, 0.3 },
        { base * 2.76, 0.07 * decay, 0.45 }, { base * 4.07, 0.045 * decay, 0.15 },
        { base * 5.4, 0.03 * decay, 0.1 } };
    add_modes(out, strike, bell);
    add_modes(out, snap, snap_modes(b.pitch));
    return out;
}

Buffer wooden(const Button& b, Rng& rng, bool down)
{
    const double pitch = b.pitch * (down ? 1.0 : 1.25) * rng.jitter(0.01);
    const double level = b.level * (down || b.wheel ? 1.0 : 0.6);
    const std::size_t n = samples_for(b.wheel ? 0.04 : 0.12);
    Buffer strike(n), out(n);
    add_pulse(strike, from(ONSET, 0.0003), 0.0003, level);
    const double base = (b.wheel ? 1400 : 640) * pitch;
    // The hollow's air swings against the struck face (hence the sign); a
    // wheel notch barely moves it.
    const std::vector<Mode> bar = { { base, 0.03, 1.0 }, { base * 2.756, 0.018, 0.55 },
        { base * 5.404, 0.011, 0.3 }, { base * 8.933, 0.007, 0.15 },
        { 250 * pitch, 0.022, b.wheel ? -0.2 : -0.45 } };
    add_modes(out, strike, bar);
    add_noise(out, rng, ONSET, 0.004, 0.0005, 800, 4000, 0.04 * level);
    return out;
}

Buffer vibrate(const Button& b, Rng& rng, bool down)
{
    // A small motor rattling its weight against the shell.
    const double motor = 160 * std::sqrt(b.pitch) * (down ? 1.0 : 1.12) * rng.jitter(0.01);
    const double level = b.level * (down ? 1.0 : 0.6);
    const double buzz = b.wheel ? 0.025 : (down ? 0.075 : 0.035);
    const std::size_t n = samples_for(buzz + 0.05);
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

const std::vector<KeyboardRecipe>& keyboards()
{
    // Cap materials: ABS is thin and hard (high, ringing, short contact),
    // PBT thick and dense (lower, damped, softer contact).
    const Body abs_cap { 2500, 0.011, 1.0 };
    const Body pbt_cap { 1750, 0.0065, 0.85 };
    const double abs_bright = 0.78, pbt_bright = 0.62;
    const double abs_contact = 0.00011, pbt_contact = 0.00019;
    const Body mx_housing { 3300, 0.004, 0.45 };
    const Body steel_plate { 900, 0.02, 0.12 };
    const Body mx_case { 260, 0.018, 0.35 };
    // Thick caps muffle what the switch itself radiates (the click).
    const double muffle = 0.6;

    const auto mx = [&](std::string_view id, std::string_view name, std::string_view description,
                        std::vector<std::string_view> tags, std::uint64_t seed, Mechanism mechanism,
                        bool abs, Body spring, double travel, double bump, double click,
                        double release, std::uint32_t stem) {
        // Glossy white ABS, beige PBT; the stem in the switch's colour.
        const IconStyle icon { IconShape::Keycap, abs ? 0xD5D9DEu : 0xC2B9A5u, abs ? 0xFAFBFCu : 0xE6DFCFu,
            stem };
        return KeyboardRecipe { id, name, description, std::move(tags), seed, mechanism,
            abs ? abs_cap : pbt_cap, abs ? abs_bright : pbt_bright, abs ? abs_contact : pbt_contact,
            mx_housing, spring, steel_plate, mx_case, travel, 0.03, 2000, 7000, bump,
            click * (abs ? 1.0 : muffle), 4200, release, 1.18, 0.35, 1.0, icon };
    };
    const Body light_spring { 6300, 0.045, 0.03 };
    const Body heavy_spring { 5200, 0.06, 0.045 };
    const Body mid_spring { 5800, 0.05, 0.035 };

    static const std::vector<KeyboardRecipe> recipes = {
        KeyboardRecipe { "eg-oreo", "EG Oreo",
            "Deep, muted tactile switches under thick PBT caps: smooth, lubed and creamy.",
            { "built-in", "tactile", "pbt", "deep" }, 0x0E0001, Mechanism::Tactile,
            { 1500, 0.006, 0.9 }, 0.58, 0.00022, { 2500, 0.0035, 0.5 }, { 5800, 0.02, 0.008 },
            { 700, 0.015, 0.1 }, { 210, 0.022, 0.5 }, 0.005, 0.012, 1200, 4000, 0.5, 0, 4200, 0.45, 1.12,
            0.12, 1.0, { IconShape::Keycap, 0xF2EFE9u, 0x1D1D1Fu, 0xF2EFE9u } },
        KeyboardRecipe { "eg-crystal-purple", "EG Crystal Purple",
            "Tactile switches in clear polycarbonate housings: bright, glassy and ringing.",
            { "built-in", "tactile", "bright" }, 0x0E0002, Mechanism::Tactile, { 2300, 0.012, 0.95 }, 0.8,
            0.00012, { 4100, 0.007, 0.6 }, { 6800, 0.07, 0.04 }, { 1100, 0.03, 0.18 }, { 300, 0.016, 0.25 },
            0.0045, 0.03, 2500, 8000, 0.8, 0, 4200, 0.6, 1.22, 0.3, 1.0,
            { IconShape::Keycap, 0x8E6FD8u, 0xB9A2F0u, 0x5B2FB0u } },
        mx("cherrymx-red-abs", "Cherry MX Red (ABS)",
            "Light linear switches with thin ABS caps: smooth travel, a bright clack at the bottom.",
            { "built-in", "linear", "abs" }, 0x0C0001, Mechanism::Linear, true, light_spring, 0.0035, 0, 0,
            0.45, 0xD7263Du),
        mx("cherrymx-red-pbt", "Cherry MX Red (PBT)",
            "Light linear switches with thick PBT caps: smooth travel, a dull, deeper bottom-out.",
            { "built-in", "linear", "pbt" }, 0x0C0002, Mechanism::Linear, false, light_spring, 0.0035, 0,
            0, 0.45, 0xD7263Du),
        mx("cherrymx-blue-abs", "Cherry MX Blue (ABS)",
            "Clicky switches with thin ABS caps: a sharp click on the way down and a lighter one back up.",
            { "built-in", "clicky", "abs" }, 0x0C0003, Mechanism::Clicky, true, mid_spring, 0.006, 0, 1.3,
            0.45, 0x2A6FDBu),
        mx("cherrymx-blue-pbt", "Cherry MX Blue (PBT)",
            "Clicky switches with thick PBT caps: the click over a deeper, damped bottom-out.",
            { "built-in", "clicky", "pbt" }, 0x0C0004, Mechanism::Clicky, false, mid_spring, 0.006, 0, 1.3,
            0.45, 0x2A6FDBu),
        mx("cherrymx-black-abs", "Cherry MX Black (ABS)",
            "Heavy linear switches with thin ABS caps: a stiff spring that slams back on release.",
            { "built-in", "linear", "abs", "heavy" }, 0x0C0005, Mechanism::Linear, true, heavy_spring,
            0.005, 0, 0, 0.7, 0x1A1A1Au),
        mx("cherrymx-black-pbt", "Cherry MX Black (PBT)",
            "Heavy linear switches with thick PBT caps: a stiff spring, a deep and solid return.",
            { "built-in", "linear", "pbt", "heavy" }, 0x0C0006, Mechanism::Linear, false, heavy_spring,
            0.005, 0, 0, 0.7, 0x1A1A1Au),
        mx("cherrymx-brown-abs", "Cherry MX Brown (ABS)",
            "Tactile switches with thin ABS caps: a soft bump and a bright bottom-out.",
            { "built-in", "tactile", "abs" }, 0x0C0007, Mechanism::Tactile, true, mid_spring, 0.0045, 0.6, 0,
            0.5, 0x8B5A2Bu),
        mx("cherrymx-brown-pbt", "Cherry MX Brown (PBT)",
            "Tactile switches with thick PBT caps: a soft bump and a muted bottom-out.",
            { "built-in", "tactile", "pbt" }, 0x0C0008, Mechanism::Tactile, false, mid_spring, 0.0045, 0.6,
            0, 0.5, 0x8B5A2Bu),
        KeyboardRecipe { "topre-purple-hybrid-pbt", "Topre Purple Hybrid (PBT)",
            "Rubber domes over conical springs with PBT caps: a soft, deep thock and a hollow return.",
            { "built-in", "rubber-dome", "pbt", "thock" }, 0x070001, Mechanism::Dome, { 1450, 0.005, 0.8 },
            0.55, 0.00035, { 1700, 0.009, 0.55 }, { 4800, 0.015, 0.006 }, { 650, 0.014, 0.12 },
            { 230, 0.03, 0.5 }, 0.004, 0.015, 700, 2500, 0.7, 0, 4200, 0.7, 1.3, 0.15, 1.0,
            { IconShape::DomeKeycap, 0xA69CC4u, 0xD9D4E8u, 0x6B4FA3u } },
    };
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
        { "wooden", "Wooden", "A hollow knock on a small wooden block.", { "built-in", "mouse", "wood" },
            0x3A0003, MouseVoice::Wooden, 1.0,
            { IconShape::Mouse, 0xB07A45u, 0x5A3414u, 0x7A4B22u } },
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
    for (Buffer* b : { &sound.press, &sound.release }) {
        high_pass(*b, 40);
        fade_out(*b, 0.008);
    }
    return sound;
}

} // namespace tools::packgen
