// The built-in packs as the build stages them: complete, audible, unclipped,
// distinct from each other, and reproduced byte for byte by the generator.

#include "layout.h"
#include "pack_writer.h"
#include "synth.h"
#include "utils/key_names.h"
#include "wav.h"

#include "support/process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using tools::packgen::Buffer;

namespace {

const std::vector<std::string> KEYBOARD_IDS = { "eg-oreo", "eg-crystal-purple", "cherrymx-red-abs", "cherrymx-red-pbt",
    "cherrymx-blue-abs", "cherrymx-blue-pbt", "cherrymx-black-abs", "cherrymx-black-pbt", "cherrymx-brown-abs",
    "cherrymx-brown-pbt", "topre-purple-hybrid-pbt" };
const std::vector<std::string> MOUSE_IDS = { "chat", "ping", "wooden", "vibrate" };

const fs::path STAGED = fs::path(CW_STAGE_DIR) / "soundpacks";

// -30 dBFS: a slice must pass it at once, well above the -40 dBFS at which
// a listener (and the latency benchmark) hears the sound begin.
const float ONSET_LEVEL = static_cast<float>(std::pow(10.0, -30.0 / 20.0));

struct Segment {
    double start_ms;
    double end_ms;
};

struct Pack {
    std::string kind;
    std::string id;
    fs::path folder;
    nlohmann::json config;
    tools::packgen::WavData wav;
    std::map<std::string, std::vector<Segment>> timing;

    double duration_ms() const { return 1000.0 * wav.samples.size() / wav.sample_rate; }

    std::span<const float> slice(const std::string& name, std::size_t which) const
    {
        const Segment& s = timing.at(name).at(which);
        const auto begin = static_cast<std::size_t>(s.start_ms * wav.sample_rate / 1000.0);
        const auto end = static_cast<std::size_t>(s.end_ms * wav.sample_rate / 1000.0);
        return std::span<const float>(wav.samples).subspan(begin, end - begin);
    }
};

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Loads a staged pack; failures are reported through gtest and leave the
// pack partly filled.
Pack load(const fs::path& root, const std::string& kind, const std::string& id)
{
    const fs::path folder = root / kind / id;
    Pack pack { kind, id, folder, {}, {}, {} };
    pack.config = nlohmann::json::parse(read_file(folder / "config.json"), nullptr, false);
    EXPECT_TRUE(pack.config.is_object()) << folder / "config.json";
    if (!pack.config.is_object())
        return pack;
    const auto audio = pack.config.value("audio_file", std::string());
    auto wav = tools::packgen::read_wav(folder / audio);
    EXPECT_TRUE(wav.has_value()) << "audio file " << audio << " of " << id << " is no 16-bit PCM WAV";
    if (wav)
        pack.wav = std::move(*wav);
    for (const auto& [name, definition] : pack.config["definitions"].items()) {
        for (const auto& pair : definition["timing"])
            pack.timing[name].push_back({ pair.at(0).get<double>(), pair.at(1).get<double>() });
    }
    return pack;
}

std::vector<std::string> expected_names(const std::string& kind)
{
    std::vector<std::string> names;
    if (kind == "keyboard") {
        for (std::string_view n : utils::KEYBOARD_NAMES)
            names.emplace_back(n);
    } else {
        for (std::string_view n : utils::MOUSE_NAMES)
            names.emplace_back(n);
    }
    return names;
}

std::vector<std::string> letters()
{
    std::vector<std::string> names;
    for (char c = 'A'; c <= 'Z'; ++c)
        names.push_back(std::string("Key") + c);
    return names;
}

// ---- figures of a struck sound, as a listener would judge its realism ----
// Slices are 48 kHz mono. "Body" is the window from 1 ms before the onset
// (the first sample at a tenth of the peak) to 50 ms after it.

constexpr double RATE = 48000.0;

std::size_t at_ms(double ms)
{
    return static_cast<std::size_t>(ms * RATE / 1000.0 + 0.5);
}

std::size_t onset(std::span<const float> x)
{
    const float limit = 0.1f * tools::packgen::peak(x);
    return static_cast<std::size_t>(
        std::distance(x.begin(), std::find_if(x.begin(), x.end(), [&](float v) { return std::fabs(v) >= limit; })));
}

// `length` samples from `start`, zero-padded past the end.
std::vector<double> window(std::span<const float> x, std::size_t start, std::size_t length)
{
    std::vector<double> out(length, 0.0);
    for (std::size_t i = 0; i < length && start + i < x.size(); ++i)
        out[i] = x[start + i];
    return out;
}

std::vector<double> body(std::span<const float> x)
{
    const std::size_t first = onset(x);
    const std::size_t lead = at_ms(1.0);
    return window(x, first > lead ? first - lead : 0, at_ms(51.0));
}

// Power spectrum: Hann frames of 1024 every 256 samples, zero-padded to
// 4096, averaged. Bin k lies at k * RATE / 4096 Hz.
struct Spectrum {
    std::vector<double> power;
    double hz(std::size_t k) const { return static_cast<double>(k) * RATE / 4096.0; }
};

Spectrum spectrum(const std::vector<double>& seg)
{
    constexpr std::size_t FRAME = 1024, HOP = 256, SIZE = 4096;
    Spectrum s { std::vector<double>(SIZE / 2 + 1, 0.0) };
    std::size_t frames = 0;
    for (std::size_t start = 0; start + FRAME <= seg.size(); start += HOP, ++frames) {
        std::vector<std::complex<double>> bins(SIZE);
        for (std::size_t i = 0; i < FRAME; ++i)
            bins[i] = seg[start + i]
                * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / (FRAME - 1)));
        tools::packgen::fft(bins);
        for (std::size_t k = 0; k < s.power.size(); ++k)
            s.power[k] += std::norm(bins[k]);
    }
    for (double& p : s.power)
        p /= static_cast<double>(std::max<std::size_t>(frames, 1));
    return s;
}

