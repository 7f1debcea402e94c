#include "libs/audio/engine/engine_state.h"

#include "media/decoder.h"
#include "media/wav_fixture.h"
#include "platform/pull_audio_host.h"
#include "state/paths.h"
#include "support/process.h"
#include "utils/log_buffer.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <thread>

using namespace libs::audio::engine;
using namespace media;
using namespace test;
using namespace std::chrono_literals;

namespace {

// One second of audio in ten 100 ms steps at the levels 0.1, 0.2, ... 1.0.
std::vector<float> staircase(std::uint32_t rate)
{
    std::vector<float> samples(rate);
    for (std::uint32_t i = 0; i < rate; ++i)
        samples[i] = 0.1f * static_cast<float>(i * 10 / rate + 1);
    return samples;
}

void write_pack(fs::path const& folder, std::string const& config, std::uint32_t rate = 48000)
{
    fs::create_directories(folder);
    std::ofstream(folder / "config.json") << config;
    write_wav_float16(folder / "tone.wav", 1, rate, staircase(rate));
}

std::string keyboard_config()
{
    std::string definitions = R"("KeyA": {"timing": [[0, 100], [100, 200]]},
        "KeyB": {"timing": [[200, 300]]},
        "KeyC": {"timing": [[0, 10], [10, 20], [20, 30]]},
        "KeyZero": {"timing": [[0, 0]]},
        "KeyBack": {"timing": [[50, 40]]},
        "KeyNeg": {"timing": [[-5, 40]]},
        "KeyLate": {"timing": [[1200, 1300]]},
        "KeyEnd": {"timing": [[900, 5000]]})";
    for (int i = 0; i < 40; ++i)
        definitions += fmt::format(R"(, "Key{}": {{"timing": [[0, 900]]}})", i);
    return R"({"id": "test", "name": "Test Pack", "definition_method": "single", "audio_file": "./tone.wav",
        "definitions": {)"
        + definitions + "}}";
}

std::string const MOUSE_CONFIG = R"({"id": "clicks", "name": "Clicks", "definition_method": "single",
    "audio_file": "tone.wav", "definitions": {
        "Escape": {"timing": [[300, 400]]},
        "Digit3": {"timing": [[0, 100]]},
        "MouseWheelUp": {"timing": [[400, 500]]},
        "MouseWheelDown": {"timing": [[500, 600]]}}})";

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.devices = { { "Speakers", 48000 }, { "Headset", 44100 } };
        host.default_output_name = "Speakers";
        write_pack(dir / "keyboard/test", keyboard_config());
        write_pack(dir / "mouse/clicks", MOUSE_CONFIG);
        settings.keyboard_soundpack = "keyboard/test";
        settings.mouse_soundpack = "mouse/clicks";
    }

    EngineEnvironment environment()
    {
        EngineEnvironment env;
        env.host = &host;
        env.settings = [this] { return settings; };
        env.toggle_sound_setting = [this] { return sound_setting = !sound_setting; };
        env.request_tray_update = [this] { ++tray_requests; };
        env.sync_mood = [this] { ++mood_syncs; };
        env.pack_dir = [this](std::string_view id) { return state::soundpack_dir_in(id, dir.path(), dir.path()); };
        env.pack_config_path = [this](std::string_view id) {
            return (fs::path(state::soundpack_dir_in(id, dir.path(), dir.path())) / "config.json").string();
        };
        env.pack_loaded = [this](std::string const&, auto const& pack, std::string const& id) {
            loaded.push_back(id + "=" + pack.name);
        };
        env.pack_load_failed = [this](std::string const& id, std::string const& error) {
            failures.emplace_back(id, error);
        };
        env.now = [this] { return clock; };
        return env;
    }

    void start()
    {
        auto [tx, rx] = utils::make_channel<EngineReply>();
        replies = rx;
        engine = std::make_unique<Engine>(environment(), tx);
        can_play = engine->set_up();
    }

    std::vector<EngineReply> drain()
    {
        std::vector<EngineReply> out;
        while (auto reply = replies.try_recv())
            out.push_back(std::move(*reply));
        return out;
    }

    // The left channel of the next `frames` frames.
    std::vector<float> pull(std::size_t frames)
    {
        auto stereo = host.pull(frames);
        std::vector<float> left;
        for (std::size_t i = 0; i < stereo.size(); i += 2)
            left.push_back(stereo[i]);
        return left;
    }

    float peak(std::size_t frames)
    {
        float p = 0.0f;
        for (float s : pull(frames))
            p = std::max(p, std::abs(s));
        return p;
    }

    void key(std::string const& text)
    {
        engine->handle_keyboard_event(text);
        engine->after_message();
    }

    TempDir dir;
    platform::PullAudioHost host;
    EngineSettings settings;
    std::chrono::steady_clock::time_point clock {};
    bool sound_setting = true;
    int tray_requests = 0;
    int mood_syncs = 0;
    std::vector<std::string> loaded;
    std::vector<std::pair<std::string, std::string>> failures;
    utils::Receiver<EngineReply> replies;
    std::unique_ptr<Engine> engine;
    bool can_play = false;
};

