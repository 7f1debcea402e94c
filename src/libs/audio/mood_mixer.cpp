#include "libs/audio/mood_mixer.h"

#include "media/resampler.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>

namespace libs::audio {

namespace {

constexpr std::size_t PLAIN_BLOCK = 4096; // frames decoded per step at the mixer's rate
constexpr double RAMP_SECONDS = 0.01;
constexpr auto FEED_PERIOD = std::chrono::milliseconds(40);

float clamp_volume(float volume)
{
    if (!(volume > 0.0f))
        return 0.0f;
    return std::min(volume, 1.0f);
}

} // namespace

MoodSink::MoodSink(media::AudioFileReader reader, std::uint32_t rate, float volume)
    : m_reader(std::move(reader))
    , m_source_rate(m_reader.sample_rate())
    , m_rate(rate)
{
    std::size_t block_out = PLAIN_BLOCK;
    if (!media::is_stream_rate(m_source_rate) || !media::is_stream_rate(m_rate)) {
        m_exhausted = true; // refused by add(); plays nothing rather than blocks of any size
    } else if (m_source_rate != m_rate) {
        // Blocks of a whole number of frames on both sides, so the output
        // runs on without drift; each converted with enough context on both
        // sides that the filter never sees a block edge.
        std::uint32_t const g = std::gcd(m_source_rate, m_rate);
        std::size_t const unit_in = m_source_rate / g;
        std::size_t const unit_out = m_rate / g;
        // About a second per block: each conversion call sets up its filter
        // anew, which costs as much as converting a few thousand frames.
        std::size_t const repeat = std::max<std::size_t>(1, m_source_rate / unit_in);
        m_in_block = unit_in * repeat;
        m_out_block = unit_out * repeat;
        double const ratio = std::max(1.0, double(m_source_rate) / double(m_rate));
        std::size_t const context = std::size_t(std::ceil(160.0 * ratio));
        m_context_in = unit_in * ((context + unit_in - 1) / unit_in);
        m_context_out = m_context_in / unit_in * unit_out;
        m_pending.assign(m_context_in * 2, 0.0f); // the sound starts out of silence
        block_out = m_out_block;
    }
    m_capacity = m_exhausted ? PLAIN_BLOCK : std::max<std::size_t>(m_rate / 2, block_out * 3);
    m_ring = std::make_unique<media::PackSample[]>(m_capacity * 2);
    m_target.store(clamp_volume(volume));
    m_gain = m_target.load();
}

void MoodSink::set_volume(float volume) noexcept
{
    m_target.store(clamp_volume(volume), std::memory_order_relaxed);
}

void MoodSink::pause() noexcept
{
    int expected = Playing;
    m_state.compare_exchange_strong(expected, Paused);
}

void MoodSink::stop() noexcept
{
    m_state.store(Stopped);
}
bool MoodSink::is_paused() const noexcept
{
    return m_state.load() == Paused;
}
bool MoodSink::is_stopped() const noexcept
{
    return m_state.load() == Stopped;
}

bool MoodSink::read_source(std::vector<float>& stereo, std::size_t frames)
{
    // At the end of the file go straight on at its start; a file that gives
    // nothing even then is done.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto got = m_reader.read(m_scratch, frames);
        if (got && *got > 0) {
            if (m_reader.channels() == 1) {
                for (std::size_t i = 0; i < *got; ++i) {
                    stereo.push_back(m_scratch[i]);
                    stereo.push_back(m_scratch[i]);
                }
            } else {
                stereo.insert(stereo.end(), m_scratch.begin(), m_scratch.begin() + std::ptrdiff_t(*got * 2));
            }
            return true;
        }
        if (m_reader.rewind().is_error())
            return false;
    }
    return false;
}

bool MoodSink::produce_block(std::vector<float>& stereo)
{
    stereo.clear();
    if (m_out_block == 0)
        return read_source(stereo, PLAIN_BLOCK);
    std::size_t const needed = (m_context_in * 2 + m_in_block) * 2;
    while (m_pending.size() < needed) {
        if (!read_source(m_pending, m_in_block))
            return false;
    }
    auto const converted = media::resample(std::span<const float>(m_pending.data(), needed), 2, m_source_rate, m_rate);
    std::size_t const first = m_context_out * 2;
    std::size_t const last = std::min(converted.size(), first + m_out_block * 2);
    if (first < last)
        stereo.assign(converted.begin() + std::ptrdiff_t(first), converted.begin() + std::ptrdiff_t(last));
    m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(m_in_block * 2));
    return !stereo.empty();
}

bool MoodSink::fill()
{
    std::size_t const step = m_out_block ? m_out_block : PLAIN_BLOCK;
    while (!m_exhausted && !is_stopped()) {
        std::uint64_t const written = m_written.load(std::memory_order_relaxed);
        std::uint64_t const read = m_read.load(std::memory_order_acquire);
        if (m_capacity - std::size_t(written - read) < step)
            return true;
        if (!produce_block(m_block)) {
            m_exhausted = true;
            return false;
        }
        std::size_t const frames = m_block.size() / 2;
        std::size_t const at = std::size_t(written % m_capacity);
        std::size_t const first = std::min(frames, m_capacity - at);
        std::transform(m_block.begin(), m_block.begin() + std::ptrdiff_t(first * 2), &m_ring[at * 2],
            media::to_pack_sample);
        std::transform(m_block.begin() + std::ptrdiff_t(first * 2), m_block.end(), &m_ring[0], media::to_pack_sample);
        m_written.store(written + frames, std::memory_order_release);
    }
    return !m_exhausted;
}