// Geometric over arithmetic mean between 500 Hz and 6 kHz: 1 for white
// noise, near 0 for a few ringing modes.
double flatness(const Spectrum& s)
{
    double log_sum = 0, sum = 0;
    std::size_t n = 0;
    for (std::size_t k = 0; k < s.power.size(); ++k) {
        if (s.hz(k) < 500 || s.hz(k) > 6000)
            continue;
        log_sum += std::log(s.power[k] + 1e-30);
        sum += s.power[k] + 1e-30;
        ++n;
    }
    return std::exp(log_sum / static_cast<double>(n)) / (sum / static_cast<double>(n));
}

// How far the strongest peak between 200 Hz and 8 kHz stands above the
// median there, dB.
double tonal_db(const Spectrum& s)
{
    std::vector<double> band;
    for (std::size_t k = 0; k < s.power.size(); ++k) {
        if (s.hz(k) >= 200 && s.hz(k) <= 8000)
            band.push_back(s.power[k] + 1e-30);
    }
    const double top = *std::max_element(band.begin(), band.end());
    std::nth_element(band.begin(), band.begin() + static_cast<std::ptrdiff_t>(band.size() / 2), band.end());
    return 10.0 * std::log10(top / band[band.size() / 2]);
}

double centroid_hz(const Spectrum& s)
{
    double weighted = 0, total = 0;
    for (std::size_t k = 0; k < s.power.size(); ++k) {
        if (s.hz(k) < 50)
            continue;
        weighted += s.hz(k) * s.power[k];
        total += s.power[k];
    }
    return total > 0 ? weighted / total : 0;
}

// Third-octave band levels from 160 Hz to 12.5 kHz, dB re their sum,
// floored at -45 dB.
std::vector<double> profile(const Spectrum& s)
{
    std::vector<double> bands;
    for (int b = -8; b < 12; ++b) {
        const double centre = 1000.0 * std::pow(2.0, b / 3.0);
        double sum = 0;
        for (std::size_t k = 0; k < s.power.size(); ++k) {
            if (s.hz(k) >= centre / std::pow(2.0, 1.0 / 6) && s.hz(k) < centre * std::pow(2.0, 1.0 / 6))
                sum += s.power[k];
        }
        bands.push_back(sum);
    }
    double total = 0;
    for (double b : bands)
        total += b;
    for (double& b : bands)
        b = std::max(10.0 * std::log10(b / (total + 1e-30) + 1e-30), -45.0);
    return bands;
}

double distance_db(const std::vector<double>& a, const std::vector<double>& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum / static_cast<double>(a.size()));
}

// Share of the energy above 4 kHz in the first 3 ms from the onset: the
// bright contact of plastic on plastic.
double contact_share(std::span<const float> x)
{
    const std::vector<double> head = window(x, onset(x), at_ms(3.0));
    std::vector<std::complex<double>> bins(1024);
    for (std::size_t i = 0; i < head.size(); ++i)
        bins[i] = head[i];
    tools::packgen::fft(bins);
    double high = 0, total = 0;
    for (std::size_t k = 1; k < 512; ++k) {
        total += std::norm(bins[k]);
        if (static_cast<double>(k) * RATE / 1024.0 >= 4000)
            high += std::norm(bins[k]);
    }
    return total > 0 ? high / total : 0;
}

double db(double power_ratio)
{
    return 10.0 * std::log10(std::max(power_ratio, 1e-12));
}