std::string loaded_name(EngineReply const& reply)
{
    auto const& loaded = std::get<SoundpackLoaded>(reply);
    return (loaded.is_keyboard ? "keyboard:" : "mouse:")
        + (loaded.result.is_ok() ? loaded.result.value() : "error " + loaded.result.error().message());
}

} // namespace

TEST_F(EngineTest, SetUpOpensTheOutputAndLoadsBothPacks)
{
    start();
    ASSERT_TRUE(can_play);
    auto replies = drain();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(loaded_name(replies[0]), "keyboard:Test Pack");
    EXPECT_EQ(loaded_name(replies[1]), "mouse:Clicks");
    EXPECT_EQ(loaded, (std::vector<std::string> { "keyboard/test=Test Pack", "mouse/clicks=Clicks" }));
    EXPECT_EQ(engine->device_rate(), 48000u);
    EXPECT_FALSE(engine->current_device());
    EXPECT_EQ(mood_syncs, 1);
    EXPECT_FALSE(SOUND_MUTED.load());
    // The pack is at the device rate already: one buffer serves both.
    EXPECT_EQ(engine->keyboard().playing->samples, engine->keyboard().source->samples);
    // The mouse pack's keyboard names became button names.
    EXPECT_TRUE(engine->mouse().sounds.contains("MouseLeft"));
    EXPECT_TRUE(engine->mouse().sounds.contains("Digit3"));
}

TEST_F(EngineTest, NoPacksNamedMeansNoReplies)
{
    settings.keyboard_soundpack.clear();
    settings.mouse_soundpack.clear();
    start();
    EXPECT_TRUE(drain().empty());
}

TEST_F(EngineTest, PressAndReleasePlayTheirSegmentsAndEveryKeyEventIsReported)
{
    start();
    drain();
    key("KeyA");
    auto sound = pull(4800);
    EXPECT_FLOAT_EQ(sound[0], 0.0f); // fades in from silence
    EXPECT_NEAR(sound[2000], 0.1f, 1e-3);
    EXPECT_FLOAT_EQ(sound[4799], 0.0f); // fades out onto its last frame
    key("KeyA");                        // held: repeats play nothing
    EXPECT_EQ(peak(4800), 0.0f);
    key("UP:KeyA");
    sound = pull(4800);
    EXPECT_NEAR(sound[2000], 0.2f, 1e-3);
    key("UP:KeyA"); // not down: nothing
    key("UP:KeyB");
    key("UP:");
    key("");
    EXPECT_EQ(peak(4800), 0.0f);

    std::vector<std::string> seen;
    for (auto const& reply : drain()) {
        if (auto* pressed = std::get_if<KeyPressed>(&reply))
            seen.push_back("down " + pressed->key);
        else if (auto* released = std::get_if<KeyReleased>(&reply))
            seen.push_back("up " + released->key);
    }
    EXPECT_EQ(seen, (std::vector<std::string> { "down KeyA", "down KeyA", "up KeyA", "up KeyA", "up KeyB", "up " }));
}

TEST_F(EngineTest, FirstSoundAfterTheOutputLetItsDeviceGoPlaysWhole)
{
    start();
    drain();
    key("KeyA");
    pull(4800);
    host.current()->suspend(); // silent for a while: the device was let go
    key("UP:KeyA");
    EXPECT_FALSE(host.current()->suspended()) << "the sound was queued without waking the output";
    auto sound = pull(4800);
    EXPECT_FLOAT_EQ(sound[0], 0.0f); // starts at its fade-in, not cut into
    EXPECT_NEAR(sound[2000], 0.2f, 1e-3);
    EXPECT_NEAR(sound[4500], 0.2f, 1e-3); // its end lies in the last 5 ms fade
    EXPECT_FLOAT_EQ(sound[4799], 0.0f);   // and fades out onto its own last frame
    EXPECT_EQ(peak(4800), 0.0f);
}

TEST_F(EngineTest, SegmentRules)
{
    start();
    auto const before = utils::LOG_GENERATION.load();
    for (auto const* name : { "KeyZero", "KeyBack", "KeyNeg", "KeyC", "UP:KeyC" }) {
        SCOPED_TRACE(name);
        key(name);
        EXPECT_EQ(peak(4800), 0.0f);
    }
    EXPECT_EQ(utils::LOG_GENERATION.load(), before);

    key("KeyLate");
    EXPECT_EQ(peak(4800), 0.0f);
    auto line = utils::lines_from(1).at(0);
    EXPECT_NE(line.find("❌ [AudioEngine] Invalid sample range for 'KeyLate': 57600..48000 (max 48000)"),
        std::string::npos)
        << line;

    key("KeyEnd"); // ends after the audio: plays up to its end
    auto sound = pull(6000);
    EXPECT_NEAR(sound[2000], 1.0f, 1e-3);
    EXPECT_FLOAT_EQ(sound[4799], 0.0f);
    EXPECT_FLOAT_EQ(sound[5000], 0.0f);
}

