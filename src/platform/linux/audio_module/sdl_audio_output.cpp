// The sound host on Linux: SDL2 audio. SDL picks PulseAudio, PipeWire or ALSA
// (or its "disk" driver when SDL_AUDIODRIVER says so). Device names are SDL's
// (PulseAudio descriptions).

#include "platform/audio_output.h"
#include "platform/linux/audio_module/audio_module.h"

#include "utils/log.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

namespace {

using utils::Error;
using utils::Result;

// Frames per callback: small for a short key-to-sound delay.
Uint16 buffer_frames(StreamLatency latency)
{
    return latency == StreamLatency::Low ? 128 : 2048;
}
// A silent renderer for this long lets the device go: a running stream costs
// a few per cent of a core in callbacks and sound-server round trips. The
// next sound reconnects (a few milliseconds, once).
constexpr auto IDLE_SUSPEND = std::chrono::seconds(2);

std::string take_sdl_string(char* text)
{
    std::string value = text ? text : "";
    SDL_free(text);
    return value;
}

class SdlStream;

class SdlHost final : public AudioHost {
public:
    // Serialises SDL's device calls, which are not safe from several threads.
    std::recursive_mutex mutex;

    Result<void> ensure_init()
    {
        std::lock_guard lock(mutex);
        if (m_ready)
            return utils::ok();
        // SDL's own SIGINT/SIGTERM handlers would turn them into quit events
        // nobody reads: the program ends on its own handlers (ending.h).
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Clackwave");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Clackwave");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS) != 0)
            return Error(SDL_GetError());
        // Also drops what the first listing queued before it was there.
        SDL_SetEventFilter(&filter_event, this);
        m_ready = true;
        return utils::ok();
    }

    // SDL sees devices come and go once its audio runs, which the first use
    // of the host starts; starting it here could block the caller (the
    // interface thread) behind a stream that is opening.
    void watch_devices(std::function<void()> changed) override
    {
        std::lock_guard lock(m_watch_mutex);
        m_watcher = std::move(changed);
    }

    Result<std::vector<std::string>> list(int capture)
    {
        std::lock_guard lock(mutex);
        TRY(ensure_init());
        int const count = SDL_GetNumAudioDevices(capture);
        if (count < 0)
            return Error(SDL_GetError());
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            if (char const* name = SDL_GetAudioDeviceName(i, capture))
                names.emplace_back(name);
        return names;
    }

    std::optional<std::string> default_device(int capture)
    {
        std::lock_guard lock(mutex);
        if (ensure_init().is_error())
            return std::nullopt;
        char* name = nullptr;
        SDL_AudioSpec spec {};
        if (SDL_GetDefaultAudioInfo(&name, &spec, capture) != 0 || !name)
            return std::nullopt;
        return take_sdl_string(name);
    }

    Result<std::vector<std::string>> output_devices() override { return list(0); }
    Result<std::vector<std::string>> input_devices() override { return list(1); }
    std::optional<std::string> default_output() override { return default_device(0); }
    std::optional<std::string> default_input() override { return default_device(1); }

    std::optional<std::uint32_t> output_rate(const std::optional<std::string>& device) override
    {
        std::lock_guard lock(mutex);
        if (ensure_init().is_error())
            return std::nullopt;
        SDL_AudioSpec spec {};
        if (!device) {
            char* name = nullptr;
            if (SDL_GetDefaultAudioInfo(&name, &spec, 0) != 0)
                return std::nullopt;
            SDL_free(name);
        } else {
            int const count = SDL_GetNumAudioDevices(0);
            int index = -1;
            for (int i = 0; i < count && index < 0; ++i)
                if (char const* name = SDL_GetAudioDeviceName(i, 0); name && *device == name)
                    index = i;
            if (index < 0 || SDL_GetAudioDeviceSpec(index, 0, &spec) != 0)
                return std::nullopt;
        }
        if (spec.freq <= 0)
            return std::nullopt;
        return static_cast<std::uint32_t>(spec.freq);
    }

    Result<std::unique_ptr<AudioStream>> open_output(const std::optional<std::string>& device, std::uint32_t rate,
        AudioRenderer& renderer, StreamLatency latency) override;

    Result<SDL_AudioDeviceID> open_device(const std::optional<std::string>& device, std::uint32_t rate,
        StreamLatency latency, void* user)
    {
        std::lock_guard lock(mutex);
        TRY(ensure_init());
        SDL_AudioSpec want {};
        want.freq = static_cast<int>(rate);
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = buffer_frames(latency);
        want.callback = &callback;
        want.userdata = user;
        SDL_AudioSpec have {};
        // No changes allowed: SDL converts when the device differs.
        SDL_AudioDeviceID const id = SDL_OpenAudioDevice(device ? device->c_str() : nullptr, 0, &want, &have, 0);
        if (id == 0)
            return Error(SDL_GetError());
        return id;
    }

    static void callback(void* user, Uint8* stream, int length);

    // Starts SDL's audio anew (every stream's device closes, the other
    // streams reopen theirs); device ids opened before belong to an older
    // generation and must not be touched again. `failed_in` is the
    // generation a stream failed to open in: when another stream has
    // restarted since, that restart is the fresh connection this one needs,
    // and restarting again would only close the devices just reopened.
    void restart(unsigned failed_in)
    {
        std::lock_guard lock(mutex);
        if (failed_in != m_generation)
            return;
        SDL_AudioQuit();
        SDL_AudioInit(nullptr);
        ++m_generation;
    }
    unsigned generation()
    {
        std::lock_guard lock(mutex);
        return m_generation;
    }

