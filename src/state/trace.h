#pragma once
// Per-keystroke timing. Senders on the key path (input host, engine,
// interface) stamp each hop of a key with send_stamp; one collector thread
// matches the stamps of a key by its label, writes one summary line per key
// and, when the environment started the trace, a detail line per stamp into
// a private file.
//
// Senders: with the trace off, one relaxed flag load and nothing else. With
// it on, a stamp is a fixed-size record (label inline) pushed into a
// lock-free ring without allocation; the send never blocks, and a stamp that
// finds the ring full is dropped. All formatting and I/O happen on the
// collector thread. Any thread may call every function here.

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace state {

enum class TraceStage : uint8_t {
    Worker = 0,
    EngineRecv = 1,
    Sound = 2,
    UiEvent = 3,
    UiWrite = 4,
    PackLoad = 5,
    DeviceSwitch = 6,
};

std::string_view stage_name(TraceStage stage);

// Up to 24 bytes of UTF-8 held inline, cut on a character boundary.
class TraceLabel {
public:
    static constexpr std::size_t LIMIT = 24;

    TraceLabel() = default;
    static TraceLabel from(std::string_view text) noexcept;
    // The label's text, or "?" when its bytes are not valid UTF-8.
    std::string_view text() const;
    std::string_view bytes() const { return { m_bytes, m_length }; }

private:
    char m_bytes[LIMIT] {};
    uint8_t m_length = 0;
};

struct TraceStamp {
    double at_ms = 0.0;
    double value_ms = 0.0;
    TraceLabel label;
    TraceStage stage = TraceStage::Worker;
};

struct PendingKey {
    std::optional<double> engine_recv_ms;
    std::optional<double> sound_ms;
    std::optional<double> ui_event_ms;
    double worker_ms = 0.0;
    double handle_ms = 0.0;
    TraceLabel label;
};

inline constexpr double SLOW_HOP_MS = 50.0;
inline constexpr std::size_t PENDING_LIMIT = 64;
inline constexpr std::size_t PENDING_PRUNE = 32;

extern std::atomic<bool> TRACE_ENABLED;

// What senders test before measuring a duration.
inline bool enabled() noexcept
{
    return TRACE_ENABLED.load(std::memory_order_relaxed);
}

// Start-up: turns the trace on when CLACKWAVE_TRACE is exactly "1".
void init_from_env();
void start_trace(bool detail_file);
// The log viewer's verbose switch.
void set_verbose_logging(bool on);

// Milliseconds since the trace started (0.0 before).
double now_ms() noexcept;
// Real-time safe: no allocation, no lock, no wait.
void send_stamp(TraceStage stage, std::string_view label, double value_ms) noexcept;

// The matching of stamps into summary lines, apart from threads and files.
class TraceCollector {
public:
    // The summary line a stamp completes, if any.
    std::optional<std::string> handle(const TraceStamp& stamp);
    const std::deque<PendingKey>& pending() const { return m_pending; }

    static std::string detail_line(const TraceStamp& stamp);

private:
    std::deque<PendingKey> m_pending;
};

} // namespace state