// Times from a pack file are bounded before they become sample positions: a
// huge end plays up to the end of the audio; a number too large for a 32-bit
// float reads as infinity, which is no time and plays nothing.
TEST_F(EngineTest, TimesOutsideAnyAudioAreBoundedBeforeUse)
{
    write_pack(dir / "keyboard/huge", R"({"id":"t","name":"T","definition_method":"single","audio_file":"tone.wav",
        "definitions":{"KeyA":{"timing":[[0,3e38]]},"KeyB":{"timing":[[0,1e39]]},"KeyC":{"timing":[[1e39,1e39]]},
        "KeyD":{"timing":[[-1e39,100]]},"KeyE":{"timing":[[3e37,3e38]]},"KeyF":{"timing":[[0,100],[0,-1e39]]}}})");
    settings.keyboard_soundpack = "keyboard/huge";
    start();
    EXPECT_EQ(loaded_name(drain().at(0)), "keyboard:T");

    key("KeyA");
    auto sound = pull(50000);
    EXPECT_NEAR(sound[2000], 0.1f, 1e-3);
    EXPECT_NEAR(sound[47000], 1.0f, 1e-3); // the last step of the tone
    EXPECT_FLOAT_EQ(sound[48000], 0.0f);
    key("KeyF"); // its press is a time; its release is not
    EXPECT_NEAR(peak(4800), 0.1f, 1e-3);

    struct Case {
        char const* key;
        char const* message;
    } const cases[] = {
        { "KeyB", "Invalid sample range for 'KeyB': 0..4294967295 (max 48000)" },
        { "KeyC", "Invalid sample range for 'KeyC': 4294967295..4294967295 (max 48000)" },
        { "KeyD", "Invalid sample range for 'KeyD': 0..4800 (max 48000)" },
        { "KeyE", "Invalid sample range for 'KeyE': 4294967295..48000 (max 48000)" },
        { "UP:KeyF", "Invalid sample range for 'KeyF': 0..0 (max 48000)" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.key);
        auto const generation = utils::LOG_GENERATION.load();
        key(c.key);
        EXPECT_EQ(peak(4800), 0.0f);
        ASSERT_EQ(utils::LOG_GENERATION.load(), generation + 1);
        auto const line = utils::lines_from(1).at(0);
        EXPECT_NE(line.find(c.message), std::string::npos) << line;
    }
}

TEST_F(EngineTest, InfiniteTimesStayNoTimeInMultiFilePacks)
{
    fs::path const folder = dir / "keyboard/multi";
    fs::create_directories(folder);
    write_wav_float16(folder / "a.wav", 1, 48000, std::vector<float>(48000, 0.5f));
    std::ofstream(folder / "config.json") << R"({"id": "multi", "name": "Multi", "definition_method": "multi",
        "audio_file": "a.wav", "definitions": {
            "KeyA": {"timing": [[0, 3e38]]}, "KeyB": {"timing": [[0, 1e39]]}, "KeyC": {"timing": [[1e39, 1e39]]}}})";
    settings.keyboard_soundpack = "keyboard/multi";
    start();
    EXPECT_EQ(loaded_name(drain().at(0)), "keyboard:Multi");
    auto const& sounds = engine->keyboard().sounds;
    EXPECT_EQ(sounds.at("KeyA"), (std::vector<SoundSegment> { { 0.0f, 1000.0f } }));
    EXPECT_EQ(sounds.count("KeyC"), 0u); // starts after the file
    key("KeyB");
    EXPECT_EQ(peak(4800), 0.0f);
    key("KeyA");
    EXPECT_NEAR(peak(4800), 0.5f, 1e-3);
}

TEST_F(EngineTest, KeyStateIsKeptWhileMuted)
{
    start();
    key("KeyB");
    EXPECT_GT(peak(4800), 0.0f);
    engine->handle_command(SetSoundEnabled { false });
    engine->after_message();
    EXPECT_TRUE(SOUND_MUTED.load());
    key("UP:KeyB"); // released during the mute
    engine->handle_command(SetSoundEnabled { true });
    engine->after_message();
    key("KeyB"); // so this press sounds
    EXPECT_GT(peak(4800), 0.0f);

    engine->handle_command(SetMicMuted { true });
    engine->after_message();
    EXPECT_TRUE(SOUND_MUTED.load());
    key("UP:KeyB");
    key("KeyB");
    EXPECT_EQ(peak(4800), 0.0f);
    auto replies = drain();
    EXPECT_TRUE(std::holds_alternative<KeyPressed>(replies.back()));
    engine->handle_command(SetMicMuted { false });
    engine->after_message();
    EXPECT_FALSE(SOUND_MUTED.load());
    EXPECT_EQ(mood_syncs, 5); // set-up and four changes

    engine->handle_command(SetKeyboardSoundEnabled { false });
    key("UP:KeyB");
    key("KeyB");
    EXPECT_EQ(peak(4800), 0.0f);
    EXPECT_FALSE(SOUND_MUTED.load()); // only the master switch and the microphone mute
}

