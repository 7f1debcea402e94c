#pragma once
// Fixed-capacity ring for one writer thread and one reader thread, holding
// small plain values. Neither side ever waits, locks or allocates: a full
// ring refuses the push, an empty one gives nothing. Real-time safe on both
// ends.

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>
#include <type_traits>

namespace libs::audio::engine {

template<typename T, std::size_t Capacity>
class CommandRing {
    static_assert((Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");
    static_assert(std::is_trivially_copyable_v<T>);

public:
    // Writer side.
    bool push(T const& value) noexcept
    {
        std::size_t const tail = m_tail.load(std::memory_order_relaxed);
        if (tail - m_head.load(std::memory_order_acquire) == Capacity)
            return false;
        m_slots[tail & (Capacity - 1)] = value;
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Reader side.
    std::optional<T> pop() noexcept
    {
        std::size_t const head = m_head.load(std::memory_order_relaxed);
        if (head == m_tail.load(std::memory_order_acquire))
            return std::nullopt;
        T value = m_slots[head & (Capacity - 1)];
        m_head.store(head + 1, std::memory_order_release);
        return value;
    }

    // Any thread; a snapshot that may be stale at once.
    bool empty() const noexcept
    {
        return m_head.load(std::memory_order_acquire) == m_tail.load(std::memory_order_acquire);
    }

private:
    alignas(64) std::atomic<std::size_t> m_head { 0 };
    alignas(64) std::atomic<std::size_t> m_tail { 0 };
    std::array<T, Capacity> m_slots {};
};

} // namespace libs::audio::engine
