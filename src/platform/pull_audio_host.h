#pragma once
// A sound host for tests: a fixed list of devices with their rates, and
// streams that render only when the test pulls frames from them, so engine
// and mixer tests run faster than real time. Devices can be made to fail.
// Any thread; pulls come from the test thread or one audio thread of its own.

#include "platform/audio_output.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace platform {

class PullAudioStream;

class PullAudioHost final : public AudioHost {
public:
    struct Device {
        std::string name;
        std::uint32_t rate = 48000;
        bool output = true;
        bool input = false;
        bool opens = true; // false: open_output fails for it
    };

    std::vector<Device> devices;
    std::optional<std::string> default_output_name;
    std::optional<std::string> default_input_name;
    bool list_fails = false;

    utils::Result<std::vector<std::string>> output_devices() override;
    utils::Result<std::vector<std::string>> input_devices() override;
    std::optional<std::string> default_output() override { return default_output_name; }
    std::optional<std::string> default_input() override { return default_input_name; }
    std::optional<std::uint32_t> output_rate(const std::optional<std::string>& device) override;
    utils::Result<std::unique_ptr<AudioStream>> open_output(const std::optional<std::string>& device,
        std::uint32_t rate, AudioRenderer& renderer, StreamLatency latency = StreamLatency::Low) override;
    void watch_devices(std::function<void()> changed) override;
    // What the system's host does when a device comes or goes: tells the watcher.
    void announce_device_change();

    // The most recently opened stream still alive, or null.
    PullAudioStream* current();
    // Frames pulled from the current stream (empty without one).
    std::vector<float> pull(std::size_t frames);
    int opened_count() const { return m_opened; }

private:
    friend class PullAudioStream;
    std::mutex m_mutex;
    std::vector<PullAudioStream*> m_streams;
    int m_opened = 0;
    std::function<void()> m_watcher;
};

class PullAudioStream final : public AudioStream {
public:
    PullAudioStream(PullAudioHost& host, std::optional<std::string> device, std::uint32_t rate,
        AudioRenderer& renderer);
    ~PullAudioStream() override;
    void start() override { m_started = true; }
    // Like a device let go while silent: pulls render nothing (queued sound
    // stays queued) until wake().
    void suspend() { m_suspended = true; }
    void wake() override { m_suspended = false; }
    bool suspended() const { return m_suspended; }
    std::uint32_t sample_rate() const override { return m_rate; }
    bool started() const { return m_started; }
    const std::optional<std::string>& device() const { return m_device; }
    // Renders `frames` stereo frames (zeros while not started).
    std::vector<float> pull(std::size_t frames);

private:
    PullAudioHost& m_host;
    std::optional<std::string> m_device;
    std::uint32_t m_rate;
    AudioRenderer& m_renderer;
    // Set by the control side, read by a pulling thread.
    std::atomic<bool> m_started { false };
    std::atomic<bool> m_suspended { false };
};

} // namespace platform
