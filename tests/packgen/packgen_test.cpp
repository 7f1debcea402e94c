// The built-in packs as the build stages them: complete, audible, unclipped,
// distinct from each other, and reproduced byte for byte by the generator.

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

const std::vector<std::string> KEYBOARD_IDS = { "eg-oreo", "eg-crystal-purple", "cherrymx-red-abs",
    "cherrymx-red-pbt", "cherrymx-blue-abs", "cherrymx-blue-pbt", "cherrymx-black-abs", "cherrymx-black-pbt",
    "cherrymx-brown-abs", "cherrymx-brown-pbt", "topre-purple-hybrid-pbt" };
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
        for (std::string_view n : libs::key_names::KEYBOARD_NAMES)
            names.emplace_back(n);
    } else {
        for (std::string_view n : libs::key_names::MOUSE_NAMES)
            names.emplace_back(n);
    }
    return names;
}

double mean_press_centroid(const Pack& pack, const std::vector<std::string>& names)
{
    double sum = 0;
    for (const std::string& name : names)
        sum += tools::packgen::spectral_centroid(pack.slice(name, 0));
    return sum / static_cast<double>(names.size());
}

std::vector<std::string> letters()
{
    std::vector<std::string> names;
    for (char c = 'A'; c <= 'Z'; ++c)
        names.push_back(std::string("Key") + c);
    return names;
}

// Share of the spectral energy of a slice's first 3 ms that lies above
// 8 kHz. Every slice opens on a blow, but a click jacket's snap is a far
// shorter, higher tick than any cap's clack: a clicky switch carries much
// more of it.
double early_click(std::span<const float> slice, int sample_rate)
{
    const std::size_t n = std::min<std::size_t>(slice.size(), static_cast<std::size_t>(sample_rate) * 3 / 1000);
    double high = 0;
    double total = 0;
    for (std::size_t k = 1; k < n / 2; ++k) {
        std::complex<double> sum = 0;
        for (std::size_t i = 0; i < n; ++i)
            sum += static_cast<double>(slice[i])
                * std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(k * i) / static_cast<double>(n));
        const double energy = std::norm(sum);
        total += energy;
        if (static_cast<double>(k) * sample_rate / static_cast<double>(n) >= 8000)
            high += energy;
    }
    return total > 0 ? high / total : 0;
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
    const std::vector<std::string> fields = { "id", "name", "description", "author", "version",
        "config_version", "icon", "audio_file", "license", "tags", "created_at", "definition_method", "options",
        "soundpack_type", "config_version_num", "definitions" };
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
                // leads it: above -30 dBFS within 0.3 ms, and the first 3 ms
                // reach the slice's peak (a low mode swinging back a little
                // higher later on is allowed for).
                const double per_ms = p.wav.sample_rate / 1000.0;
                const auto loud = std::find_if(slice.begin(), slice.end(),
                    [](float v) { return std::fabs(v) > ONSET_LEVEL; });
                EXPECT_LE(std::distance(slice.begin(), loud), static_cast<std::ptrdiff_t>(0.3 * per_ms))
                    << "first sample above -30 dBFS at "
                    << static_cast<double>(std::distance(slice.begin(), loud)) / per_ms << " ms";
                const auto head = slice.first(std::min(slice.size(), static_cast<std::size_t>(3.0 * per_ms)));
                EXPECT_GE(tools::packgen::peak(head), 0.9f * top) << "the first 3 ms peak at "
                    << tools::packgen::peak(head) / top << " of the slice's peak";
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

TEST_F(BuiltinPacks, ClickySwitchesClickAndOthersDoNot)
{
    for (const char* caps : { "abs", "pbt" }) {
        SCOPED_TRACE(caps);
        const auto click = [&](const std::string& sw) {
            const Pack& p = pack("keyboard/cherrymx-" + sw + "-" + caps);
            double sum = 0;
            for (const std::string& name : letters())
                sum += early_click(p.slice(name, 0), p.wav.sample_rate);
            return sum;
        };
        const double blue = click("blue");
        for (const char* other : { "red", "black", "brown" })
            EXPECT_GT(blue, 3.0 * click(other)) << other;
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
    for (const std::string& id : KEYBOARD_IDS) {
        const Pack& p = pack("keyboard/" + id);
        const double letter = mean_press_centroid(p, letters());
        for (const char* large : { "Space", "Enter", "Backspace", "ShiftLeft", "ShiftRight" }) {
            SCOPED_TRACE(id + " " + large);
            EXPECT_LT(tools::packgen::spectral_centroid(p.slice(large, 0)), letter);
            EXPECT_GT(p.slice(large, 0).size(), p.slice("KeyA", 0).size());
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

TEST(PackGenerator, SameBuildWritesTheSameBytes)
{
    const fs::path out = fs::temp_directory_path() / ("packgen-test-" + std::to_string(::getpid()));
    fs::remove_all(out);
    ASSERT_EQ(test::run_command({ CW_PACKGEN, out.string() }), 0);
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