void MoodSink::mix_into(float* out, std::size_t frames) noexcept
{
    std::uint64_t const read = m_read.load(std::memory_order_relaxed);
    std::uint64_t const written = m_written.load(std::memory_order_acquire);
    std::size_t const count = std::min<std::size_t>(frames, std::size_t(written - read));
    float const target = m_target.load(std::memory_order_relaxed);
    float const step = float(1.0 / (RAMP_SECONDS * m_rate));
    std::size_t at = std::size_t(read % m_capacity);
    for (std::size_t i = 0; i < count; ++i) {
        if (m_gain != target)
            m_gain = m_gain < target ? std::min(target, m_gain + step) : std::max(target, m_gain - step);
        out[i * 2] += media::from_pack_sample(m_ring[at * 2]) * m_gain;
        out[i * 2 + 1] += media::from_pack_sample(m_ring[at * 2 + 1]) * m_gain;
        if (++at == m_capacity)
            at = 0;
    }
    m_read.store(read + count, std::memory_order_release);
}

MoodMixer::MoodMixer(std::uint32_t rate, Feeding feeding) : m_rate(rate)
{
    for (auto& slot : m_slots)
        slot.store(nullptr);
    if (feeding == Feeding::Thread)
        m_feeder = std::thread([this] { feed_loop(); });
}

MoodMixer::~MoodMixer()
{
    {
        std::lock_guard lock(m_feed_mutex);
        m_stopping = true;
    }
    m_feed_wake.notify_all();
    if (m_feeder.joinable())
        m_feeder.join();
    // The stream that called render() is gone before its mixer.
    for (auto& slot : m_slots)
        slot.store(nullptr);
}

utils::Result<std::shared_ptr<MoodSink>> MoodMixer::add(media::AudioFileReader reader, float volume)
{
    collect_garbage();
    auto free_slot = std::find_if(m_slots.begin(), m_slots.end(),
        [](const auto& slot) { return slot.load() == nullptr; });
    if (free_slot == m_slots.end())
        return utils::Error(fmt::format("all {} mixer slots are in use", MAX_SINKS));
    // Both rates in range keep a block at one second on each side.
    for (std::uint32_t rate : { reader.sample_rate(), m_rate })
        if (!media::is_stream_rate(rate))
            return utils::Error(fmt::format("a sample rate of {} Hz is outside {}..{} Hz", rate, media::MIN_STREAM_RATE,
                media::MAX_STREAM_RATE));
    auto sink = std::make_shared<MoodSink>(std::move(reader), m_rate, volume);
    sink->fill(); // ready before the callback sees it
    {
        std::lock_guard lock(m_feed_mutex);
        m_feeding.push_back(sink);
    }
    free_slot->store(sink.get());
    // After the slot: a callback from here on sees the sink and keeps this.
    m_silent.store(false, std::memory_order_release);
    m_feed_wake.notify_all();
    return sink;
}

void MoodMixer::remove(const std::shared_ptr<MoodSink>& sink)
{
    if (!sink)
        return;
    sink->stop();
    for (auto& slot : m_slots) {
        if (slot.load() == sink.get())
            slot.store(nullptr);
    }
    {
        std::lock_guard lock(m_feed_mutex);
        std::erase(m_feeding, sink);
    }
    m_graveyard.push_back({ sink, m_renders.load() });
    collect_garbage();
}

void MoodMixer::collect_garbage()
{
    // A callback that may still hold a buried sink had begun before the
    // burial; once the render count has moved on, it has finished.
    std::uint64_t const now = m_renders.load();
    std::erase_if(m_graveyard, [&](const Buried& buried) { return now > buried.render_count; });
}

void MoodMixer::fill_now()
{
    std::vector<std::shared_ptr<MoodSink>> sinks;
    {
        std::lock_guard lock(m_feed_mutex);
        sinks = m_feeding;
    }
    for (auto& sink : sinks)
        sink->fill();
}

void MoodMixer::feed_loop()
{
    std::unique_lock lock(m_feed_mutex);
    while (!m_stopping) {
        std::vector<std::shared_ptr<MoodSink>> sinks = m_feeding;
        lock.unlock();
        for (auto& sink : sinks)
            sink->fill();
        sinks.clear(); // a sink removed meanwhile may be freed here, off the audio path
        lock.lock();
        // Nothing to feed: sleep until a sink comes instead of ticking.
        if (m_feeding.empty())
            m_feed_wake.wait(lock, [&] { return m_stopping || !m_feeding.empty(); });
        else
            m_feed_wake.wait_for(lock, FEED_PERIOD, [&] { return m_stopping; });
    }
}

void MoodMixer::render(float* out, std::size_t frames) noexcept
{
    std::fill(out, out + frames * 2, 0.0f);
    bool playing = false;
    for (auto& slot : m_slots) {
        MoodSink* sink = slot.load();
        if (sink && sink->m_state.load(std::memory_order_relaxed) == MoodSink::Playing) {
            sink->mix_into(out, frames);
            playing = true;
        }
    }
    m_silent.store(!playing, std::memory_order_release);
    for (std::size_t i = 0; i < frames * 2; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    m_renders.fetch_add(1);
}

std::size_t MoodMixer::sink_count() const
{
    std::lock_guard lock(m_feed_mutex);
    return m_feeding.size();
}

} // namespace libs::audio
