#include "state/mood_fixture.h"

#include "libs/audio/device_manager.h"
#include "libs/mood/ambiance_player.h"
#include "platform/pull_audio_host.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

using namespace libs::mood;
using namespace state;
using namespace test;
using libs::audio::MoodMixer;

namespace {

constexpr uint32_t RATE = 48000;

double peak(const std::vector<float>& stereo)
{
    double top = 0;
    for (float s : stereo)
        top = std::max(top, double(std::fabs(s)));
    return top;
}

struct PlayerRig {
    TempDir temp;
    platform::PullAudioHost host;
    std::optional<AmbiancePlayer> player;

    PlayerRig()
    {
        host.devices = { { "Speakers", RATE }, { "Headphones", 44100 } };
        host.default_output_name = "Speakers";
        auto opened = AmbiancePlayer::open(host, std::nullopt, MoodMixer::Feeding::Manual);
        EXPECT_TRUE(opened.is_ok());
        if (opened.is_ok())
            player.emplace(opened.release_value());
    }

    fs::path sine(const char* name, double frequency, double seconds = 1.0, uint32_t rate = RATE, uint16_t channels = 2)
    {
        fs::path const path = temp.path() / name;
        write_sine_wav(path, rate, channels, uint32_t(seconds * rate), frequency, 0.5);
        return path;
    }

