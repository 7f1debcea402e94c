// The Linux sound host and the microphone probe against a private
// PulseAudio server.

#include "libs/audio/engine/mixer.h"
#include "platform/audio_output.h"
#include "platform/mic_activity.h"

#include "support/process.h"
#include "support/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using test::eventually;

namespace {

// A runtime folder of the test's own with a sound server on it, not started
// yet; SDL is pointed at PulseAudio.
class PrivateServer {
public:
    PrivateServer()
        : m_session(test::Session::Parts { .display = false, .sound = false })
        , m_server(m_session.runtime_dir())
    {
        m_env.set("SDL_AUDIODRIVER", "pulseaudio");
    }
    test::SoundServer* operator->() { return &m_server; }

private:
    test::Session m_session;
    test::ScopedEnv m_env;
    test::SoundServer m_server;
};

// SDL connects once per process and then follows its server through
// restarts, so the output tests of one process share one server (on one
// runtime folder), ended with the process's tests.
std::optional<PrivateServer>& output_server_slot()
{
    static std::optional<PrivateServer> server;
    return server;
}

PrivateServer& output_server()
{
    if (!output_server_slot())
        output_server_slot().emplace();
    return *output_server_slot();
}

class EndOutputServer : public ::testing::Environment {
public:
    void TearDown() override { output_server_slot().reset(); }
};
[[maybe_unused]] const auto* const g_end_output_server = ::testing::AddGlobalTestEnvironment(new EndOutputServer);

// The recording streams the server has now.
std::size_t source_outputs()
{
    test::Process list({ "pactl", "list", "short", "source-outputs" });
    if (list.wait_exit_code(10s) != 0)
        return 999;
    auto const out = list.out();
    return std::size_t(std::count(out.begin(), out.end(), '\n'));
}

// Records a source: a parec of the server's, ended by SIGTERM.
std::unique_ptr<test::Process> record_from(const std::string& source)
{
    test::SpawnOptions options;
    options.capture = false;
    return std::make_unique<test::Process>(std::vector<std::string> { "parec", "-d", source, "--raw" }, options);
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
    PrivateServer server;
    auto probe = platform::create_mic_activity_probe();
    EXPECT_FALSE(probe->microphone_in_use()); // no server yet
    ASSERT_TRUE(server->start());
    ASSERT_EQ(server->pactl({ "load-module", "module-null-source", "source_name=mic" }), 0);
    EXPECT_FALSE(probe->microphone_in_use()); // connects now; nobody records

    // A recording of the sink's monitor: running once the server lists it.
    auto monitor = record_from("test_out.monitor");
    ASSERT_TRUE(eventually([&] { return source_outputs() == 1; }, 10s));
    EXPECT_FALSE(probe->microphone_in_use());
    monitor.reset();
    ASSERT_TRUE(eventually([&] { return source_outputs() == 0; }, 10s));

    auto recorder = record_from("mic");
    EXPECT_TRUE(eventually([&] { return probe->microphone_in_use(); }, 10s));
    recorder.reset();
    EXPECT_TRUE(eventually([&] { return !probe->microphone_in_use(); }, 10s));
}

TEST(PulseOutput, StreamSurvivesARestartOfTheSoundServer)
{
    auto& server = output_server();
    ASSERT_TRUE(server->start());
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

    server->stop();
    std::this_thread::sleep_for(1500ms); // away for a while, as a restarting server is
    ASSERT_TRUE(server->start());
    std::size_t const before = renderer.frames.load();
    EXPECT_TRUE(eventually([&] { return renderer.frames.load() > before + 48000; }, 15000ms))
        << "rendering did not resume after the server came back";
}

TEST(PulseOutput, StreamOnAVanishedDeviceMovesToTheDefault)
{
    auto& server = output_server();
    ASSERT_TRUE(server->start());
    ASSERT_EQ(server->pactl({ "load-module", "module-null-sink", "sink_name=second",
                  "sink_properties=device.description=Second" }),
        0);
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

    ASSERT_EQ(server->pactl({ "unload-module", "module-null-sink" }), 0); // both null sinks go
    ASSERT_EQ(server->pactl({ "load-module", "module-null-sink", "sink_name=test_out", "rate=48000" }), 0);
    server->pactl({ "set-default-sink", "test_out" });
    std::size_t const before = renderer.frames.load();
    EXPECT_TRUE(eventually([&] { return renderer.frames.load() > before + 48000; }, 15000ms));
}

// A restart of SDL's audio by one stream closes every stream's device: the
// key-sound stream and the ambient stream must both come back, and a
// stream's own restart must not close the other's freshly reopened device.
TEST(PulseOutput, TwoStreamsBothResumeAfterARestartOfTheSoundServer)
{
    auto& server = output_server();
    ASSERT_TRUE(server->start());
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

    server->stop();
    std::this_thread::sleep_for(1500ms); // away for a while, as a restarting server is
    ASSERT_TRUE(server->start());
    std::size_t const keys_before = keys.frames.load();
    std::size_t const ambient_before = ambient.frames.load();
    ASSERT_TRUE(eventually(
        [&] { return keys.frames.load() > keys_before + 48000 && ambient.frames.load() > ambient_before + 48000; },
        15000ms))
        << "keys " << keys.frames.load() - keys_before << ", ambient " << ambient.frames.load() - ambient_before;

    // Both keep running once settled: after one more second of key output
    // both moved on again.
    std::size_t const keys_resumed = keys.frames.load();
    ASSERT_TRUE(eventually([&] { return keys.frames.load() > keys_resumed + 48000; }, 5000ms));
    std::size_t const keys_settled = keys.frames.load();
    std::size_t const ambient_settled = ambient.frames.load();
    EXPECT_TRUE(eventually(
        [&] { return keys.frames.load() > keys_settled + 24000 && ambient.frames.load() > ambient_settled + 24000; },
        3000ms));
}

// A mono voice reaches the sound server at its own level on both sides: the
// stream is stereo float at the sink's rate, front left and front right, so
// the server neither remixes nor scales it. A 1 kHz tone at -9.03 dBFS RMS
// is recorded from the null sink's monitor at that level on each channel,
// and no 10 ms of it louder. (On a busy machine the output drops out now
// and then, which makes a block quieter, never louder.)
TEST(PulseOutput, AMonoToneReachesTheSinkAtItsOwnLevel)
{
    using namespace libs::audio::engine;
    using namespace media;
    auto& server = output_server();
    ASSERT_TRUE(server->start());
    auto& host = platform::system_audio_host();
    ASSERT_TRUE(host.output_devices().is_ok());

    // Six seconds: the null sink plays nothing for about two after the
    // first stream connects, and the stream never falls silent meanwhile.
    std::vector<PackSample> tone(6 * 48000);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = to_pack_sample(float(0.5 * std::sin(2 * M_PI * 1000.0 * double(i) / 48000.0)));
    Mixer mixer;
    VoiceStart voice;
    voice.samples = tone.data();
    voice.frames = std::uint32_t(tone.size());
    ASSERT_TRUE(mixer.start(voice));

    test::Process recorder(
        { "parec", "-d", "test_out.monitor", "--format=float32le", "--rate=48000", "--channels=2", "--raw" });
    auto stream = host.open_output(std::nullopt, 48000, mixer);
    ASSERT_TRUE(stream.is_ok()) << stream.error().message();
    stream.value()->start();

    // The recorded frames from the first loud one on, once 1.2 s of it are in.
    constexpr std::size_t WANTED = 57600;
    std::vector<float> heard;
    bool const recorded = recorder.wait_output(
        [&](const std::string& out, const std::string&) {
            std::size_t const frames = out.size() / (2 * sizeof(float));
            std::vector<float> all(2 * frames);
            if (frames)
                std::memcpy(all.data(), out.data(), all.size() * sizeof(float));
            std::size_t first = 0;
            while (first < frames && std::fabs(all[2 * first]) < 0.01f && std::fabs(all[2 * first + 1]) < 0.01f)
                ++first;
            if (frames - first < WANTED)
                return false;
            heard.assign(all.begin() + std::ptrdiff_t(2 * first), all.begin() + std::ptrdiff_t(2 * (first + WANTED)));
            return true;
        },
        30s);
    ASSERT_TRUE(recorded) << "the tone was not recorded";

    double const level = 20.0 * std::log10(0.5 / std::sqrt(2.0));
    // Past its first 100 ms: one second in 10 ms blocks, each side on its own.
    for (std::size_t side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == 0 ? "left" : "right");
        std::vector<double> blocks;
        for (std::size_t from = 4800; from + 480 <= WANTED - 4800; from += 480) {
            double power = 0.0;
            for (std::size_t i = from; i < from + 480; ++i)
                power += double(heard[2 * i + side]) * heard[2 * i + side];
            blocks.push_back(10.0 * std::log10(power / 480.0));
        }
        EXPECT_LE(*std::max_element(blocks.begin(), blocks.end()), level + 0.1);
        // A busy machine can starve the stream for a moment: a block with a
        // gap in it is quieter, never louder, so the loud tenth is the level
        // the sink plays.
        auto const loud = blocks.begin() + std::ptrdiff_t(blocks.size() * 9 / 10);
        std::nth_element(blocks.begin(), loud, blocks.end());
        EXPECT_NEAR(*loud, level, 0.1);
    }
}

