// The Linux sound host and the microphone probe against a private
// PulseAudio server.

#include "platform/audio_output.h"
#include "platform/mic_activity.h"

#include "support/process.h"
#include "support/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <memory>
#include <thread>

using namespace std::chrono_literals;
using test::eventually;

namespace {

// A runtime folder of the test's own with a sound server on it, not started
// yet; SDL is pointed at PulseAudio.
class PrivateServer {
public:
    PrivateServer() : m_session(test::Session::Parts { .display = false, .sound = false }), m_server(m_session.runtime_dir())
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
    ASSERT_EQ(server->pactl({ "load-module", "module-null-sink", "sink_name=second", "sink_properties=device.description=Second" }), 0);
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

    int seen = news_so_far();
    ASSERT_EQ(server->pactl({ "load-module", "module-null-sink", "sink_name=third",
                  "sink_properties=device.description=Third" }),
        0);
    EXPECT_TRUE(news_until(seen, [&] { return listed("Third"); })) << "no news of the new device";

    test::Process modules({ "pactl", "list", "short", "modules" });
    ASSERT_EQ(modules.wait_exit_code(10s), 0);
    std::string index;
    for (std::size_t at = 0; at < modules.out().size();) {
        auto end = modules.out().find('\n', at);
        auto line = modules.out().substr(at, end - at);
        if (line.find("sink_name=third") != std::string::npos)
            index = line.substr(0, line.find('\t'));
        at = end == std::string::npos ? modules.out().size() : end + 1;
    }
    ASSERT_FALSE(index.empty()) << modules.out();
    seen = news_so_far();
    ASSERT_EQ(server->pactl({ "unload-module", index }), 0);
    EXPECT_TRUE(news_until(seen, [&] { return !listed("Third"); })) << "no news of the device gone";
}