    // Pulls in steps the ring can always serve, feeding in between.
    std::vector<float> pull(size_t frames)
    {
        std::vector<float> out;
        while (frames > 0) {
            size_t const step = std::min<size_t>(frames, 4096);
            player->stream().handle().fill_now();
            auto chunk = host.pull(step);
            out.insert(out.end(), chunk.begin(), chunk.end());
            frames -= step;
        }
        return out;
    }
};

TEST(MoodPlayer, SoundsPlayMixedAtTheirVolumes)
{
    PlayerRig rig;
    rig.player->handle(Play { "rain", rig.sine("a.wav", 440), 0.5f });
    rig.player->handle(Play { "wind", rig.sine("b.wav", 1000), 0.25f });
    auto const out = rig.pull(RATE / 2);
    EXPECT_NEAR(amplitude_at(out, 440), 0.25, 0.01);
    EXPECT_NEAR(amplitude_at(out, 1000), 0.125, 0.01);

    rig.player->handle(SetVolumes { { { "rain", 1.7f }, { "wind", -0.2f }, { "ghost", 1.0f } } });
    rig.pull(RATE / 10); // past the ramp
    auto const after = rig.pull(RATE / 2);
    EXPECT_NEAR(amplitude_at(after, 440), 0.5, 0.01);
    EXPECT_LT(amplitude_at(after, 1000), 0.001);
    EXPECT_EQ(rig.player->sound_count(), 2u); // silent, still held
}

TEST(MoodPlayer, AShortFileLoopsFromItsFirstSampleWithoutAGap)
{
    PlayerRig rig;
    // 0.3 s with a ramp, so every position in the loop is recognisable.
    fs::path const path = rig.temp.path() / "ramp.wav";
    {
        uint32_t const frames = RATE * 3 / 10;
        std::vector<int16_t> samples(frames);
        for (uint32_t i = 0; i < frames; ++i)
            samples[i] = int16_t(int(i % 20000) - 10000);
        test::write_wav_pcm16(path, samples, 1, RATE);
    }
    rig.player->handle(Play { "mine", path, 1.0f });
    auto const out = rig.pull(RATE * 2);
    uint32_t const frames = RATE * 3 / 10;
    size_t mismatches = 0;
    for (size_t i = 0; i < out.size() / 2; ++i) {
        float const expected = float(int(uint32_t(i % frames) % 20000) - 10000) / 32767.0f;
        if (std::fabs(out[i * 2] - expected) > 1e-4f || std::fabs(out[i * 2 + 1] - expected) > 1e-4f)
            ++mismatches;
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST(MoodPlayer, AFloatFilePlaysAtItsNearest16BitSteps)
{
    PlayerRig rig;
    // Values off the 16-bit grid, halfway cases and the full-scale edges.
    std::vector<float> const values { 0.123456f, -0.654321f, 0.5f / 32767, -0.5f / 32767, 1.0f, -1.0f, 0.0f, 1e-7f };
    uint32_t const frames = RATE / 10;
    std::vector<float> samples(frames * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        samples[i * 2] = values[i % values.size()];
        samples[i * 2 + 1] = -values[(i + 3) % values.size()];
    }
    fs::path const path = rig.temp.path() / "float.wav";
    {
        std::string bytes = test::wav_header(3, 2, RATE, 32, uint32_t(samples.size() * sizeof(float)));
        bytes.append(reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(float));
        std::ofstream(path, std::ios::binary) << bytes;
    }
    rig.player->handle(Play { "mine", path, 1.0f });
    auto const out = rig.pull(frames);
    ASSERT_EQ(out.size(), samples.size());
    size_t off_step = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        float const nearest = float(std::round(double(samples[i]) * 32767.0) / 32767.0);
        if (std::fabs(out[i] - nearest) > 1e-7f)
            ++off_step;
    }
    EXPECT_EQ(off_step, 0u);
}

TEST(MoodPlayer, LongFilesAreDecodedAsTheyPlay)
{
    PlayerRig rig;
    rig.player->handle(Play { "long", rig.sine("long.wav", 440, 20.0, RATE, 1), 1.0f });
    ASSERT_NE(rig.player->sink("long"), nullptr);
    auto const& sink = rig.player->sink("long")->sink();
    EXPECT_LE(sink.frames_decoded(), RATE);
    rig.pull(RATE * 2);
    EXPECT_EQ(sink.frames_played(), RATE * 2u);
    EXPECT_LE(sink.frames_decoded(), RATE * 3u);
}

TEST(MoodPlayer, PlayRestartsStopAllPausesStopForgets)
{
    PlayerRig rig;
    fs::path const tone = rig.sine("a.wav", 440);
    rig.player->handle(Play { "rain", tone, 0.5f });
    rig.pull(RATE / 4);
    rig.player->handle(Play { "rain", tone, 0.5f });
    ASSERT_NE(rig.player->sink("rain"), nullptr);
    EXPECT_EQ(rig.player->sink("rain")->sink().frames_played(), 0u);
    EXPECT_EQ(rig.player->sound_count(), 1u);

    rig.player->handle(StopAll {});
    rig.player->handle(SetVolume { "rain", 1.0f });
    EXPECT_EQ(peak(rig.pull(RATE / 4)), 0.0);
    EXPECT_EQ(rig.player->sound_count(), 1u);

    rig.player->handle(Play { "rain", tone, 0.25f });
    EXPECT_NEAR(amplitude_at(rig.pull(RATE / 2), 440), 0.125, 0.01);

    rig.player->handle(Stop { "never-played" });
    rig.player->handle(Stop { "rain" });
    EXPECT_EQ(rig.player->sound_count(), 0u);
    EXPECT_EQ(peak(rig.pull(RATE / 4)), 0.0);
}

// While nothing plays the output may let its device go; a new sound counts
// as playing from the moment it is added, before any callback.
TEST(MoodPlayer, TheOutputIsSilentOnlyWhileNothingPlays)
{
    PlayerRig rig;
    MoodMixer const& mixer = rig.player->stream().handle();
    fs::path const tone = rig.sine("a.wav", 440);
    EXPECT_TRUE(mixer.is_silent());
    rig.player->handle(Play { "rain", tone, 0.5f });
    EXPECT_FALSE(mixer.is_silent());
    rig.pull(1024);
    EXPECT_FALSE(mixer.is_silent());
    rig.player->handle(StopAll {});
    rig.pull(1024);
    EXPECT_TRUE(mixer.is_silent()); // paused sounds make no sound
    rig.player->handle(Play { "rain", tone, 0.5f });
    EXPECT_FALSE(mixer.is_silent());
    rig.player->handle(Stop { "rain" });
    rig.pull(1024);
    EXPECT_TRUE(mixer.is_silent());
}

TEST(MoodPlayer, AFailedPlayLeavesNoSoundUnderItsName)
{
    PlayerRig rig;
    rig.player->handle(Play { "rain", rig.sine("a.wav", 440), 0.5f });
    rig.player->handle(Play { "rain", rig.temp.path() / "missing.mp3", 0.5f });
    EXPECT_EQ(rig.player->sink("rain"), nullptr);
    EXPECT_EQ(peak(rig.pull(RATE / 4)), 0.0);

    MoodMixer& mixer = rig.player->stream().handle();
    auto missing = start_ambiance_sound(mixer, rig.temp.path() / "missing.mp3", 1.0f);
    ASSERT_TRUE(missing.is_error());
    EXPECT_EQ(missing.error().message(),
        "Failed to open audio file " + (rig.temp.path() / "missing.mp3").string() + ": No such file or directory");
    std::ofstream(rig.temp.path() / "text.mp3") << "not audio";
    auto text = start_ambiance_sound(mixer, rig.temp.path() / "text.mp3", 1.0f);
    ASSERT_TRUE(text.is_error());
    EXPECT_EQ(text.error().message().rfind("Failed to decode audio: ", 0), 0u) << text.error().message();
}

// Files at rates no output converts from in bounded blocks (already in the
// folder, or imported before the import refused them) do not play; the
// edges of the range do.
TEST(MoodPlayer, RatesOutsideTheRangeAreRefusedAtPlay)
{
    PlayerRig rig;
    MoodMixer& mixer = rig.player->stream().handle();
    for (uint32_t rate : { 1u, 7999u, 384001u, 24576000u }) {
        SCOPED_TRACE(rate);
        auto const name = fmt::format("at-{}.wav", rate);
        auto refused = start_ambiance_sound(mixer, rig.sine(name.c_str(), 440, 8.0 / rate, rate, 1), 1.0f);
        ASSERT_TRUE(refused.is_error());
        EXPECT_EQ(refused.error().message(),
            fmt::format("Failed to create audio sink: a sample rate of {} Hz is outside 8000..384000 Hz", rate));
        rig.player->handle(Play { "odd", rig.temp.path() / name, 1.0f });
        EXPECT_EQ(rig.player->sink("odd"), nullptr);
    }
    EXPECT_EQ(peak(rig.pull(RATE / 4)), 0.0);

    rig.player->handle(Play { "low", rig.sine("low.wav", 400, 0.5, 8000, 1), 1.0f });
    rig.player->handle(Play { "high", rig.sine("high.wav", 1000, 0.5, 384000, 1), 1.0f });
    ASSERT_NE(rig.player->sink("low"), nullptr);
    ASSERT_NE(rig.player->sink("high"), nullptr);
    auto const both = rig.pull(RATE);
    EXPECT_NEAR(amplitude_at(both, 400), 0.5, 0.02);
    EXPECT_NEAR(amplitude_at(both, 1000), 0.5, 0.02);
}

TEST(MoodPlayer, AnOutputAtAnOddRateIsFedAtTheUsualOne)
{
    TempDir temp;
    platform::PullAudioHost host;
    host.devices = { { "Odd", 1 } };
    host.default_output_name = "Odd";
    auto player = AmbiancePlayer::open(host, std::nullopt, MoodMixer::Feeding::Manual);
    ASSERT_TRUE(player.is_ok()) << player.error().message();
    EXPECT_EQ(player->stream().handle().rate(), RATE);
    write_sine_wav(temp.path() / "a.wav", RATE, 2, RATE, 440, 0.5);
    player->handle(Play { "a", temp.path() / "a.wav", 1.0f });
    EXPECT_NE(player->sink("a"), nullptr);
}

TEST(MoodPlayer, OtherRatesAreConvertedWithoutSeams)
{
    PlayerRig rig;
    // 44.1 kHz mono, converted to the output's 48 kHz block by block; the
    // pull runs over block edges and over the loop's end. A slow sine shows
    // any edge: there the filter would see silence beside a large value.
    rig.player->handle(Play { "mine", rig.sine("a.wav", 20, 2.0, 44100, 1), 1.0f });
    auto const out = rig.pull(RATE * 5 / 2);
    std::vector<float> steady(out.begin() + RATE / 10 * 2, out.end());
    EXPECT_NEAR(amplitude_at(steady, 20), 0.5, 0.01);
    double worst = 0;
    for (size_t i = 1; i < steady.size() / 2; ++i)
        worst = std::max(worst, double(std::fabs(steady[i * 2] - steady[i * 2 - 2])));
    EXPECT_LT(worst, 2 * M_PI * 20 / 48000 * 0.5 * 1.05);
    // Whole cycles per window: the level stays put everywhere.
    for (size_t first = 0; first + 2400 <= steady.size() / 2; first += 2400) {
        double sum = 0;
        for (size_t i = first; i < first + 2400; ++i)
            sum += double(steady[i * 2]) * steady[i * 2];
        ASSERT_NEAR(std::sqrt(sum / 2400), 0.5 / std::sqrt(2.0), 0.005) << "at frame " << first;
    }
    // And it plays at its own pitch, not 44.1/48 of it.
    rig.player->handle(Play { "high", rig.sine("b.wav", 1000, 2.0, 44100, 1), 1.0f });
    rig.player->handle(Stop { "mine" });
    auto const tone = rig.pull(RATE);
    EXPECT_NEAR(amplitude_at(tone, 1000), 0.5, 0.01);
    EXPECT_LT(amplitude_at(tone, 1000 * 44100.0 / 48000), 0.05);
}

TEST(MoodPlayer, DeviceSwitchFallsBackAndResumes)
{
    PlayerRig rig;
    fs::path const a = rig.sine("a.wav", 440);
    fs::path const b = rig.sine("b.wav", 1000);
    rig.player->handle(Play { "rain", a, 0.5f });
    rig.player->handle(Play { "wind", b, 0.5f });

    std::string const headphones = libs::audio::device_identifier("output", "Headphones");
    rig.player->handle(SwitchDevice { headphones, { Play { "wind", b, 0.25f } } });
    ASSERT_NE(rig.host.current(), nullptr);
    EXPECT_EQ(rig.host.current()->device(), std::optional<std::string>("Headphones"));
    EXPECT_EQ(rig.player->stream().handle().rate(), 44100u);
    EXPECT_EQ(rig.player->sound_count(), 1u);
    EXPECT_NE(rig.player->sink("wind"), nullptr);

    // An identifier that no device has: the default device.
    rig.player->handle(SwitchDevice { "output_name:0123456789abcdef", {} });
    EXPECT_EQ(rig.host.current()->device(), std::nullopt);
    EXPECT_EQ(rig.player->sound_count(), 0u);

    // No device opens at all: playing goes on where it was.
    rig.player->handle(Play { "rain", a, 0.5f });
    for (auto& device : rig.host.devices)
        device.opens = false;
    rig.host.default_output_name.reset();
    rig.host.devices.clear();
    rig.player->handle(SwitchDevice { std::nullopt, {} });
    EXPECT_EQ(rig.player->sound_count(), 1u);
    EXPECT_NEAR(amplitude_at(rig.pull(RATE / 2), 440), 0.25, 0.01);
}

TEST(MoodPlayer, NoOutputDeviceAtAll)
{
    platform::PullAudioHost host;
    host.list_fails = true;
    host.devices = { { "Broken", RATE, true, false, false } };
    auto opened = open_ambiance_stream_on(host, std::string("output_name:0000000000000001"),
        MoodMixer::Feeding::Manual);
    ASSERT_TRUE(opened.is_error());
    EXPECT_EQ(opened.error().message().rfind("Failed to create audio output stream: ", 0), 0u)
        << opened.error().message();
}

// The mood follows the key-sound mute while the setting is on, end to end:
// the controls' commands carried out by the player.
TEST(MoodPlayer, MutingTheKeySoundsMutesTheMood)
{
    for (bool setting : { true, false }) {
        SCOPED_TRACE(setting ? "setting on" : "setting off");
        PlayerRig rig;
        FakeEnvironment environment(rig.temp.path());
        write_sine_wav(environment.assets_dir() / "sounds" / "rain.mp3", RATE, 2, RATE, 440, 0.5);
        environment.stored.active_sounds = { { "rain", 1.0f } };
        environment.stored.global_volume = 0.8f;
        Ambiance ambiance(environment);
        auto [sender, receiver] = utils::make_channel<AmbianceCommand>();
        ambiance.set_sender(std::move(sender));
        ambiance.set_mute_mood_with_sounds(setting);
        ambiance.init_state();
        auto deliver = [&] {
            while (auto command = receiver.try_recv())
                rig.player->handle(std::move(*command));
        };

        ambiance.toggle_playing();
        deliver();
        EXPECT_NEAR(amplitude_at(rig.pull(RATE / 2), 440), 0.4, 0.01);

        environment.muted = true;
        ambiance.sync_mood_with_sound_mute();
        deliver();
        auto const muted = rig.pull(RATE / 2);
        if (setting)
            EXPECT_EQ(peak(muted), 0.0);
        else
            EXPECT_NEAR(amplitude_at(muted, 440), 0.4, 0.01);

        environment.muted = false;
        ambiance.sync_mood_with_sound_mute();
        deliver();
        EXPECT_NEAR(amplitude_at(rig.pull(RATE / 2), 440), 0.4, 0.01);
    }
}

} // namespace

namespace {

TEST(MoodPlayer, TheThreadServesTheChannelUntilItCloses)
{
    TempDir temp;
    platform::PullAudioHost host;
    host.devices = { { "Speakers", RATE } };
    host.default_output_name = "Speakers";
    write_sine_wav(temp.path() / "a.wav", RATE, 2, RATE, 440, 0.5);
    auto [sender, receiver] = utils::make_channel<AmbianceCommand>();
    std::thread thread(ambiance_thread_on, std::ref(host), std::nullopt, std::move(receiver));
    EXPECT_TRUE(sender.send(Play { "rain", temp.path() / "a.wav", 0.5f }));
    sender.reset(); // the thread finishes what was sent, then ends
    thread.join();
    EXPECT_EQ(host.current(), nullptr); // its stream is closed
    EXPECT_EQ(host.opened_count(), 1);
}

TEST(MoodPlayer, WithoutAnOutputTheThreadEndsAndLaterCommandsAreLost)
{
    platform::PullAudioHost host; // no device at all
    auto [sender, receiver] = utils::make_channel<AmbianceCommand>();
    ambiance_thread_on(host, std::string("output_name:00000000000000ff"), std::move(receiver));
    EXPECT_FALSE(sender.send(StopAll {}));
}

} // namespace
