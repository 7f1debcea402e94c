// Microphone activity from PulseAudio's introspection: the source list (to
// tell monitors apart) and the source-output list (the recording streams).

#include "platform/linux/audio_module/audio_module.h"
#include "platform/mic_activity.h"

#include "utils/log.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto REQUEST_TIMEOUT = std::chrono::seconds(2);

class PulseMicActivityProbe final : public MicActivityProbe {
public:
    PulseMicActivityProbe() : m_loop(pa_mainloop_new()) {}

    ~PulseMicActivityProbe() override
    {
        disconnect();
        if (m_loop)
            pa_mainloop_free(m_loop);
    }

    bool microphone_in_use() override
    {
        if (!m_loop || !connected())
            return false;
        Query query;
        query.own_pid = static_cast<long>(::getpid());
        pa_operation* sources = pa_context_get_source_info_list(m_context, &Query::on_source, &query);
        pa_operation* outputs = pa_context_get_source_output_info_list(m_context, &Query::on_output, &query);
        bool const done = wait_for([&] { return query.sources_done && query.outputs_done; });
        for (auto* operation : { sources, outputs })
            if (operation) {
                if (!done)
                    pa_operation_cancel(operation);
                pa_operation_unref(operation);
            }
        if (!done || !sources || !outputs) {
            disconnect(); // ask again on a fresh connection next time
            return false;
        }
        for (auto const& [source, corked, pid] : query.streams)
            if (!corked && !query.monitors.contains(source) && query.known_sources.contains(source)
                && pid != query.own_pid)
                return true;
        return false;
    }

private:
    struct Stream {
        std::uint32_t source;
        bool corked;
        long pid;
    };
    struct Query {
        long own_pid = 0;
        std::set<std::uint32_t> monitors;
        std::set<std::uint32_t> known_sources;
        std::vector<Stream> streams;
        bool sources_done = false;
        bool outputs_done = false;

        static void on_source(pa_context*, pa_source_info const* info, int eol, void* user)
        {
            auto* self = static_cast<Query*>(user);
            if (eol != 0) {
                self->sources_done = true;
                return;
            }
            self->known_sources.insert(info->index);
            if (info->monitor_of_sink != PA_INVALID_INDEX)
                self->monitors.insert(info->index);
        }

        static void on_output(pa_context*, pa_source_output_info const* info, int eol, void* user)
        {
            auto* self = static_cast<Query*>(user);
            if (eol != 0) {
                self->outputs_done = true;
                return;
            }
            long pid = -1;
            if (char const* text = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID))
                pid = std::strtol(text, nullptr, 10);
            self->streams.push_back({ info->source, info->corked != 0, pid });
        }
    };

    template<typename Done>
    bool wait_for(Done done)
    {
        auto const deadline = Clock::now() + REQUEST_TIMEOUT;
        while (!done()) {
            if (Clock::now() >= deadline)
                return false;
            if (pa_mainloop_prepare(m_loop, 100'000) < 0 || pa_mainloop_poll(m_loop) < 0
                || pa_mainloop_dispatch(m_loop) < 0)
                return false;
            if (m_context && !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)))
                return false;
        }
        return true;
    }

    bool connected()
    {
        if (m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY)
            return true;
        disconnect();
        m_context = pa_context_new(pa_mainloop_get_api(m_loop), "Clackwave microphone watcher");
        if (!m_context)
            return false;
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            report_unreachable();
            disconnect();
            return false;
        }
        bool const ready = wait_for([&] { return pa_context_get_state(m_context) == PA_CONTEXT_READY; });
        if (!ready) {
            report_unreachable();
            disconnect();
            return false;
        }
        if (m_reported_unreachable)
            utils::info("🎙️ [MicActivity] Connected to the sound server");
        m_reported_unreachable = false;
        return true;
    }

    // Said once per outage; the watcher keeps asking.
    void report_unreachable()
    {
        if (m_reported_unreachable)
            return;
        m_reported_unreachable = true;
        utils::warn("❌ [MicActivity] Could not open the audio device list: {}",
            pa_strerror(m_context ? pa_context_errno(m_context) : PA_ERR_CONNECTIONREFUSED));
    }

    void disconnect()
    {
        if (!m_context)
            return;
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }

    pa_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    bool m_reported_unreachable = false;
};

} // namespace

namespace audio_module {
std::unique_ptr<MicActivityProbe> create_pulse_mic_activity_probe()
{
    return std::make_unique<PulseMicActivityProbe>();
}
} // namespace audio_module

} // namespace platform
