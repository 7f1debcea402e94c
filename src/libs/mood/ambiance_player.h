#pragma once
// The mood player thread: it alone owns the mood output stream and one
// looping sink per sound identifier, and carries out the mood commands
// (state/ambiance.h) in arrival order, logging what it did with the tag
// "[Ambiance]". The stream is its own, apart from the key sounds'.

#include "libs/audio/mood_mixer.h"
#include "platform/audio_output.h"
#include "state/ambiance.h"
#include "utils/result.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace libs::mood {

// An open mood output: the mixer and the stream that pulls from it. The
// stream goes first when this is dropped, so the mixer outlives every call.
struct AmbianceStream {
    std::unique_ptr<libs::audio::MoodMixer> mixer;
    std::unique_ptr<platform::AudioStream> stream;

    AmbianceStream() = default;
    AmbianceStream(AmbianceStream&&) noexcept = default;
    // The old stream stops calling its mixer before that mixer goes.
    AmbianceStream& operator=(AmbianceStream&& other) noexcept
    {
        if (this != &other) {
            stream.reset();
            mixer = std::move(other.mixer);
            stream = std::move(other.stream);
        }
        return *this;
    }
    ~AmbianceStream() { stream.reset(); }

    libs::audio::MoodMixer& handle() { return *mixer; }
};

// A playing mood sound; dropping it stops it.
class AmbianceSink {
public:
    AmbianceSink(libs::audio::MoodMixer& mixer, std::shared_ptr<libs::audio::MoodSink> sink)
        : m_mixer(&mixer)
        , m_sink(std::move(sink))
    {
    }
    AmbianceSink(AmbianceSink&& other) noexcept : m_mixer(other.m_mixer), m_sink(std::move(other.m_sink)) {}
    AmbianceSink& operator=(AmbianceSink&& other) noexcept;
    AmbianceSink(const AmbianceSink&) = delete;
    AmbianceSink& operator=(const AmbianceSink&) = delete;
    ~AmbianceSink() { reset(); }

    void set_volume(float volume) { m_sink->set_volume(volume); }
    void pause() { m_sink->pause(); }
    void stop() { m_sink->stop(); }
    const libs::audio::MoodSink& sink() const { return *m_sink; }

private:
    void reset();
    libs::audio::MoodMixer* m_mixer;
    std::shared_ptr<libs::audio::MoodSink> m_sink;
};

// Opens the mood output on the device with that identifier, falling back
// to the default device (after one logged line); none: the default device.
utils::Result<AmbianceStream> open_ambiance_stream(const std::optional<std::string>& device);
utils::Result<AmbianceStream> open_ambiance_stream_on(platform::AudioHost& host,
    const std::optional<std::string>& device,
    libs::audio::MoodMixer::Feeding feeding = libs::audio::MoodMixer::Feeding::Thread);

// Starts one file looping without end at the volume (clamped to 0..1).
utils::Result<AmbianceSink> start_ambiance_sound(libs::audio::MoodMixer& handle, const std::filesystem::path& path,
    float volume);

// What the mood player thread owns: the output and the table of sinks by
// sound identifier. One command at a time, on one thread.
class AmbiancePlayer {
public:
    // Opens the output as open_ambiance_stream does.
    static utils::Result<AmbiancePlayer> open(platform::AudioHost& host, const std::optional<std::string>& device,
        libs::audio::MoodMixer::Feeding feeding = libs::audio::MoodMixer::Feeding::Thread);

    void handle(state::AmbianceCommand command);

    AmbianceStream& stream() { return m_stream; }
    const AmbianceSink* sink(const std::string& id) const;
    std::size_t sound_count() const { return m_sinks.size(); }

private:
    AmbiancePlayer(platform::AudioHost& host, AmbianceStream stream, libs::audio::MoodMixer::Feeding feeding)
        : m_host(&host)
        , m_feeding(feeding)
        , m_stream(std::move(stream))
    {
    }
    void play(const state::Play& command);
    void switch_device(state::SwitchDevice command);

    platform::AudioHost* m_host;
    libs::audio::MoodMixer::Feeding m_feeding;
    // The sinks go before the stream they play on.
    AmbianceStream m_stream;
    std::map<std::string, AmbianceSink> m_sinks;
};

// The thread body: opens the output on the settings' device, then serves
// the channel until every sender is gone.
void ambiance_thread(state::AmbianceReceiver receiver);
// The same on any host and starting device.
void ambiance_thread_on(platform::AudioHost& host, std::optional<std::string> device, state::AmbianceReceiver receiver);

} // namespace libs::mood