private:
    // SDL's hot-plug thread pushes SDL_AUDIODEVICEADDED and ..REMOVED (also
    // when SDL's audio starts anew) into an event queue that nothing here
    // reads: the filter takes each as it is pushed, holding SDL's locks, and
    // keeps every event out of the queue.
    static int filter_event(void* user, SDL_Event* event)
    {
        if (event->type == SDL_AUDIODEVICEADDED || event->type == SDL_AUDIODEVICEREMOVED) {
            auto* self = static_cast<SdlHost*>(user);
            std::lock_guard lock(self->m_watch_mutex);
            if (self->m_watcher)
                self->m_watcher();
        }
        return 0;
    }

    bool m_ready = false;
    unsigned m_generation = 0;
    // Apart from `mutex`: the filter runs on SDL's thread inside SDL's locks,
    // which a holder of `mutex` may be waiting for.
    std::mutex m_watch_mutex;
    std::function<void()> m_watcher;
};

// Never destroyed: streams on other threads may outlive static teardown.
SdlHost& host()
{
    static SdlHost* instance = new SdlHost;
    return *instance;
}

class SdlStream final : public AudioStream {
public:
    SdlStream(AudioRenderer& renderer, std::uint32_t rate, StreamLatency latency)
        : m_renderer(renderer)
        , m_rate(rate)
        , m_latency(latency)
    {
    }

    ~SdlStream() override
    {
        {
            std::lock_guard lock(m_watch_mutex);
            m_stopping = true;
        }
        m_watch_wake.notify_all();
        if (m_watcher.joinable())
            m_watcher.join();
        close();
    }

    Result<void> open(const std::optional<std::string>& device)
    {
        std::lock_guard lock(host().mutex);
        m_device = TRY(host().open_device(device, m_rate, m_latency, this));
        m_generation = host().generation();
        m_target = device;
        return utils::ok();
    }

    void start() override
    {
        {
            std::lock_guard lock(host().mutex);
            SDL_PauseAudioDevice(m_device, 0);
        }
        if (!m_watcher.joinable())
            m_watcher = std::thread([this] { watch(); });
    }

    void wake() override
    {
        std::lock_guard lock(m_watch_mutex);
        m_last_wake = std::chrono::steady_clock::now();
        if (!m_suspended)
            return;
        // Back on the device it was on; the default one when that is gone.
        if (open(m_target).is_error() && (!m_target || open(std::nullopt).is_error())) {
            // The watcher keeps trying while sound waits.
            m_reopen_pending = true;
            m_watch_wake.notify_all();
            return;
        }
        m_suspended = false;
        m_reopen_pending = false;
        {
            std::lock_guard sdl(host().mutex);
            SDL_PauseAudioDevice(m_device, 0);
        }
        m_watch_wake.notify_all();
    }

