// The mood player on the real sound output, recorded from the sound
// server's monitor (a PulseAudio null sink in the test run).

#include "state/mood_fixture.h"

#include "libs/audio/device_manager.h"
#include "libs/mood/ambiance_player.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <unistd.h>

using namespace libs::mood;
using namespace state;
using namespace test;

namespace {

// Under ASan the feeder converts the other-rate sound slower than it plays,
// so the output has gaps that the optimised build does not.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

constexpr uint32_t RATE = 48000;

bool sound_server_running()
{
    return test::run_command({ "pactl", "info" }) == 0;
}

// A null sink of this test's own, so that other tests playing at the same
// time are not heard; removed again at the end.
class OwnSink {
public:
    OwnSink() : m_name(fmt::format("cw_mood_test_{}", getpid()))
    {
        test::Process load({ "pactl", "load-module", "module-null-sink", "sink_name=" + m_name, "rate=48000",
            "sink_properties=device.description=" + m_name });
        if (load.wait_exit_code() == 0)
            m_module = std::atoi(load.out().c_str());
    }
    ~OwnSink()
    {
        if (m_module > 0)
            (void)test::run_command({ "pactl", "unload-module", std::to_string(m_module) });
    }
    bool loaded() const { return m_module > 0; }
    const std::string& name() const { return m_name; }

private:
    std::string m_name;
    int m_module = 0;
};

// `seconds` of what a sink plays, as 48 kHz stereo floats.
std::vector<float> record(const std::string& sink, double seconds)
{
    size_t const wanted = size_t(seconds * RATE) * 2 * sizeof(float);
    test::Process parec({ "parec", "-d", sink + ".monitor", "--raw", "--format=float32le", "--rate=48000",
        "--channels=2", "--latency-msec=20" });
    std::vector<float> samples;
    parec.wait_output(
        [&](const std::string& out, const std::string&) {
            if (out.size() < wanted)
                return false;
            samples.resize(wanted / sizeof(float));
            std::memcpy(samples.data(), out.data(), wanted);
            return true;
        },
        std::chrono::milliseconds(int(seconds * 1000)) + std::chrono::seconds(10));
    return samples;
}

// The quietest and loudest 10 ms of a recording, as RMS of the left
// channel: a dropped or repeated buffer shows as a window out of line.
std::pair<double, double> window_rms_range(const std::vector<float>& stereo)
{
    constexpr size_t WINDOW = RATE / 100;
    double low = 1e9, high = 0;
    for (size_t first = 0; first + WINDOW <= stereo.size() / 2; first += WINDOW) {
        double sum = 0;
        for (size_t i = first; i < first + WINDOW; ++i)
            sum += double(stereo[i * 2]) * stereo[i * 2];
        double const rms = std::sqrt(sum / WINDOW);
        low = std::min(low, rms);
        high = std::max(high, rms);
    }
    return { low, high };
}

// The controls drive the player on a real output: play mixes the active
// sounds at their volumes, and muting the key sounds silences the mood.
TEST(MoodSoundServer, SoundsPlayMixedAndTheKeySoundMuteSilencesThem)
{
    if (!sound_server_running())
        GTEST_SKIP() << "no sound server (scripts/test.sh starts one)";
    if (SANITIZED)
        GTEST_SKIP() << "real-time output needs the optimised build";
    TempDir temp;
    FakeEnvironment environment(temp.path());
    // A built-in's name with WAV content (the decoder goes by content), and
    // a user's sound at another rate.
    write_sine_wav(environment.assets_dir() / "sounds" / "rain.mp3", RATE, 2, RATE, 1000, 0.5);
    std::string const mine = stored_name('7', "wav");
    write_sine_wav(environment.mood_sounds_dir() / mine, 44100, 1, 44100, 2500, 0.5);
    environment.stored.custom_sounds = { { "custom-7", "Mine", mine } };
    environment.stored.active_sounds = { { "rain", 1.0f }, { "custom-7", 0.5f } };
    environment.stored.global_volume = 0.5f;

    OwnSink sink;
    ASSERT_TRUE(sink.loaded());
    // The sound host hears of the new device shortly.
    auto& host = platform::system_audio_host();
    ASSERT_TRUE(test::eventually(
        [&] {
            auto names = host.output_devices();
            return names && std::find(names->begin(), names->end(), sink.name()) != names->end();
        },
        std::chrono::seconds(10)));
    auto player = AmbiancePlayer::open(host, libs::audio::device_identifier("output", sink.name()));
    ASSERT_TRUE(player.is_ok()) << player.error().message();

    Ambiance ambiance(environment);
    auto [sender, receiver] = utils::make_channel<AmbianceCommand>();
    ambiance.set_sender(std::move(sender));
    ambiance.set_mute_mood_with_sounds(true);
    ambiance.init_state();
    auto deliver = [&] {
        while (auto command = receiver.try_recv())
            player->handle(std::move(*command));
    };
    auto loudest_in = [](const std::vector<float>& samples) {
        double loudest = 0;
        for (float s : samples)
            loudest = std::max(loudest, double(std::fabs(s)));
        return loudest;
    };
    ambiance.toggle_playing();
    deliver();
    ASSERT_EQ(player->sound_count(), 2u);
    // A fresh null sink stays silent for its first couple of seconds.
    ASSERT_TRUE(
        test::eventually([&] { return loudest_in(record(sink.name(), 0.05)) > 0.2; }, std::chrono::seconds(10)));

    // Both tones hold whole cycles in 10 ms, so every window has the same
    // level when the output runs without a gap. A machine loaded by other
    // work can starve the sound server once; a gap in every one of three
    // recordings is the player's.
    double const expected = std::sqrt((0.25 * 0.25 + 0.125 * 0.125) / 2);
    std::vector<float> playing;
    for (int attempt = 0; attempt < 3; ++attempt) {
        playing = record(sink.name(), 1.0);
        ASSERT_EQ(playing.size(), RATE * 2u);
        auto const [low, high] = window_rms_range(playing);
        if (std::fabs(low - expected) <= 0.002 && std::fabs(high - expected) <= 0.002)
            break;
    }
    EXPECT_NEAR(amplitude_at(playing, 1000), 0.25, 0.002);
    EXPECT_NEAR(amplitude_at(playing, 2500), 0.125, 0.002);
    auto const [low, high] = window_rms_range(playing);
    EXPECT_NEAR(low, expected, 0.002);
    EXPECT_NEAR(high, expected, 0.002);

    environment.muted = true;
    ambiance.sync_mood_with_sound_mute();
    deliver();
    // What was already queued for the sink plays out first.
    ASSERT_TRUE(
        test::eventually([&] { return loudest_in(record(sink.name(), 0.05)) < 0.001; }, std::chrono::seconds(5)));
    auto const muted = record(sink.name(), 0.5);
    ASSERT_EQ(muted.size(), RATE + 0u);
    EXPECT_LT(loudest_in(muted), 0.001);
}

} // namespace