// Mean square over `length` samples from `start` (silence past the end).
double power(std::span<const float> x, std::size_t start, std::size_t length)
{
    double sum = 0;
    for (std::size_t i = start; i < start + length && i < x.size(); ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return sum / static_cast<double>(length);
}

// Where the loudest 2 ms begin.
std::size_t loudest(std::span<const float> x)
{
    std::size_t best = 0;
    double top = -1;
    for (std::size_t i = 0; i + at_ms(2.0) <= x.size(); i += at_ms(0.25)) {
        const double p = power(x, i, at_ms(2.0));
        if (p > top) {
            top = p;
            best = i;
        }
    }
    return best;
}

// Level 80 ms after the loudest 2 ms (10 ms around it), and over the
// slice's last 10 ms before its closing fade, dB re the loudest 2 ms.
double level_after_db(std::span<const float> x, double ms)
{
    const std::size_t peak = loudest(x);
    const double top = power(x, peak, at_ms(2.0));
    return db(power(x, peak + at_ms(1.0 + ms - 5.0), at_ms(10.0)) / top);
}

double closing_db(std::span<const float> x)
{
    const double top = power(x, loudest(x), at_ms(2.0));
    return db(power(x, x.size() - at_ms(30.0), at_ms(10.0)) / top);
}

// Highest normalised cross-correlation of the first 30 ms of two slices
// within +-1 ms: 1 is the same waveform.
double correlation(std::span<const float> a, std::span<const float> b)
{
    const auto start = [](std::span<const float> x) {
        const std::size_t first = onset(x);
        return first > at_ms(0.5) ? first - at_ms(0.5) : 0;
    };
    const std::vector<double> wa = window(a, start(a), at_ms(30.0));
    const std::vector<double> wb = window(b, start(b), at_ms(30.0));
    double na = 0, nb = 0;
    for (std::size_t i = 0; i < wa.size(); ++i) {
        na += wa[i] * wa[i];
        nb += wb[i] * wb[i];
    }
    const auto lag = static_cast<std::ptrdiff_t>(at_ms(1.0));
    double best = 0;
    for (std::ptrdiff_t l = -lag; l <= lag; ++l) {
        double sum = 0;
        for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(wa.size()); ++i) {
            const std::ptrdiff_t j = i + l;
            if (j >= 0 && j < static_cast<std::ptrdiff_t>(wb.size()))
                sum += wa[static_cast<std::size_t>(i)] * wb[static_cast<std::size_t>(j)];
        }
        best = std::max(best, std::fabs(sum));
    }
    return best / std::sqrt(na * nb + 1e-30);
}

// Times (ms from the onset) of the blows in a slice: where the level of
// its bright part (2 kHz and up, by a difference filter) rises 8 dB within
// 1 ms to within 25 dB of its loudest; rises within 2 ms of one belong to it.
std::vector<double> blows(std::span<const float> x)
{
    std::vector<double> bright(x.size(), 0.0);
    for (std::size_t i = 2; i < x.size(); ++i)
        bright[i] = x[i] - 2.0 * x[i - 1] + x[i - 2];
    const std::size_t hop = at_ms(0.25), width = at_ms(0.5);
    std::vector<double> level;
    for (std::size_t i = 0; i + width <= bright.size(); i += hop) {
        double sum = 0;
        for (std::size_t k = i; k < i + width; ++k)
            sum += bright[k] * bright[k];
        level.push_back(db(sum / static_cast<double>(width)));
    }
    const double top = *std::max_element(level.begin(), level.end());
    const double first = static_cast<double>(onset(x)) * 1000.0 / RATE;
    std::vector<double> times;
    for (std::size_t i = 0; i < level.size(); ++i) {
        double lowest = 1e9;
        for (std::size_t k = i >= 4 ? i - 4 : 0; k < i; ++k)
            lowest = std::min(lowest, level[k]);
        if (i < 4)
            lowest = std::min(lowest, -240.0);
        const double t = static_cast<double>(i * hop) * 1000.0 / RATE - first;
        if (level[i] >= top - 25.0 && level[i] - lowest >= 8.0 && (times.empty() || t - times.back() >= 2.0))
            times.push_back(t);
    }
    return times;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The figures of a keyboard pack that tell a recording from a few pure
// modes: medians over its keys, spreads over its letters.
struct Realism {
    double flatness, tonal_db, contact, tail_press_db, tail_release_db, closing_db;
    double key_correlation, centroid_variation, press_minus_release_db;
    std::vector<double> profile; // power mean over the letters
    double letter_spread_db;     // median distance between two letters' profiles
    double click_share;          // letters with a second blow 4-15 ms after the first
};

Realism realism(const Pack& p)
{
    Realism r {};
    std::vector<double> flat, tonal, contact, tail_press, tail_release, closing, loss;
    for (const auto& [name, segments] : p.timing) {
        const auto press = p.slice(name, 0);
        const auto release = p.slice(name, 1);
        const Spectrum s = spectrum(body(press));
        flat.push_back(flatness(s));
        tonal.push_back(tonal_db(s));
        contact.push_back(contact_share(press));
        tail_press.push_back(level_after_db(press, 80));
        tail_release.push_back(level_after_db(release, 80));
        closing.push_back(std::max(closing_db(press), closing_db(release)));
        const auto energy = [](const std::vector<double>& w) {
            double e = 0;
            for (double v : w)
                e += v * v;
            return e;
        };
        loss.push_back(db(energy(body(press)) / energy(body(release))));
    }
    r.flatness = median(flat);
    r.tonal_db = median(tonal);
    r.contact = median(contact);
    r.tail_press_db = median(tail_press);
    r.tail_release_db = median(tail_release);
    r.closing_db = median(closing);
    r.press_minus_release_db = median(loss);

    std::vector<std::vector<double>> profiles;
    std::vector<double> centroids;
    std::size_t clicks = 0;
    const std::vector<std::string> names = letters();
    for (const std::string& name : names) {
        const Spectrum s = spectrum(body(p.slice(name, 0)));
        profiles.push_back(profile(s));
        centroids.push_back(centroid_hz(s));
        const std::vector<double> t = blows(p.slice(name, 0));
        clicks += t.size() > 1 && t[1] - t[0] >= 4.0 && t[1] - t[0] <= 15.0;
    }
    r.click_share = static_cast<double>(clicks) / static_cast<double>(names.size());
    double mean = 0, square = 0;
    for (double c : centroids)
        mean += c / static_cast<double>(centroids.size());
    for (double c : centroids)
        square += (c - mean) * (c - mean) / static_cast<double>(centroids.size());
    r.centroid_variation = std::sqrt(square) / mean;
    std::vector<double> correlations, distances;
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (std::size_t j = i + 1; j < names.size(); ++j) {
            correlations.push_back(correlation(p.slice(names[i], 0), p.slice(names[j], 0)));
            distances.push_back(distance_db(profiles[i], profiles[j]));
        }
    }
    r.key_correlation = median(correlations);
    r.letter_spread_db = median(distances);
    r.profile.assign(profiles[0].size(), 0.0);
    for (const auto& pr : profiles) {
        for (std::size_t b = 0; b < pr.size(); ++b)
            r.profile[b] += std::pow(10.0, pr[b] / 10.0) / static_cast<double>(profiles.size());
    }
    for (double& b : r.profile)
        b = std::max(10.0 * std::log10(b + 1e-30), -45.0);
    return r;
}