TEST_F(EngineTest, MouseButtonsAndTheWheelThrottle)
{
    start();
    drain();
    engine->handle_mouse_event("MouseLeft");
    auto sound = pull(4800);
    EXPECT_NEAR(sound[2000], 0.4f, 1e-3);
    engine->handle_mouse_event("MouseLeft");
    EXPECT_EQ(peak(4800), 0.0f);

    struct Step {
        std::chrono::milliseconds after;
        char const* event;
        bool sounds;
    };
    for (auto const& step : std::vector<Step> {
             { 0ms, "MouseWheelUp", true },
             { 100ms, "MouseWheelDown", false },
             { 10ms, "MouseWheelUp", false }, // still within 120 ms of the sound
             { 20ms, "MouseWheelDown", true },
             { 130ms, "MouseWheelDown", true },
         }) {
        SCOPED_TRACE(step.after.count());
        clock += step.after;
        engine->handle_mouse_event(step.event);
        EXPECT_EQ(peak(4800) > 0.0f, step.sounds);
    }
    EXPECT_TRUE(drain().empty()); // mouse events get no reply
}

TEST_F(EngineTest, VolumeChangesReachRingingVoicesAndNonFiniteValuesAreIgnored)
{
    start();
    key("Key1");
    EXPECT_NEAR(pull(1000)[500], 0.1f, 1e-3);
    engine->handle_command(SetKeyboardVolume { 2.5f });
    EXPECT_NEAR(pull(1000)[500], 0.25f, 1e-3);
    engine->handle_command(SetKeyboardVolume { std::nanf("") });
    engine->handle_command(SetKeyboardVolume { INFINITY });
    EXPECT_NEAR(pull(1000)[500], 0.25f, 1e-3);
    engine->handle_command(SetMouseVolume { 0.0f });
    EXPECT_NEAR(pull(1000)[500], 0.25f, 1e-3);
    key("Key2");
    EXPECT_NEAR(pull(1000)[500], 0.5f, 1e-3); // new voices take the volume too
}

TEST_F(EngineTest, TheThirtyThirdVoiceFadesOutTheOldest)
{
    start();
    for (int i = 0; i < 33; ++i)
        key(fmt::format("Key{}", i));
    EXPECT_EQ(engine->keyboard().voices.size(), 32u);
    EXPECT_EQ(engine->retiring_voices(), 1u);
    engine->handle_mouse_event("MouseLeft");
    EXPECT_EQ(engine->mouse().voices.size(), 1u);
    auto sound = pull(1000);
    EXPECT_NEAR(sound[999], 0.1f * 32 + 0.4f, 1e-2); // the cut voice has faded out over 10 ms
    engine->after_message();
    EXPECT_EQ(engine->retiring_voices(), 0u);
}

TEST_F(EngineTest, ControlToggleSavesThroughTheSettingAndPublishesTheMute)
{
    start();
    engine->handle_control("NOT_A_COMMAND");
    engine->handle_control("TOGGLE_SOUND");
    engine->after_message();
    EXPECT_FALSE(sound_setting);
    EXPECT_TRUE(SOUND_MUTED.load());
    EXPECT_EQ(utils::lines_from(1).at(0).substr(13), "🔄 [AudioEngine] Sound toggled: false");
    engine->handle_control("TOGGLE_SOUND");
    engine->after_message();
    EXPECT_TRUE(sound_setting);
    EXPECT_FALSE(SOUND_MUTED.load());
    EXPECT_EQ(tray_requests, 2);
    EXPECT_EQ(mood_syncs, 3);
}

