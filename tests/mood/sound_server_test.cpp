// The mood player on the real sound output, recorded from the sound
// server's monitor (a PulseAudio null sink in the test run).

#include "mood_fixture.h"

#include "libs/audio/device_manager.h"
#include "state/ambiance_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

using namespace state::ambiance;
using namespace mood_test;

namespace {

constexpr uint32_t RATE = 48000;

bool sound_server_running() { return std::system("pactl info >/dev/null 2>&1") == 0; }

// A null sink of this test's own, so that other tests playing at the same
// time are not heard; removed again at the end.
class OwnSink {
public:
    OwnSink() : m_name(fmt::format("cw_mood_test_{}", getpid()))
    {
        std::string const command = fmt::format(
            "pactl load-module module-null-sink sink_name={0} rate=48000 sink_properties=device.description={0}", m_name);
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe) {
            char line[64] = {};
            if (std::fgets(line, sizeof line, pipe))
                m_module = std::atoi(line);
            pclose(pipe);
        }
    }
    ~OwnSink()
    {
        if (m_module > 0)
            (void)std::system(fmt::format("pactl unload-module {}", m_module).c_str());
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
    std::vector<float> samples(size_t(seconds * RATE) * 2);
    std::string const command = fmt::format(
        "exec parec -d {}.monitor --raw --format=float32le --rate=48000 --channels=2 --latency-msec=20 2>/dev/null", sink);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    size_t const got = std::fread(samples.data(), sizeof(float), samples.size(), pipe);
    pclose(pipe);
    samples.resize(got);
    return samples;
}

// The amplitude of a sine from the power in the 1 Hz bins of one second
// within 40 Hz of it: a dropped or repeated buffer in the sound server moves
// power to neighbouring bins, which this still counts.
double band_amplitude(const std::vector<float>& stereo, double frequency)
{
    std::vector<float> second(stereo.begin(), stereo.begin() + std::min<size_t>(stereo.size(), RATE * 2));
    double power = 0;
    for (double f = frequency - 40; f <= frequency + 40; f += 1)
        power += std::pow(amplitude_at(second, f), 2);
    return std::sqrt(power);
}

TEST(MoodSoundServer, SoundsPlayMixedAndStopAllSilences)
{
    if (!sound_server_running())
        GTEST_SKIP() << "no sound server (scripts/test.sh starts one)";
    TempDir temp;
    write_sine_wav(temp.path() / "low.wav", RATE, 2, RATE, 1000, 0.5);
    write_sine_wav(temp.path() / "high.wav", 44100, 1, 44100, 2500, 0.5);

    OwnSink sink;
    ASSERT_TRUE(sink.loaded());
    // The sound host hears of the new device shortly.
    auto& host = platform::system_audio_host();
    for (int i = 0; i < 100; ++i) {
        auto names = host.output_devices();
        if (names && std::find(names->begin(), names->end(), sink.name()) != names->end())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    auto player = AmbiancePlayer::open(host, libs::audio::device_manager::device_identifier("output", sink.name()));
    ASSERT_TRUE(player.is_ok()) << player.error().message();
    player->handle(Play { "rain", temp.path() / "low.wav", 0.5f });
    player->handle(Play { "mine", temp.path() / "high.wav", 0.25f });
    ASSERT_EQ(player->sound_count(), 2u);
    // A fresh null sink stays silent for its first couple of seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));

    auto const playing = record(sink.name(), 1.0);
    EXPECT_NEAR(band_amplitude(playing, 1000), 0.25, 0.02);
    EXPECT_NEAR(band_amplitude(playing, 2500), 0.125, 0.015);

    player->handle(StopAll {});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto const paused = record(sink.name(), 0.5);
    ASSERT_GT(paused.size(), RATE / 2);
    double loudest = 0;
    for (float s : paused)
        loudest = std::max(loudest, double(std::fabs(s)));
    EXPECT_LT(loudest, 0.001);
}

} // namespace