// Brightness of a press: the centroid of its body's power spectrum.
double press_centroid(const Pack& pack, const std::string& name)
{
    return centroid_hz(spectrum(body(pack.slice(name, 0))));
}

double mean_press_centroid(const Pack& pack, const std::vector<std::string>& names)
{
    double sum = 0;
    for (const std::string& name : names)
        sum += press_centroid(pack, name);
    return sum / static_cast<double>(names.size());
}

// ---- how a stroke changes over time ----

// The spectrum of `from_ms` to `to_ms` after the onset under one Hann
// window, zero-padded to 4096 points.
Spectrum spectrum_between(std::span<const float> x, double from_ms, double to_ms)
{
    const std::vector<double> seg = window(x, onset(x) + at_ms(from_ms), at_ms(to_ms - from_ms));
    std::vector<std::complex<double>> bins(4096);
    for (std::size_t i = 0; i < seg.size() && i < bins.size(); ++i)
        bins[i] = seg[i]
            * (0.5
                - 0.5
                    * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(seg.size() - 1)));
    tools::packgen::fft(bins);
    Spectrum s { std::vector<double>(2049, 0.0) };
    for (std::size_t k = 0; k < s.power.size(); ++k)
        s.power[k] = std::norm(bins[k]);
    return s;
}

double band_power(const Spectrum& s, double lo, double hi)
{
    double sum = 0;
    for (std::size_t k = 0; k < s.power.size(); ++k) {
        if (s.hz(k) >= lo && s.hz(k) < hi)
            sum += s.power[k];
    }
    return sum;
}

// RMS over 0.25 ms every 0.05 ms, the slice preceded by 1 ms of the silence
// it is played after; times in ms from the slice's start.
struct Envelope {
    std::vector<double> ms;
    std::vector<double> level;
};

Envelope envelope(std::span<const float> x)
{
    const std::size_t lead = at_ms(1.0), width = at_ms(0.25), hop = at_ms(0.05);
    Envelope e;
    for (std::size_t i = 0; i + width <= lead + x.size(); i += hop) {
        double sum = 0;
        for (std::size_t k = i; k < i + width; ++k) {
            const double v = k < lead ? 0.0 : x[k - lead];
            sum += v * v;
        }
        e.ms.push_back((static_cast<double>(i + width / 2) - static_cast<double>(lead)) * 1000.0 / RATE);
        e.level.push_back(std::sqrt(sum / static_cast<double>(width)));
    }
    return e;
}

// Rise of the envelope from a tenth of its peak to 90 % of it, and the
// centre of its energy over the 50 ms from that tenth, ms.
struct Timing {
    double attack_ms;
    double centre_ms;
};

Timing timing(std::span<const float> x)
{
    const Envelope e = envelope(x);
    const double top = *std::max_element(e.level.begin(), e.level.end());
    const auto reach = [&](double share) {
        return static_cast<std::size_t>(std::distance(e.level.begin(),
            std::find_if(e.level.begin(), e.level.end(), [&](double v) { return v >= share * top; })));
    };
    const std::size_t first = reach(0.1);
    double weighted = 0, total = 0;
    for (std::size_t i = first; i < e.ms.size() && e.ms[i] <= e.ms[first] + 50.0; ++i) {
        weighted += (e.ms[i] - e.ms[first]) * e.level[i] * e.level[i];
        total += e.level[i] * e.level[i];
    }
    return { e.ms[reach(0.9)] - e.ms[first], weighted / total };
}

double spread(const std::vector<double>& v)
{
    double mean = 0, square = 0;
    for (double x : v)
        mean += x / static_cast<double>(v.size());
    for (double x : v)
        square += (x - mean) * (x - mean) / static_cast<double>(v.size());
    return std::sqrt(square);
}