TEST_F(EngineTest, PackLoadsReplaceOrKeepWhatPlays)
{
    write_pack(dir / "keyboard/broken", R"({"id": "broken", "name": "Broken", "definition_method": "single",
        "audio_file": "missing.wav", "definitions": {}})");
    write_pack(dir / "plain", MOUSE_CONFIG); // no kind in its identifier: a keyboard pack
    fs::create_directories(dir / "keyboard/garbled");
    std::ofstream(dir / "keyboard/garbled/config.json") << "{";
    start();
    drain();
    struct Case {
        AudioCommand command;
        std::string expected;
    };
    std::vector<Case> const cases = {
        { LoadKeyboardSoundpack { "mouse/clicks", true },
            "keyboard:error This is a mouse soundpack, not a keyboard soundpack" },
        { LoadMouseSoundpack { "keyboard/test", false },
            "mouse:error This is a keyboard soundpack, not a mouse soundpack" },
        { LoadMouseSoundpack { "plain", false }, "mouse:error This is a keyboard soundpack, not a mouse soundpack" },
        { LoadKeyboardSoundpack { "", true }, "keyboard:error empty soundpack ID" },
        { LoadKeyboardSoundpack { "keyboard/none", true },
            "keyboard:error Failed to read config: No such file or directory" },
        { LoadKeyboardSoundpack { "keyboard/broken", true },
            "keyboard:error Sound file not found: " + (dir / "keyboard/broken").string() + "/missing.wav" },
        { LoadMouseSoundpack { "mouse/clicks", false }, "mouse:Clicks" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.expected);
        engine->handle_command(c.command);
        auto replies = drain();
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(loaded_name(replies[0]), c.expected);
    }
    engine->handle_command(LoadKeyboardSoundpack { "keyboard/garbled", false });
    EXPECT_EQ(loaded_name(drain().at(0)).rfind("keyboard:error Failed to parse V2 soundpack config: ", 0), 0u);

    // Recorded only when asked, never for the empty identifier.
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_EQ(failures[0].first, "mouse/clicks");
    EXPECT_EQ(failures[2].first, "keyboard/broken");
    // The failed loads left the keyboard pack playing.
    key("KeyB");
    EXPECT_GT(peak(4800), 0.0f);

    // A successful load stops the voices of its own kind only.
    key("Key1");
    engine->handle_mouse_event("MouseLeft");
    drain();
    engine->handle_command(LoadKeyboardSoundpack { "keyboard\\test", false });
    EXPECT_EQ(loaded_name(drain().at(0)), "keyboard:Test Pack");
    auto sound = pull(2000);
    EXPECT_NEAR(sound[1500], 0.4f, 1e-3);
}

// A pack replaced while its voices play: the engine stops them, and their
// samples must outlive every render that may still be reading them. An audio
// thread renders all the time while the pack is replaced again and again;
// the allocator fills freed memory with bytes that read as huge samples (or,
// when the memory goes back to the system, reading it crashes).
TEST_F(EngineTest, AReplacedPackOutlivesTheRendersOfItsVoices)
{
    // Thirty keys of half a minute at level 0.5 each; a pack that loads in
    // no time replaces them while they play.
    std::string definitions;
    for (int k = 0; k < 30; ++k)
        definitions += fmt::format(R"({}"Key{}": {{"timing": [[0, 29000]]}})", k ? ", " : "", k);
    fs::create_directories(dir / "keyboard/long");
    std::ofstream(dir / "keyboard/long/config.json") << R"({"id": "long", "name": "Long", "definition_method": "single",
        "audio_file": "tone.wav", "definitions": {)"
            + definitions + "}}";
    write_wav_float16(dir / "keyboard/long/tone.wav", 1, 48000, std::vector<float>(30 * 48000, 0.5f));
    settings.keyboard_soundpack = "keyboard/long";
    fs::create_directories(dir / "keyboard/tiny");
    std::ofstream(dir / "keyboard/tiny/config.json") << R"({"id": "tiny", "name": "Tiny", "definition_method": "single",
        "audio_file": "tone.wav", "definitions": {"KeyA": {"timing": [[0, 5]]}}})";
    write_wav_float16(dir / "keyboard/tiny/tone.wav", 1, 48000, std::vector<float>(480, 0.1f));
    start();
    drain();
    mallopt(M_PERTURB, 0x7e); // freed bytes become 0x7e: 0x7e7e7e7e is about 8e37
    struct EndPerturb {
        ~EndPerturb() { mallopt(M_PERTURB, 0); }
    } end_perturb;
    std::atomic<bool> running { true };
    std::atomic<std::size_t> renders { 0 };
    float loudest = 0.0f; // the audio thread's own until it is joined
    std::thread audio([&] {
        while (running.load()) {
            // Ten-millisecond blocks: a load below lands in the middle of a
            // render that reads the voices it stops.
            for (float s : host.pull(480))
                loudest = std::max(loudest, std::fabs(s));
            renders.fetch_add(1);
        }
    });
    for (int round = 0; round < 50; ++round) {
        for (int k = 0; k < 30; ++k) {
            key(fmt::format("Key{}", k));
            key(fmt::format("UP:Key{}", k));
        }
        // Until a render has begun on the voices.
        std::size_t const before = renders.load();
        ASSERT_TRUE(test::eventually([&] { return renders.load() >= before + 2; }, 10s));
        engine->handle_command(LoadKeyboardSoundpack { "keyboard/tiny", false });
        engine->after_message();
        engine->handle_command(LoadKeyboardSoundpack { "keyboard/long", false });
        engine->after_message();
        ASSERT_EQ(drain().size(), 62u); // 60 key replies, two loads
    }
    running = false;
    audio.join();
    EXPECT_NEAR(loudest, 15.0f, 0.01f); // 30 voices at 0.5, never a stray sample
}