    std::uint32_t sample_rate() const override { return m_rate; }

    void render(Uint8* stream, int length) noexcept
    {
        m_renderer.render(reinterpret_cast<float*>(stream), static_cast<std::size_t>(length) / (2 * sizeof(float)));
    }

private:
    void close()
    {
        if (m_device == 0)
            return;
        std::lock_guard lock(host().mutex);
        if (m_generation == host().generation())
            SDL_CloseAudioDevice(m_device); // waits for a running callback
        m_device = 0;
    }

    bool device_lost()
    {
        std::lock_guard lock(host().mutex);
        return m_device == 0 || m_generation != host().generation()
            || SDL_GetAudioDeviceStatus(m_device) == SDL_AUDIO_STOPPED;
    }

    // Lets the device go after a silent while; notices a vanished device and
    // moves to the default one, retrying once a second until the sound
    // server answers again. With the device let go and nothing waiting to
    // play it sleeps until wake(): an idle program has no timer here.
    void watch()
    {
        using namespace std::chrono_literals;
        bool announced = false;
        std::unique_lock lock(m_watch_mutex);
        while (!m_stopping) {
            if (m_suspended && !m_reopen_pending)
                m_watch_wake.wait(lock, [&] { return m_stopping || !m_suspended || m_reopen_pending; });
            else
                m_watch_wake.wait_for(lock, m_device == 0 ? 1000ms : 500ms, [&] { return m_stopping; });
            if (m_stopping)
                continue;
            if (m_suspended) {
                if (m_renderer.is_silent()) {
                    m_reopen_pending = false; // what waited was stopped
                    continue;
                }
                lock.unlock();
                wake();
                lock.lock();
                continue;
            }
            if (m_renderer.is_silent()) {
                if (std::chrono::steady_clock::now() - m_last_wake >= IDLE_SUSPEND) {
                    close();
                    m_suspended = true;
                }
                continue;
            }
            m_last_wake = std::chrono::steady_clock::now();
            if (!device_lost())
                continue;
            if (!announced) {
                utils::warn("⚠️ [AudioEngine] Output device lost, moving to the default device");
                announced = true;
            }
            unsigned const generation = host().generation();
            // A restart by another stream closed this one's device, which
            // may still be there: back to it first.
            bool const restarted = m_device != 0 && m_generation != generation;
            close();
            Result<void> reopened = Error("");
            if (restarted && m_target)
                reopened = open(m_target);
            if (reopened.is_error() && (reopened = open(std::nullopt)).is_ok())
                m_target = std::nullopt;
            if (reopened.is_error()) {
                // The host may have lost its connection to the sound server:
                // start SDL's audio anew so it connects again.
                host().restart(generation);
                continue;
            }
            {
                std::lock_guard sdl(host().mutex);
                SDL_PauseAudioDevice(m_device, 0);
            }
            if (!m_target)
                utils::info("✅ [AudioEngine] Output resumed on the default device");
            announced = false;
        }
    }

    AudioRenderer& m_renderer;
    std::uint32_t m_rate;
    StreamLatency m_latency;
    SDL_AudioDeviceID m_device = 0;
    unsigned m_generation = 0;
    std::optional<std::string> m_target; // the device asked for; none: the default
    bool m_suspended = false;
    bool m_reopen_pending = false; // a wake() found no device to go back to
    std::chrono::steady_clock::time_point m_last_wake = std::chrono::steady_clock::now();
    std::mutex m_watch_mutex;
    std::condition_variable m_watch_wake;
    bool m_stopping = false;
    std::thread m_watcher;
};

void SdlHost::callback(void* user, Uint8* stream, int length)
{
    static_cast<SdlStream*>(user)->render(stream, length);
}

Result<std::unique_ptr<AudioStream>> SdlHost::open_output(const std::optional<std::string>& device, std::uint32_t rate,
    AudioRenderer& renderer, StreamLatency latency)
{
    auto stream = std::make_unique<SdlStream>(renderer, rate, latency);
    TRY(stream->open(device));
    return std::unique_ptr<AudioStream>(std::move(stream));
}

} // namespace

namespace audio_module {
AudioHost& sdl_audio_host()
{
    return host();
}
} // namespace audio_module

} // namespace platform