bool is_clicky(const std::string& id)
{
    return id.find("-blue-") != std::string::npos;
}

class BuiltinPacks : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_packs = new std::map<std::string, Pack>();
        for (const std::string& id : KEYBOARD_IDS)
            (*s_packs)["keyboard/" + id] = load(STAGED, "keyboard", id);
        for (const std::string& id : MOUSE_IDS)
            (*s_packs)["mouse/" + id] = load(STAGED, "mouse", id);
    }
    static void TearDownTestSuite()
    {
        delete s_packs;
        s_packs = nullptr;
    }

    static const Pack& pack(const std::string& id) { return s_packs->at(id); }
    static const std::map<std::string, Pack>& packs() { return *s_packs; }

private:
    static std::map<std::string, Pack>* s_packs;
};

std::map<std::string, Pack>* BuiltinPacks::s_packs = nullptr;

TEST_F(BuiltinPacks, ExactlyTheFifteenBuiltInPacksAreStaged)
{
    for (const char* kind : { "keyboard", "mouse" }) {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(STAGED / kind))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        std::vector<std::string> wanted = std::string(kind) == "keyboard" ? KEYBOARD_IDS : MOUSE_IDS;
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(found, wanted) << kind;
    }
}

TEST_F(BuiltinPacks, ConfigIsTheSecondFormatWithEveryField)
{
    const std::vector<std::string> fields = { "id", "name", "description", "author", "version", "config_version",
        "icon", "audio_file", "license", "tags", "created_at", "definition_method", "options", "soundpack_type",
        "config_version_num", "definitions" };
    for (const auto& [key, p] : packs()) {
        SCOPED_TRACE(key);
        std::vector<std::string> keys;
        for (const auto& [k, v] : p.config.items())
            keys.push_back(k);
        std::vector<std::string> sorted_fields = fields;
        std::sort(sorted_fields.begin(), sorted_fields.end());
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, sorted_fields);
        EXPECT_EQ(p.config.value("id", ""), p.id);
        EXPECT_TRUE(p.config["name"].is_string() && !p.config["name"].get<std::string>().empty());
        // The validator wants an author before it calls a pack valid.
        EXPECT_TRUE(p.config["author"].is_string());
        EXPECT_EQ(p.config["config_version"], "2");
        EXPECT_EQ(p.config["config_version_num"], 2);
        EXPECT_EQ(p.config["definition_method"], "single");
        EXPECT_EQ(p.config["soundpack_type"], p.kind == "mouse" ? "Mouse" : "Keyboard");
        EXPECT_TRUE(p.config["options"]["recommended_volume"].is_number());
        EXPECT_EQ(p.config["options"]["random_pitch"], false);
        EXPECT_TRUE(p.config["tags"].is_array());
        // The cover icon is a PNG file inside the pack folder.
        ASSERT_TRUE(p.config["icon"].is_string());
        const fs::path icon = p.folder / p.config["icon"].get<std::string>();
        EXPECT_EQ(icon.parent_path(), p.folder);
        EXPECT_EQ(read_file(icon).substr(0, 8), "\x89PNG\r\n\x1a\n");
    }
}

TEST_F(BuiltinPacks, EveryNameHasPressAndReleaseInsideTheAudio)
{
    for (const auto& [key, p] : packs()) {
        SCOPED_TRACE(key);
        EXPECT_EQ(p.wav.channels, 1);
        EXPECT_TRUE(p.wav.sample_rate == 48000 || p.wav.sample_rate == 44100);
        const std::vector<std::string> names = expected_names(p.kind);
        EXPECT_EQ(p.timing.size(), names.size()) << "names outside the key table";
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(p.timing.count(name));
            const auto& segments = p.timing.at(name);
            ASSERT_EQ(segments.size(), 2u);
            for (const Segment& s : segments) {
                EXPECT_GE(s.start_ms, 0);
                EXPECT_LT(s.start_ms, s.end_ms);
                EXPECT_LE(s.end_ms, p.duration_ms());
            }
            EXPECT_LE(segments[0].end_ms, segments[1].start_ms) << "press and release overlap";
        }
    }
}