// The engine holds pack audio as 16-bit samples; what the mixer plays from
// them is what it would play from the decoded floats: exactly for a 16-bit
// file, within half a step for a float file (clipped at full scale). The
// envelope of a segment (fades, volume) is taken from a full-scale part of
// the same pack, played as a segment of the same length.
TEST_F(EngineTest, PlaysThePackAsDecodedWithinSixteenBitSteps)
{
    constexpr std::size_t FRAMES = 4800; // 100 ms
    struct Case {
        char const* name;
        WavFormat format;
        double loudest; // past 1.0 the float file clips
        float step;
    };
    for (auto const& c : { Case { "16-bit file: exactly", WavFormat::S16, 1.0, 0.0f },
             Case { "float file: within half a step", WavFormat::F32, 1.2, 0.5f / 32767.0f } }) {
        SCOPED_TRACE(c.name);
        std::vector<double> signal;
        for (std::size_t i = 0; i < FRAMES; ++i)
            signal.insert(signal.end(), { 1.0, 1.0 });
        for (std::size_t i = 0; i < FRAMES; ++i) {
            double const t = static_cast<double>(i) / 48000.0;
            signal.push_back(c.loudest * std::sin(2 * M_PI * 440 * t));
            signal.push_back(0.3 * std::sin(2 * M_PI * 1000 * t) + 0.01 * std::sin(i * i * 0.37));
        }
        if (c.format == WavFormat::S16)
            for (double& s : signal)
                s = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
        fs::path const folder = dir / "keyboard/tones";
        fs::create_directories(folder);
        write_wav(folder / "tones.wav", c.format, 2, 48000, signal);
        std::ofstream(folder / "config.json") << R"({"id": "tones", "name": "Tones", "definition_method": "single",
            "audio_file": "tones.wav", "definitions": {"KeyA": {"timing": [[0, 100]]}, "KeyB": {"timing": [[100, 200]]}}})";
        settings.keyboard_soundpack = "keyboard/tones";
        settings.volume = 0.8f;
        start();
        ASSERT_EQ(loaded_name(drain().at(0)), "keyboard:Tones");
        auto decoded = decode_audio_file((folder / "tones.wav").string());
        ASSERT_TRUE(decoded.is_ok());

        key("KeyA");
        auto const envelope = pull(FRAMES);
        EXPECT_EQ(envelope[0], 0.0f);
        EXPECT_FLOAT_EQ(envelope[FRAMES / 2], 0.8f);
        key("KeyB");
        auto const out = host.pull(FRAMES);
        ASSERT_EQ(out.size(), 2 * FRAMES);
        std::size_t clipped = 0;
        for (std::size_t i = 0; i < 2 * FRAMES; ++i) {
            float const as_decoded = decoded->samples[2 * FRAMES + i];
            clipped += std::fabs(as_decoded) > 1.0f;
            float const expected = std::clamp(as_decoded, -32768.0f / 32767.0f, 1.0f) * envelope[i / 2];
            ASSERT_LE(std::fabs(out[i] - expected), c.step * envelope[i / 2] + (c.step > 0 ? 1e-7f : 0.0f)) << i;
        }
        EXPECT_EQ(clipped > 0, c.loudest > 1.0);
    }
}

// A mono sound plays at its own level on both sides: a 1 kHz tone at
// -9.03 dBFS RMS (a sine of amplitude 0.5) comes out of the engine at
// 100 % volume at the level its file decodes to (the MP3 encoder takes
// 0.45 dB off this tone) in every 10 ms of each channel, whether the pack is
// at the device rate, resampled to it, or decoded by FFmpeg.
TEST_F(EngineTest, AMonoToneKeepsItsLevelOnBothSides)
{
    struct Case {
        char const* name;
        char const* file;
        std::uint32_t rate;
        char const* encoder; // none: a 16-bit WAV
    };
    auto decibels = [](double power) { return 10.0 * std::log10(power); };
    for (auto const& c : { Case { "WAV at the device rate", "tone.wav", 48000, nullptr },
             Case { "WAV at 44.1 kHz", "tone.wav", 44100, nullptr },
             Case { "MP3 at 44.1 kHz", "tone.mp3", 44100, "libmp3lame" } }) {
        SCOPED_TRACE(c.name);
        fs::path const folder = dir / "keyboard/mono";
        fs::remove_all(folder);
        fs::create_directories(folder);
        if (!c.encoder)
            write_wav_float16(folder / c.file, 1, c.rate, sine(1000.0, c.rate, c.rate, 1));
        else if (!encode_sine(folder / c.file, c.encoder, 1, c.rate, 1.0, 1000.0))
            GTEST_SKIP() << "this FFmpeg has no " << c.encoder;
        std::ofstream(folder / "config.json") << R"({"id": "mono", "name": "Mono", "definition_method": "single",
            "audio_file": ")" << c.file << R"(", "definitions": {"KeyA": {"timing": [[0, 1000]]}}})";
        settings.keyboard_soundpack = "keyboard/mono";
        settings.volume = 1.0f;
        start();
        ASSERT_EQ(loaded_name(drain().at(0)), "keyboard:Mono");

        // The file's own level, past its first and before its last 50 ms
        // (the fades, an encoder's padding).
        auto decoded = decode_audio_file((folder / c.file).string());
        ASSERT_TRUE(decoded.is_ok());
        ASSERT_EQ(decoded->channels, 1u);
        std::size_t const margin = c.rate / 20;
        double file_power = 0.0;
        for (std::size_t i = margin; i < c.rate - margin; ++i)
            file_power += double(decoded->samples[i]) * decoded->samples[i];
        double const level = decibels(file_power / double(c.rate - 2 * margin));
        if (!c.encoder) {
            EXPECT_NEAR(level, 20.0 * std::log10(0.5 / std::sqrt(2.0)), 0.01);
        }

        key("KeyA");
        auto const out = host.pull(48000);
        ASSERT_EQ(out.size(), 2u * 48000);
        double lowest = 0.0;
        double loudest = -100.0;
        for (std::size_t from = 2400; from + 480 <= 48000 - 2400; from += 480) {
            for (std::size_t side = 0; side < 2; ++side) {
                double power = 0.0;
                for (std::size_t i = from; i < from + 480; ++i)
                    power += double(out[2 * i + side]) * out[2 * i + side];
                lowest = std::min(lowest, decibels(power / 480.0));
                loudest = std::max(loudest, decibels(power / 480.0));
            }
        }
        EXPECT_NEAR(lowest, level, 0.05);
        EXPECT_NEAR(loudest, level, 0.05);
    }
}

