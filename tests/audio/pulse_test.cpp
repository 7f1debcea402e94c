// The Linux sound host and the microphone probe against a private
// PulseAudio server. These wait for a real server, so they sleep a little.

#include "audio/pulse_server.h"
#include "platform/audio_output.h"
#include "platform/mic_activity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace audio_test;
using namespace std::chrono_literals;

namespace {

template<typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = 8000ms)
{
    auto const deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

class CountingRenderer final : public platform::AudioRenderer {
public:
    std::atomic<std::size_t> frames { 0 };
    void render(float* out, std::size_t count) noexcept override
    {
        for (std::size_t i = 0; i < 2 * count; ++i)
            out[i] = 0.0f;
        frames.fetch_add(count, std::memory_order_relaxed);
    }
};

} // namespace

TEST(PulseMicActivity, RecordingFromAMicrophoneCountsMonitorsDoNot)
{
    PulseServer server;
    auto probe = platform::create_mic_activity_probe();
    EXPECT_FALSE(probe->microphone_in_use()); // no server yet
    ASSERT_TRUE(server.start());
    ASSERT_EQ(server.pactl({ "load-module", "module-null-source", "source_name=mic" }), 0);
    EXPECT_FALSE(probe->microphone_in_use()); // connects now; nobody records

    pid_t const monitor = PulseServer::spawn({ "parec", "-d", "test_out.monitor", "--raw" });
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(probe->microphone_in_use());
    PulseServer::end(monitor);

    pid_t const recorder = PulseServer::spawn({ "parec", "-d", "mic", "--raw" });
    EXPECT_TRUE(eventually([&] { return probe->microphone_in_use(); }));
    PulseServer::end(recorder);
    EXPECT_TRUE(eventually([&] { return !probe->microphone_in_use(); }));
}

TEST(PulseOutput, StreamSurvivesARestartOfTheSoundServer)
{
    PulseServer server;
    ASSERT_TRUE(server.start());
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    auto& host = platform::system_audio_host();
    auto devices = host.output_devices();
    ASSERT_TRUE(devices.is_ok()) << devices.error().message();
    EXPECT_FALSE(devices->empty());
    EXPECT_EQ(host.output_rate(std::nullopt), 48000u);

    CountingRenderer renderer;
    auto stream = host.open_output(std::nullopt, 48000, renderer);
    ASSERT_TRUE(stream.is_ok()) << stream.error().message();
    stream.value()->start();
    ASSERT_TRUE(eventually([&] { return renderer.frames.load() > 4800; }));

    server.stop();
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(server.start());
    std::size_t const before = renderer.frames.load();
    EXPECT_TRUE(eventually([&] { return renderer.frames.load() > before + 48000; }, 15000ms))
        << "rendering did not resume after the server came back";
}

TEST(PulseOutput, StreamOnAVanishedDeviceMovesToTheDefault)
{
    PulseServer server;
    ASSERT_TRUE(server.start());
    ASSERT_EQ(server.pactl({ "load-module", "module-null-sink", "sink_name=second", "sink_properties=device.description=Second" }), 0);
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    auto& host = platform::system_audio_host();
    ASSERT_TRUE(eventually([&] {
        auto devices = host.output_devices();
        return devices.is_ok() && std::find(devices->begin(), devices->end(), "Second") != devices->end();
    }));
    CountingRenderer renderer;
    auto stream = host.open_output(std::string("Second"), 48000, renderer);
    ASSERT_TRUE(stream.is_ok()) << stream.error().message();
    stream.value()->start();
    ASSERT_TRUE(eventually([&] { return renderer.frames.load() > 4800; }));

    ASSERT_EQ(server.pactl({ "unload-module", "module-null-sink" }), 0); // both null sinks go
    ASSERT_EQ(server.pactl({ "load-module", "module-null-sink", "sink_name=test_out", "rate=48000" }), 0);
    server.pactl({ "set-default-sink", "test_out" });
    std::size_t const before = renderer.frames.load();
    EXPECT_TRUE(eventually([&] { return renderer.frames.load() > before + 48000; }, 15000ms));
}

// A restart of SDL's audio by one stream closes every stream's device: the
// key-sound stream and the ambient stream must both come back, and a
// stream's own restart must not close the other's freshly reopened device.
TEST(PulseOutput, TwoStreamsBothResumeAfterARestartOfTheSoundServer)
{
    PulseServer server;
    ASSERT_TRUE(server.start());
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    auto& host = platform::system_audio_host();
    ASSERT_TRUE(host.output_devices().is_ok());

    CountingRenderer keys;
    CountingRenderer ambient;
    auto low = host.open_output(std::nullopt, 48000, keys, platform::StreamLatency::Low);
    auto relaxed = host.open_output(std::nullopt, 48000, ambient, platform::StreamLatency::Relaxed);
    ASSERT_TRUE(low.is_ok()) << low.error().message();
    ASSERT_TRUE(relaxed.is_ok()) << relaxed.error().message();
    low.value()->start();
    relaxed.value()->start();
    ASSERT_TRUE(eventually([&] { return keys.frames.load() > 4800 && ambient.frames.load() > 4800; }));

    server.stop();
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(server.start());
    std::size_t const keys_before = keys.frames.load();
    std::size_t const ambient_before = ambient.frames.load();
    ASSERT_TRUE(eventually(
        [&] { return keys.frames.load() > keys_before + 48000 && ambient.frames.load() > ambient_before + 48000; },
        15000ms))
        << "keys " << keys.frames.load() - keys_before << ", ambient " << ambient.frames.load() - ambient_before;

    // Both keep running once settled: one second later both moved on again.
    std::this_thread::sleep_for(1000ms);
    std::size_t const keys_settled = keys.frames.load();
    std::size_t const ambient_settled = ambient.frames.load();
    EXPECT_TRUE(eventually(
        [&] { return keys.frames.load() > keys_settled + 24000 && ambient.frames.load() > ambient_settled + 24000; },
        3000ms));
}