TEST_F(BuiltinPacks, SlicesAreAudibleUnclippedAndPrompt)
{
    for (const auto& [key, p] : packs()) {
        SCOPED_TRACE(key);
        for (const std::string& name : expected_names(p.kind)) {
            for (std::size_t which = 0; which < 2; ++which) {
                SCOPED_TRACE(name + (which ? " release" : " press"));
                const auto slice = p.slice(name, which);
                const float top = tools::packgen::peak(slice);
                EXPECT_GT(top, 0.02f);
                EXPECT_LT(top, 0.98f);
                // Starts and ends in silence: no click at the slice edges.
                EXPECT_LT(std::fabs(slice.front()), 0.01f);
                EXPECT_LT(std::fabs(slice.back()), 0.01f);
                // The slice opens on its main transient, nothing quiet
                // leads it: a press is above -30 dBFS within 0.3 ms, and its
                // first 3 ms reach the slice's peak (a low mode swinging back
                // a little higher later on is allowed for, more so under a long
                // cap, whose bending is slower). A clicky switch opens on its
                // click, and the blow after it may be louder. A release is
                // smeared, the stem dragging along the housing before it tops
                // out: within 1 ms (1.5 ms under a long cap) it passes a tenth
                // of its peak, within 6 ms it reaches the peak.
                const double per_ms = p.wav.sample_rate / 1000.0;
                const bool long_cap = tools::packgen::key_place(name).stabilised();
                const double audible_ms = which ? (long_cap ? 1.5 : 1.0) : 0.3;
                const double head_ms = which ? 6.0 : 3.0;
                const float audible = which ? 0.1f * top : ONSET_LEVEL;
                const auto loud = std::find_if(slice.begin(), slice.end(),
                    [&](float v) { return std::fabs(v) > audible; });
                EXPECT_LE(std::distance(slice.begin(), loud), static_cast<std::ptrdiff_t>(audible_ms * per_ms))
                    << "first sample above " << 20.0 * std::log10(audible) << " dBFS at "
                    << static_cast<double>(std::distance(slice.begin(), loud)) / per_ms << " ms";
                const auto head = slice.first(std::min(slice.size(), static_cast<std::size_t>(head_ms * per_ms)));
                const bool clicky = key.find("-blue-") != std::string::npos;
                EXPECT_GE(tools::packgen::peak(head),
                    (clicky            ? 0.1f
                            : long_cap ? 0.5f
                                       : 0.7f)
                        * top)
                    << "the first " << head_ms << " ms peak at " << tools::packgen::peak(head) / top
                    << " of the slice's peak";
            }
        }
    }
}

TEST_F(BuiltinPacks, EveryPackAndEveryKeySoundsDifferent)
{
    std::map<std::string, std::string> audio;
    for (const auto& [key, p] : packs()) {
        SCOPED_TRACE(key);
        const std::string bytes(reinterpret_cast<const char*>(p.wav.samples.data()),
            p.wav.samples.size() * sizeof(float));
        for (const auto& [other, other_bytes] : audio)
            EXPECT_NE(bytes, other_bytes) << "same audio as " << other;
        audio[key] = bytes;
        // Neighbouring keys are never the very same sound.
        std::map<std::vector<float>, std::string> seen;
        for (const std::string& name : expected_names(p.kind)) {
            const auto slice = p.slice(name, 0);
            const std::vector<float> samples(slice.begin(), slice.end());
            EXPECT_FALSE(seen.count(samples)) << name << " sounds exactly like " << seen[samples];
            seen[samples] = name;
        }
    }
}

TEST_F(BuiltinPacks, AbsCapsAreBrighterThanPbtCaps)
{
    for (const char* sw : { "red", "blue", "black", "brown" }) {
        SCOPED_TRACE(sw);
        const std::string stem = std::string("keyboard/cherrymx-") + sw;
        const double abs = mean_press_centroid(pack(stem + "-abs"), letters());
        const double pbt = mean_press_centroid(pack(stem + "-pbt"), letters());
        EXPECT_GT(abs, pbt * 1.1) << "ABS " << abs << " Hz, PBT " << pbt << " Hz";
    }
}

TEST_F(BuiltinPacks, ClickySwitchesClickAheadOfTheBottomOutAndOthersDoNot)
{
    // The click at the actuation point and the bottom-out must be heard as
    // two blows some milliseconds apart, or the switch sounds linear.
    for (const std::string& id : KEYBOARD_IDS) {
        SCOPED_TRACE(id);
        const double share = realism(pack("keyboard/" + id)).click_share;
        if (id.find("-blue-") != std::string::npos)
            EXPECT_GE(share, 0.6);
        else
            EXPECT_LE(share, 0.1);
    }
}

TEST_F(BuiltinPacks, RubberDomeIsTheDeepestKeyboard)
{
    const double dome = mean_press_centroid(pack("keyboard/topre-purple-hybrid-pbt"), letters());
    for (const std::string& id : KEYBOARD_IDS) {
        if (id == "topre-purple-hybrid-pbt")
            continue;
        SCOPED_TRACE(id);
        EXPECT_LT(dome, mean_press_centroid(pack("keyboard/" + id), letters()));
    }
}

TEST_F(BuiltinPacks, LargeKeysRingDeeperAndLonger)
{
    // Keys differ in brightness as much as real ones do, so one large key
    // may be as bright as a letter; together they are deeper.
    const std::vector<std::string> large = { "Space", "Enter", "Backspace", "ShiftLeft", "ShiftRight" };
    for (const std::string& id : KEYBOARD_IDS) {
        SCOPED_TRACE(id);
        const Pack& p = pack("keyboard/" + id);
        EXPECT_LT(mean_press_centroid(p, large), 0.9 * mean_press_centroid(p, letters()));
        for (const std::string& name : large) {
            SCOPED_TRACE(name);
            EXPECT_GT(p.slice(name, 0).size(), p.slice("KeyA", 0).size());
        }
    }
}