TEST_F(EngineTest, DeviceSwitchMovesEverythingOrNothing)
{
    start();
    drain();
    auto switched = [&](std::optional<std::string> device) {
        engine->handle_command(SwitchDevice { std::move(device) });
        auto result = std::get<DeviceSwitched>(drain().back()).result;
        return result.is_ok() ? result.value() : "error " + result.error().message();
    };
    key("Key1");
    auto const headset = libs::audio::device_identifier("output", "Headset");
    EXPECT_EQ(switched(headset), headset);
    EXPECT_EQ(engine->device_rate(), 44100u);
    EXPECT_EQ(host.current()->device(), "Headset");
    EXPECT_EQ(engine->keyboard().playing->sample_rate, 44100u);
    EXPECT_EQ(engine->keyboard().playing->sample_count(), 44100u);
    EXPECT_EQ(peak(4000), 0.0f); // voices were dropped
    key("UP:Key1");
    key("Key1");
    auto sound = pull(4000);
    EXPECT_NEAR(sound[2000], 0.1f, 2e-3);

    auto const gone = libs::audio::device_identifier("output", "Gone");
    EXPECT_EQ(switched(gone), "error Device " + gone + " not found");
    EXPECT_EQ(host.current()->device(), "Headset");
    host.devices[0].opens = false;
    EXPECT_EQ(switched(libs::audio::device_identifier("output", "Speakers")),
        "error Failed to open stream for device " + libs::audio::device_identifier("output", "Speakers")
            + ": device busy: Speakers");
    host.devices[0].opens = true;

    EXPECT_EQ(switched(std::nullopt), "System Default");
    EXPECT_EQ(engine->device_rate(), 48000u);
    EXPECT_EQ(engine->keyboard().playing->samples, engine->keyboard().source->samples);
    EXPECT_EQ(switched(std::nullopt), "System Default"); // the same device again reopens it
    EXPECT_EQ(host.opened_count(), 4);
}

TEST_F(EngineTest, UnknownSelectedDeviceFallsBackToTheDefault)
{
    settings.selected_audio_device = libs::audio::device_identifier("output", "Gone");
    start();
    ASSERT_TRUE(can_play);
    EXPECT_EQ(host.current()->device(), std::nullopt);
    EXPECT_EQ(engine->current_device(), settings.selected_audio_device);
}

TEST_F(EngineTest, WithoutAnyOutputTheEngineServesAndRetries)
{
    host.default_output_name.reset();
    start();
    EXPECT_FALSE(can_play);
    key("KeyB");
    EXPECT_TRUE(std::holds_alternative<KeyPressed>(drain().back()));
    host.default_output_name = "Speakers";
    key("UP:KeyB");
    key("KeyB"); // within a second of the last try: still silent
    EXPECT_EQ(host.current(), nullptr);
    clock += 2s;
    key("UP:KeyB");
    key("KeyB");
    EXPECT_GT(peak(4800), 0.0f);
}

