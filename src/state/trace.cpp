#include "state/trace.h"

#include "platform/file.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "utils/log_buffer.h"
#include "utils/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace state {

std::atomic<bool> TRACE_ENABLED { false };

namespace {

std::atomic<bool> TRACE_FROM_ENV { false };
std::atomic<bool> TRACE_FROM_VERBOSE { false };

// The zero of every at_ms, set once.
std::atomic<std::int64_t> EPOCH_NS { 0 };
std::atomic<bool> EPOCH_SET { false };

std::int64_t monotonic_ns() noexcept
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Bounded lock-free multi-producer queue of stamps (one slot sequence per
// cell); the single reader sleeps on a futex-backed counter when it is empty.
class StampQueue {
public:
    static constexpr std::size_t CAPACITY = 8192;

    StampQueue()
    {
        for (std::size_t i = 0; i < CAPACITY; ++i)
            m_cells[i].sequence.store(i, std::memory_order_relaxed);
    }

    bool push(const TraceStamp& stamp) noexcept
    {
        std::size_t position = m_tail.load(std::memory_order_relaxed);
        while (true) {
            Cell& cell = m_cells[position % CAPACITY];
            std::size_t sequence = cell.sequence.load(std::memory_order_acquire);
            auto diff = static_cast<std::ptrdiff_t>(sequence) - static_cast<std::ptrdiff_t>(position);
            if (diff == 0) {
                if (m_tail.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                    cell.stamp = stamp;
                    cell.sequence.store(position + 1, std::memory_order_release);
                    m_signal.fetch_add(1, std::memory_order_release);
                    m_signal.notify_one();
                    return true;
                }
            } else if (diff < 0) {
                return false; // full
            } else {
                position = m_tail.load(std::memory_order_relaxed);
            }
        }
    }

    std::optional<TraceStamp> try_pop() noexcept
    {
        Cell& cell = m_cells[m_head % CAPACITY];
        std::size_t sequence = cell.sequence.load(std::memory_order_acquire);
        if (sequence != m_head + 1)
            return std::nullopt;
        TraceStamp stamp = cell.stamp;
        cell.sequence.store(m_head + CAPACITY, std::memory_order_release);
        ++m_head;
        return stamp;
    }

    // The next stamp; waits in the kernel while there is none.
    TraceStamp pop()
    {
        while (true) {
            auto seen = m_signal.load(std::memory_order_acquire);
            if (auto stamp = try_pop())
                return *stamp;
            m_signal.wait(seen, std::memory_order_acquire);
        }
    }

private:
    struct Cell {
        std::atomic<std::size_t> sequence;
        TraceStamp stamp;
    };
    std::array<Cell, CAPACITY> m_cells;
    alignas(64) std::atomic<std::size_t> m_tail { 0 };
    alignas(64) std::size_t m_head = 0; // reader only
    alignas(64) std::atomic<std::uint32_t> m_signal { 0 };
};

std::atomic<StampQueue*> TRACE_SENDER { nullptr };

void print_stderr(std::string_view text)
{
    flockfile(stderr);
    fwrite_unlocked(text.data(), 1, text.size(), stderr);
    fputc_unlocked('\n', stderr);
    fflush_unlocked(stderr);
    funlockfile(stderr);
}

void update_enabled()
{
    TRACE_ENABLED.store(TRACE_FROM_ENV.load() || TRACE_FROM_VERBOSE.load());
}

// Empties (or makes) the detail file, mode 0600, never through a link.
FILE* open_detail_file(const std::filesystem::path& path)
{
    (void)platform::remove_file(path);
    auto fd = platform::create_private_file(path);
    if (fd.is_error())
        return nullptr;
    FILE* file = ::fdopen(fd->get(), "w");
    if (file)
        fd->release(); // the stream owns it now
    return file;
}

void run_trace_collector(StampQueue& queue, std::optional<std::filesystem::path> path, bool print)
{
    FILE* file = path ? open_detail_file(*path) : nullptr;
    TraceCollector collector;
    while (true) {
        TraceStamp stamp = queue.pop();
        if (file) {
            auto line = TraceCollector::detail_line(stamp);
            std::fwrite(line.data(), 1, line.size(), file);
            std::fflush(file);
        }
        if (auto summary = collector.handle(stamp)) {
            if (print)
                print_stderr(*summary);
            utils::push_verbose_masked(*summary);
        }
    }
}

} // namespace

std::string_view stage_name(TraceStage stage)
{
    switch (stage) {
    case TraceStage::Worker:
        return "worker";
    case TraceStage::EngineRecv:
        return "engine_recv";
    case TraceStage::Sound:
        return "sound";
    case TraceStage::UiEvent:
        return "ui_event";
    case TraceStage::UiWrite:
        return "ui_write";
    case TraceStage::PackLoad:
        return "pack_load";
    case TraceStage::DeviceSwitch:
        return "device_switch";
    }
    return "?";
}

TraceLabel TraceLabel::from(std::string_view text) noexcept
{
    std::size_t length = std::min(text.size(), LIMIT);
    if (length < text.size()) {
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    TraceLabel label;
    std::memcpy(label.m_bytes, text.data(), length);
    label.m_length = static_cast<uint8_t>(length);
    return label;
}

std::string_view TraceLabel::text() const
{
    auto view = bytes();
    return utils::is_valid_utf8(view) ? view : std::string_view("?");
}

double now_ms() noexcept
{
    if (!EPOCH_SET.load(std::memory_order_acquire))
        return 0.0;
    auto elapsed = monotonic_ns() - EPOCH_NS.load(std::memory_order_relaxed);
    return double(elapsed / 1'000'000'000) * 1000.0 + double(elapsed % 1'000'000'000) / 1'000'000.0;
}

void send_stamp(TraceStage stage, std::string_view label, double value_ms) noexcept
{
    if (!enabled())
        return;
    StampQueue* queue = TRACE_SENDER.load(std::memory_order_acquire);
    if (!queue)
        return;
    TraceStamp stamp;
    stamp.at_ms = now_ms();
    stamp.value_ms = value_ms;
    stamp.label = TraceLabel::from(label);
    stamp.stage = stage;
    (void)queue->push(stamp);
}

void start_trace(bool detail_file)
{
    if (TRACE_SENDER.load(std::memory_order_acquire))
        return;
    static std::once_flag epoch_once;
    std::call_once(epoch_once, [] {
        EPOCH_NS.store(monotonic_ns(), std::memory_order_relaxed);
        EPOCH_SET.store(true, std::memory_order_release);
    });
    auto queue = std::make_unique<StampQueue>();
    StampQueue* none = nullptr;
    if (!TRACE_SENDER.compare_exchange_strong(none, queue.get()))
        return;
    // Lives as long as the process: senders may hold the pointer at any time.
    StampQueue* installed = queue.release();

    std::optional<std::filesystem::path> path;
    if (detail_file) {
        auto folder = platform::private_temp_dir();
        std::string shown;
        if (folder) {
            path = *folder / fmt::format("clackwave-trace-{}.log", platform::process_id());
            shown = path->string();
        } else {
            shown = "unavailable (" + folder.error().message() + ")";
        }
        print_stderr(fmt::format("🔬 [trace] CLACKWAVE_TRACE=1 - per-keystroke timings below; detail log: {}", shown));
        print_stderr(fmt::format("🔬 [trace] columns: total = worker->ui_write. A hop over {:.0f}ms is marked <== SLOW",
            SLOW_HOP_MS));
    }
    try {
        std::thread(run_trace_collector, std::ref(*installed), path, detail_file).detach();
    } catch (const std::system_error&) {
        // No collector: stamps fill the ring and are then dropped by the senders.
    }
}

void init_from_env()
{
    auto value = platform::env("CLACKWAVE_TRACE");
    if (!value || *value != "1")
        return;
    TRACE_FROM_ENV.store(true);
    start_trace(true);
    update_enabled();
}

void set_verbose_logging(bool on)
{
    utils::VERBOSE_LOGGING.store(on);
    if (on)
        start_trace(TRACE_FROM_ENV.load());
    TRACE_FROM_VERBOSE.store(on);
    update_enabled();
    utils::push_log(on ? "🔊 Verbose logging ON - per-keystroke timings will be captured with key identities masked"
                       : "🔇 Verbose logging OFF");
}

std::string TraceCollector::detail_line(const TraceStamp& stamp)
{
    return fmt::format("{:>12.3f}\t{}\t{}\t{:.3f}\n", stamp.at_ms, stage_name(stamp.stage), stamp.label.text(),
        stamp.value_ms);
}

std::optional<std::string> TraceCollector::handle(const TraceStamp& stamp)
{
    auto same = [&](const PendingKey& key) { return key.label.bytes() == stamp.label.bytes(); };
    auto oldest = [&]() { return std::find_if(m_pending.begin(), m_pending.end(), same); };
    std::optional<std::string> line;

    switch (stamp.stage) {
    case TraceStage::Worker: {
        std::erase_if(m_pending, same);
        PendingKey key;
        key.worker_ms = stamp.at_ms;
        key.label = stamp.label;
        m_pending.push_back(key);
        break;
    }
    case TraceStage::EngineRecv:
        if (auto it = oldest(); it != m_pending.end())
            it->engine_recv_ms = stamp.at_ms;
        break;
    case TraceStage::Sound:
        if (auto it = oldest(); it != m_pending.end()) {
            it->sound_ms = stamp.at_ms;
            it->handle_ms = stamp.value_ms;
        }
        break;
    case TraceStage::UiEvent:
        if (auto it = oldest(); it != m_pending.end())
            it->ui_event_ms = stamp.at_ms;
        break;
    case TraceStage::UiWrite: {
        auto it = oldest();
        if (it == m_pending.end())
            break;
        PendingKey key = *it;
        m_pending.erase(it);
        double w = key.worker_ms;
        double e = key.engine_recv_ms.value_or(w);
        double s = key.sound_ms.value_or(e);
        double u = key.ui_event_ms.value_or(s);
        double x = stamp.at_ms;
        // The larger of the two, passing over a value that is not a number.
        double handle = std::fmax(key.handle_ms, s - e);
        struct Hop {
            const char* name;
            double value;
        } hops[] = {
            { "worker->engine", e - w },
            { "handle_key", handle },
            { "->ui_event", u - s },
            { "->ui_write", x - u },
        };
        std::string text = fmt::format("🔬 TRACE key={:<12} total={:>8.1f}ms", key.label.text(), x - w);
        for (auto& hop : hops)
            text += fmt::format("  {}={:.1f}ms", hop.name, hop.value);
        for (auto& hop : hops) {
            if (hop.value >= SLOW_HOP_MS) {
                text += fmt::format("   <== SLOW: {} took {:.0f}ms", hop.name, hop.value);
                break;
            }
        }
        line = std::move(text);
        break;
    }
    case TraceStage::PackLoad:
        line = fmt::format("🔬 TRACE pack_load {} took {:.0f}ms", stamp.label.text(), stamp.value_ms);
        break;
    case TraceStage::DeviceSwitch:
        line = fmt::format("🔬 TRACE device_switch {} took {:.0f}ms", stamp.label.text(), stamp.value_ms);
        break;
    }
    if (m_pending.size() > PENDING_LIMIT)
        m_pending.erase(m_pending.begin(), m_pending.begin() + PENDING_PRUNE);
    return line;
}

} // namespace state