TEST_F(BuiltinPacks, KeyboardsSoundStruckNotRungAndLeaveARoomTail)
{
    for (const std::string& id : KEYBOARD_IDS) {
        SCOPED_TRACE(id);
        const Realism r = realism(pack("keyboard/" + id));
        // Broadband like a struck cap and housing, not a few pure modes.
        EXPECT_GE(r.flatness, 0.09);
        EXPECT_LE(r.tonal_db, 30.0);
        // The bright contact of plastic on plastic opens every press.
        EXPECT_GE(r.contact, 0.08);
        // A faint room tail 80 ms on, neither silence nor a drone...
        EXPECT_GE(r.tail_press_db, -55.0);
        EXPECT_LE(r.tail_press_db, -30.0);
        EXPECT_GE(r.tail_release_db, -55.0);
        EXPECT_LE(r.tail_release_db, -30.0);
        // ...that has died away before the slice ends.
        EXPECT_LE(r.closing_db, -42.0);
        // Each key its own recording, keys differing in brightness.
        EXPECT_LE(r.key_correlation, 0.45);
        EXPECT_GE(r.centroid_variation, 0.08);
        // The upstroke is softer than the bottom-out, but heard.
        EXPECT_GE(r.press_minus_release_db, 2.0);
        EXPECT_LE(r.press_minus_release_db, 8.0);
    }
}

TEST_F(BuiltinPacks, SwitchesAreFartherApartThanTwoKeysOfOneBoard)
{
    for (const char* caps : { "abs", "pbt" }) {
        std::map<std::string, Realism> found;
        for (const char* sw : { "red", "brown", "black", "blue" })
            found[sw] = realism(pack(std::string("keyboard/cherrymx-") + sw + "-" + caps));
        for (auto a = found.begin(); a != found.end(); ++a) {
            for (auto b = std::next(a); b != found.end(); ++b) {
                SCOPED_TRACE(std::string(caps) + ": " + a->first + " vs " + b->first);
                const double apart = distance_db(a->second.profile, b->second.profile);
                EXPECT_GT(apart, std::max(a->second.letter_spread_db, b->second.letter_spread_db));
                EXPECT_GT(apart, 3.0);
            }
        }
    }
}

TEST_F(BuiltinPacks, MouseClicksEndInTheirOwnDecay)
{
    for (const std::string& id : MOUSE_IDS) {
        const Pack& p = pack("mouse/" + id);
        for (const auto& [name, segments] : p.timing) {
            for (std::size_t which = 0; which < 2; ++which) {
                SCOPED_TRACE(id + " " + name + (which ? " release" : " press"));
                const auto slice = p.slice(name, which);
                const double tail = level_after_db(slice, 80);
                EXPECT_GE(tail, -58.0);
                EXPECT_LE(tail, -30.0);
                EXPECT_LE(closing_db(slice), -45.0);
            }
        }
    }
}

TEST_F(BuiltinPacks, MouseClicksAreFourDistinctVoices)
{
    const auto centroid = [&](const std::string& id) {
        return mean_press_centroid(pack("mouse/" + id), { "MouseLeft", "MouseRight" });
    };
    // A buzz sits lowest, then the wooden knock, the bell, the crisp click.
    EXPECT_LT(centroid("vibrate"), centroid("wooden"));
    EXPECT_LT(centroid("wooden"), centroid("ping"));
    EXPECT_LT(centroid("ping"), centroid("chat"));
    // The bell rings on longest.
    for (const char* other : { "chat", "wooden", "vibrate" }) {
        SCOPED_TRACE(other);
        EXPECT_GT(pack("mouse/ping").slice("MouseLeft", 0).size(),
            pack(std::string("mouse/") + other).slice("MouseLeft", 0).size());
    }
}

TEST_F(BuiltinPacks, TheTopOfTheSpectrumFallsAwayAbove12kHz)
{
    // A real stroke has little above 12 kHz, and less the higher: white
    // noise up to the top of the band sounds like a hiss, not plastic.
    for (const std::string& id : KEYBOARD_IDS) {
        SCOPED_TRACE(id);
        const Pack& p = pack("keyboard/" + id);
        std::vector<double> bands(5, 0.0);
        for (const std::string& name : letters()) {
            const Spectrum s = spectrum(body(p.slice(name, 0)));
            for (std::size_t b = 0; b < bands.size(); ++b)
                bands[b] += band_power(s, 12000.0 + 2000.0 * static_cast<double>(b),
                    14000.0 + 2000.0 * static_cast<double>(b));
        }
        for (std::size_t b = 1; b < bands.size(); ++b) {
            SCOPED_TRACE(12 + 2 * b);
            EXPECT_LT(db(bands[b] / bands[b - 1]), 0.5);
        }
        EXPECT_LE(db(bands[4] / bands[0]), -15.0) << "20-22 kHz against 12-14 kHz";
    }
}