TEST_F(EngineTest, MultiFilePacksAreJoinedInNameOrder)
{
    fs::path const folder = dir / "keyboard/multi";
    fs::create_directories(folder);
    write_wav_float16(folder / "b.wav", 1, 48000, std::vector<float>(96000, 0.5f));
    write_wav_float16(folder / "a.wav", 2, 24000, std::vector<float>(48000, 0.25f));
    std::ofstream(folder / "bad.wav") << "not audio at all";
    std::ofstream(folder / "config.json") << R"({"id": "multi", "name": "Multi", "definition_method": "multi",
        "definitions": {
            "KeyA": {"timing": [], "audio_file": "a.wav"},
            "KeyB": {"timing": [[100, 5000]], "audio_file": "b.wav"},
            "KeyC": {"timing": [[2500, 2600]], "audio_file": "b.wav"},
            "KeyD": {"timing": [[0, 10]], "audio_file": "bad.wav"},
            "KeyE": {"timing": [[0, 10]], "audio_file": "../../outside.wav"}}})";
    settings.keyboard_soundpack = "keyboard/multi";
    start();
    EXPECT_EQ(loaded_name(drain().at(0)), "keyboard:Multi");
    auto const& sounds = engine->keyboard().sounds;
    EXPECT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds.at("KeyA"), (std::vector<SoundSegment> { { 0.0f, 1000.0f } }));
    EXPECT_EQ(sounds.at("KeyB"), (std::vector<SoundSegment> { { 1100.0f, 3000.0f } }));
    EXPECT_EQ(engine->keyboard().playing->channels, 2);
    EXPECT_EQ(engine->keyboard().playing->sample_rate, 48000u);
    EXPECT_EQ(engine->keyboard().playing->sample_count(), 2u * 3 * 48000);
}

TEST_F(EngineTest, LoopServesChannelsUntilTheCommandsClose)
{
    auto [keyboard_tx, keyboard_rx] = utils::make_channel<std::string>();
    auto [mouse_tx, mouse_rx] = utils::make_channel<std::string>();
    auto [control_tx, control_rx] = utils::make_channel<std::string>();
    auto [command_tx, command_rx] = utils::make_channel<AudioCommand>();
    auto [reply_tx, reply_rx] = utils::make_channel<EngineReply>();
    std::thread thread(audio_engine_loop, command_rx, reply_tx, keyboard_rx, mouse_rx, control_rx, environment());
    reply_tx.reset();
    EXPECT_TRUE(std::holds_alternative<SoundpackLoaded>(*reply_rx.recv()));
    EXPECT_TRUE(std::holds_alternative<SoundpackLoaded>(*reply_rx.recv()));
    keyboard_tx.send("KeyQ");
    auto reply = reply_rx.recv();
    ASSERT_TRUE(reply);
    EXPECT_EQ(std::get<KeyPressed>(*reply).key, "KeyQ");
    mouse_tx.reset(); // a channel without senders is left alone
    command_tx.send(SwitchDevice { std::nullopt });
    EXPECT_EQ(std::get<DeviceSwitched>(*reply_rx.recv()).result.value(), "System Default");
    command_tx.reset();
    thread.join();
    EXPECT_FALSE(reply_rx.recv()); // the engine is gone
}

TEST(PackLoadRequest, LogsAndSendsOnlyNamedPacksAndAlwaysSucceeds)
{
    struct Case {
        bool keyboard;
        std::string id;
        bool engine_ended;
        std::string line;
        bool sent;
    };
    std::vector<Case> const cases = {
        { true, "keyboard/eg-oreo", false, "🎹 Requesting keyboard soundpack load: keyboard/eg-oreo", true },
        { true, "", false, "🎹 No keyboard soundpack selected", false },
        { false, "mouse/ping", false, "🖱️ Requesting mouse soundpack load: mouse/ping", true },
        { false, "", false, "🖱️ No mouse soundpack selected", false },
        { true, "keyboard/eg-oreo", true, "🎹 Requesting keyboard soundpack load: keyboard/eg-oreo", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.line);
        auto [tx, rx] = utils::make_channel<AudioCommand>();
        if (c.engine_ended)
            rx.close();
        auto const before = utils::LOG_GENERATION.load();
        auto result = c.keyboard ? request_keyboard_soundpack_load(tx, c.id, true)
                                 : request_mouse_soundpack_load(tx, c.id, true);
        EXPECT_TRUE(result.is_ok());
        ASSERT_EQ(utils::LOG_GENERATION.load() - before, 1u); // the one line, nothing on a failed send
        EXPECT_EQ(utils::lines_from(1).at(0).substr(13), c.line);
        auto command = rx.try_recv();
        ASSERT_EQ(command.has_value(), c.sent);
        if (!c.sent)
            continue;
        if (c.keyboard) {
            auto const* load = std::get_if<LoadKeyboardSoundpack>(&*command);
            ASSERT_NE(load, nullptr);
            EXPECT_EQ(load->id, c.id);
            EXPECT_TRUE(load->record_error);
        } else {
            auto const* load = std::get_if<LoadMouseSoundpack>(&*command);
            ASSERT_NE(load, nullptr);
            EXPECT_EQ(load->id, c.id);
            EXPECT_TRUE(load->record_error);
        }
    }
}
