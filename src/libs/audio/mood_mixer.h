#pragma once
// The mood player's mixer: looping sound files ("sinks"), each at its own
// volume, summed into one output stream apart from the key sounds.
//
// Files are streamed: a feeder thread owned by the mixer decodes each sink's
// file a block at a time (converted to the mixer's rate when it differs) into
// a ring of 16-bit samples of about half a second (three seconds for a file at another rate,
// which is converted a second at a time) that the audio callback reads, so a sound of
// an hour costs no more memory than a short one. At the end of the file the
// feeder starts over at its first sample with nothing in between.
//
// Threads: add(), remove() and the sink controls are called by the mood
// player thread; render() by the audio callback only, which takes no lock,
// allocates and frees nothing and never waits. A removed sink is freed by the
// mood player thread once the callback can no longer see it.

#include "media/decoder.h"
#include "media/pack_audio.h"
#include "platform/audio_output.h"
#include "utils/result.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace libs::audio {

class MoodSink {
public:
    // Clamped to 0..1; the callback ramps to it over 10 ms.
    void set_volume(float volume) noexcept;
    float volume() const noexcept { return m_target.load(std::memory_order_relaxed); }
    void pause() noexcept;
    // Silent at once and never again.
    void stop() noexcept;
    bool is_paused() const noexcept;
    bool is_stopped() const noexcept;
    // Frames handed to the output so far (for tests and the benchmark).
    std::uint64_t frames_played() const noexcept { return m_read.load(std::memory_order_acquire); }
    // Frames decoded into the ring so far.
    std::uint64_t frames_decoded() const noexcept { return m_written.load(std::memory_order_acquire); }

    MoodSink(media::AudioFileReader reader, std::uint32_t rate, float volume);

private:
    friend class MoodMixer;
    enum State : int { Playing, Paused, Stopped };

    // Feeder side: tops the ring up; false when the file gave nothing.
    bool fill();
    bool produce_block(std::vector<float>& stereo);
    bool read_source(std::vector<float>& stereo, std::size_t frames);
    // Callback side.
    void mix_into(float* out, std::size_t frames) noexcept;

    media::AudioFileReader m_reader;
    std::uint32_t m_source_rate;
    std::uint32_t m_rate;
    // Resampling in whole blocks, with context on both sides of each.
    std::size_t m_in_block = 0;
    std::size_t m_out_block = 0;
    std::size_t m_context_in = 0;
    std::size_t m_context_out = 0;
    std::vector<float> m_pending; // source-rate stereo frames not yet converted
    std::vector<float> m_block;
    std::vector<float> m_scratch;
    bool m_exhausted = false;

    // Stereo frames as 16-bit samples, half the memory of floats (as a
    // loaded pack holds its audio); turned back while mixing.
    std::unique_ptr<media::PackSample[]> m_ring;
    std::size_t m_capacity = 0; // frames
    std::atomic<std::uint64_t> m_written { 0 };
    std::atomic<std::uint64_t> m_read { 0 };
    std::atomic<float> m_target { 0.0f };
    std::atomic<int> m_state { Playing };
    float m_gain = 0.0f; // callback only
};

class MoodMixer final : public platform::AudioRenderer {
public:
    static constexpr std::size_t MAX_SINKS = 64;
    enum class Feeding { Thread, Manual };

    explicit MoodMixer(std::uint32_t rate, Feeding feeding = Feeding::Thread);
    ~MoodMixer();
    MoodMixer(const MoodMixer&) = delete;
    MoodMixer& operator=(const MoodMixer&) = delete;

    std::uint32_t rate() const { return m_rate; }

    // Starts a sink that loops the reader's file; it plays from the next
    // callback on. Fails when every slot is taken.
    utils::Result<std::shared_ptr<MoodSink>> add(media::AudioFileReader reader, float volume);
    void remove(const std::shared_ptr<MoodSink>& sink);
    // Decodes what every sink needs now (the feeder thread does this on its
    // own; tests with Feeding::Manual call it between pulls).
    void fill_now();

    void render(float* out, std::size_t frames) noexcept override;
    // No sink was playing at the last callback and none was added since:
    // the stream may let its device go until the next sound.
    bool is_silent() const noexcept override { return m_silent.load(std::memory_order_acquire); }

    std::size_t sink_count() const;

private:
    void feed_loop();
    void collect_garbage();

    std::uint32_t m_rate;
    std::array<std::atomic<MoodSink*>, MAX_SINKS> m_slots {};
    std::atomic<std::uint64_t> m_renders { 0 };
    std::atomic<bool> m_silent { true };

    struct Buried {
        std::shared_ptr<MoodSink> sink;
        std::uint64_t render_count;
    };
    std::vector<Buried> m_graveyard;

    mutable std::mutex m_feed_mutex;
    std::condition_variable m_feed_wake;
    std::vector<std::shared_ptr<MoodSink>> m_feeding;
    bool m_stopping = false;
    std::thread m_feeder;
};

} // namespace libs::audio