TEST_F(BuiltinPacks, TailsGrowDarkerAsTheyDecay)
{
    // High frequencies die within some ten milliseconds, the body rings on:
    // 20-40 ms after the onset a stroke is darker than in its first 5 ms.
    for (const std::string& id : KEYBOARD_IDS) {
        SCOPED_TRACE(id);
        const Pack& p = pack("keyboard/" + id);
        std::vector<double> octaves;
        for (const std::string& name : letters()) {
            const auto press = p.slice(name, 0);
            octaves.push_back(std::log2(
                centroid_hz(spectrum_between(press, 20.0, 40.0)) / centroid_hz(spectrum_between(press, 0.0, 5.0))));
        }
        EXPECT_LE(median(octaves), -0.25) << "octaves from the first 5 ms to 20-40 ms";
    }
}

TEST_F(BuiltinPacks, StrokesOpenBrightAndLight)
{
    // The first contact is bright plastic on plastic, and the case's boom
    // stays well under the rest.
    for (const std::string& id : KEYBOARD_IDS) {
        SCOPED_TRACE(id);
        const Pack& p = pack("keyboard/" + id);
        std::vector<double> onset_hz, low_db;
        for (const std::string& name : letters()) {
            const auto press = p.slice(name, 0);
            onset_hz.push_back(centroid_hz(spectrum_between(press, 0.0, 5.0)));
            const Spectrum s = spectrum(body(press));
            low_db.push_back(db(band_power(s, 100.0, 400.0) / band_power(s, 20.0, 24000.0)));
        }
        EXPECT_GE(median(onset_hz), 1500.0) << "centroid of the first 5 ms";
        EXPECT_LE(median(low_db), -8.0) << "share of 100-400 Hz";
    }
}

TEST_F(BuiltinPacks, PressesAndReleasesAreClustersOfContacts)
{
    // A stroke is a few contacts over some milliseconds, not one instant
    // impulse; a release is smeared over longer and is darker than its press.
    for (const std::string& id : KEYBOARD_IDS) {
        SCOPED_TRACE(id);
        const Pack& p = pack("keyboard/" + id);
        std::vector<double> press_attack, release_attack, press_centre, release_centre, darker;
        for (const std::string& name : letters()) {
            const Timing press = timing(p.slice(name, 0));
            const Timing release = timing(p.slice(name, 1));
            press_attack.push_back(press.attack_ms);
            release_attack.push_back(release.attack_ms);
            press_centre.push_back(press.centre_ms);
            release_centre.push_back(release.centre_ms);
            darker.push_back(std::log2(press_centroid(p, name) / centroid_hz(spectrum(body(p.slice(name, 1))))));
        }
        EXPECT_GE(median(release_attack), 0.8);
        EXPECT_GT(median(darker), 0.0) << "octaves the release is darker than the press";
        // A clicky press opens on its click, milliseconds ahead of the rest.
        if (is_clicky(id))
            continue;
        EXPECT_GE(median(press_attack), 0.5);
        EXPECT_LE(median(press_attack), 3.0);
        EXPECT_GT(median(release_centre), median(press_centre));
    }
}

TEST_F(BuiltinPacks, KeysDifferInLevelTimingAndBrightness)
{
    // No two strokes of a real board are alike: how hard, how squarely and
    // how fast each key is struck differs from key to key.
    for (const std::string& id : KEYBOARD_IDS) {
        SCOPED_TRACE(id);
        const Pack& p = pack("keyboard/" + id);
        std::vector<double> release_db, release_centre, press_attack, press_octave;
        for (const std::string& name : letters()) {
            const std::vector<double> release = body(p.slice(name, 1));
            double energy = 0;
            for (double v : release)
                energy += v * v;
            release_db.push_back(db(energy));
            release_centre.push_back(timing(p.slice(name, 1)).centre_ms);
            press_attack.push_back(timing(p.slice(name, 0)).attack_ms);
            press_octave.push_back(std::log2(press_centroid(p, name)));
        }
        EXPECT_GE(spread(release_db), 2.0) << "dB";
        EXPECT_GE(spread(release_centre), 0.5) << "ms";
        EXPECT_GE(spread(press_attack), 0.4) << "ms";
        EXPECT_GE(spread(press_octave), 0.2) << "octaves";
    }
}

TEST(PackGenerator, SameBuildWritesTheSameBytes)
{
    const fs::path out = fs::temp_directory_path() / ("packgen-test-" + std::to_string(::getpid()));
    fs::remove_all(out);
    // All fifteen packs: a sanitized build on a busy machine takes well over
    // the usual wait.
    ASSERT_EQ(test::run_command({ CW_PACKGEN, out.string() }, std::chrono::minutes(10)), 0);
    for (const auto& [kind, ids] : { std::pair { "keyboard", KEYBOARD_IDS }, std::pair { "mouse", MOUSE_IDS } }) {
        for (const std::string& id : ids) {
            for (std::string file : { std::string("config.json"), std::string(tools::packgen::AUDIO_FILE),
                     std::string(tools::packgen::ICON_FILE) }) {
                SCOPED_TRACE(std::string(kind) + "/" + id + "/" + file);
                const std::string fresh = read_file(out / kind / id / file);
                EXPECT_FALSE(fresh.empty());
                EXPECT_TRUE(fresh == read_file(STAGED / kind / id / file));
            }
        }
    }
    fs::remove_all(out);
}

} // namespace
