#pragma once
// Audio output: the devices of the system's sound host and output streams
// that pull stereo 32-bit float frames from a renderer.
//
// The Linux host is SDL2 audio (PulseAudio, PipeWire or ALSA underneath),
// created once per process by system_audio_host(). Tests use PullAudioHost
// (platform/pull_audio_host.h), whose streams are driven by the test itself.
// Host functions may be called from any thread.

#include "utils/result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Fills `frames` interleaved stereo frames. Called on the audio thread: the
// implementation must not lock, allocate, free, log, throw or wait.
class AudioRenderer {
public:
    virtual void render(float* out, std::size_t frames) noexcept = 0;
    // True while the renderer has nothing to play and would only write zeros
    // (any thread). A stream may then let go of the device until woken.
    virtual bool is_silent() const noexcept { return false; }

protected:
    ~AudioRenderer() = default;
};

// An open output stream. It opens paused; start() begins the callbacks.
// Destroying it stops them before it returns, so the renderer may then be
// handed to another stream. When its device goes away (the sound server
// restarts, the device is unplugged) the stream moves itself to the
// system's default device at the same rate and carries on.
//
// After a while of silence (AudioRenderer::is_silent) a stream may close its
// device connection to save the constant callbacks; wake() reconnects it
// and must be called before new sound is queued. The stream object itself
// stays for its owner's whole life.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    virtual void start() = 0;
    // Reconnects a device let go while silent; no-op otherwise. Not real-time safe.
    virtual void wake() {}
    // The rate the renderer is asked for frames at.
    virtual std::uint32_t sample_rate() const = 0;
};

// How long a stream's device buffer is: key sounds want the shortest the
// server keeps up with; looping ambient sound trades delay for fewer wake-ups.
enum class StreamLatency {
    Low,     // 128 frames
    Relaxed, // 2048 frames
};

class AudioHost {
public:
    virtual ~AudioHost() = default;

    // Names of the devices that can play (record), in the host's order.
    virtual utils::Result<std::vector<std::string>> output_devices() = 0;
    virtual utils::Result<std::vector<std::string>> input_devices() = 0;
    // The system's current default devices, when it names them.
    virtual std::optional<std::string> default_output() = 0;
    virtual std::optional<std::string> default_input() = 0;
    // The rate of a device's default output configuration (the default
    // device without a name); none when the device reports none.
    virtual std::optional<std::uint32_t> output_rate(const std::optional<std::string>& device) = 0;
    // Opens a stereo float stream on the named device (the default device
    // without a name) at `rate`. The error is the host's own text.
    virtual utils::Result<std::unique_ptr<AudioStream>> open_output(const std::optional<std::string>& device,
        std::uint32_t rate, AudioRenderer& renderer, StreamLatency latency = StreamLatency::Low)
        = 0;
    // From now on `changed` is called whenever a device comes or goes (once
    // the host is in use), on a thread of the host's, until another watch
    // replaces it. It must return at once and not call back into the host.
    // A host that cannot tell never calls it. Never blocks.
    virtual void watch_devices(std::function<void()> changed) { (void)changed; }
};

// The process's sound host (SDL2 on Linux).
AudioHost& system_audio_host();

} // namespace platform