// SDL's own hot-plug news, without asking it for the list again and again.
TEST(PulseOutput, TheHostTellsWhenAnOutputDeviceComesAndGoes)
{
    auto& server = output_server();
    ASSERT_TRUE(server->start());
    auto& host = platform::system_audio_host();
    std::mutex lock;
    std::condition_variable told;
    int changes = 0;
    host.watch_devices([&] {
        std::lock_guard guard(lock);
        ++changes;
        told.notify_all();
    });
    // The host outlives this test's frame: the watch goes with it, also on a failed assertion.
    struct Unwatch {
        platform::AudioHost& host;
        ~Unwatch() { host.watch_devices(nullptr); }
    } const unwatch { host };
    auto listed = [&](const std::string& name) {
        auto devices = host.output_devices();
        return devices.is_ok() && std::find(devices->begin(), devices->end(), name) != devices->end();
    };
    auto news_so_far = [&] {
        std::lock_guard guard(lock);
        return changes;
    };
    // Each news may be of another device (the server's own come and go too):
    // waits for news since `seen` after which the list shows what is expected.
    auto news_until = [&](int seen, const std::function<bool()>& expected) {
        std::unique_lock guard(lock);
        auto const deadline = std::chrono::steady_clock::now() + 15s;
        for (;;) {
            if (!told.wait_until(guard, deadline, [&] { return changes > seen; }))
                return false;
            seen = changes;
            guard.unlock();
            bool const holds = expected();
            guard.lock();
            if (holds)
                return true;
        }
    };
    ASSERT_TRUE(host.output_devices().is_ok());
    ASSERT_FALSE(listed("Third"));

    auto third_module = [&] {
        test::Process modules({ "pactl", "list", "short", "modules" });
        if (modules.wait_exit_code(10s) != 0)
            return std::string();
        std::string index;
        for (std::size_t at = 0; at < modules.out().size();) {
            auto end = modules.out().find('\n', at);
            auto line = modules.out().substr(at, end - at);
            if (line.find("sink_name=third") != std::string::npos)
                index = line.substr(0, line.find('\t'));
            at = end == std::string::npos ? modules.out().size() : end + 1;
        }
        return index;
    };
    // SDL starts watching the server on a thread of its own once its audio
    // runs; a device that comes before that is never told of. On a busy
    // machine that can take a while, so a device that brought no news is
    // taken away and brought again.
    bool told_of_it = false;
    for (int attempt = 0; attempt < 4 && !told_of_it; ++attempt) {
        if (attempt > 0) {
            auto index = third_module();
            ASSERT_FALSE(index.empty());
            ASSERT_EQ(server->pactl({ "unload-module", index }), 0);
        }
        int const seen = news_so_far();
        ASSERT_EQ(server->pactl({ "load-module", "module-null-sink", "sink_name=third",
                      "sink_properties=device.description=Third" }),
            0);
        told_of_it = news_until(seen, [&] { return listed("Third"); });
    }
    EXPECT_TRUE(told_of_it) << "no news of the new device";

    auto index = third_module();
    ASSERT_FALSE(index.empty());
    int seen = news_so_far();
    ASSERT_EQ(server->pactl({ "unload-module", index }), 0);
    EXPECT_TRUE(news_until(seen, [&] { return !listed("Third"); })) << "no news of the device gone";
}
