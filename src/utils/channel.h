#pragma once
// Unbounded multi-producer channel between threads. Senders never block; the
// receiver sleeps on a condition variable (in the kernel) until a value or the
// close arrives, so no thread polls. Any thread may send, receive or close.
//
// Sender and Receiver are cheap handles onto one shared queue. The channel
// counts as closed for senders once every Receiver handle is gone (or close()
// was called), and as disconnected for receivers once every Sender handle is
// gone and the queue is empty.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace utils {

namespace detail {

template<typename T>
struct ChannelCore {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<T> queue;
    std::size_t senders = 0;
    std::size_t receivers = 0;
    bool closed = false;
};

} // namespace detail

template<typename T>
class Receiver;

template<typename T>
class Sender {
public:
    Sender() = default;
    explicit Sender(std::shared_ptr<detail::ChannelCore<T>> core) : m_core(std::move(core)) { attach(); }
    Sender(const Sender& other) : m_core(other.m_core) { attach(); }
    Sender(Sender&& other) noexcept : m_core(std::move(other.m_core)) {}
    Sender& operator=(Sender other) noexcept
    {
        std::swap(m_core, other.m_core);
        return *this;
    }
    ~Sender() { reset(); }

    // False when the receiving side is gone; the value is then dropped.
    bool send(T value) const
    {
        if (!m_core)
            return false;
        {
            std::lock_guard lock(m_core->mutex);
            if (m_core->closed || m_core->receivers == 0)
                return false;
            m_core->queue.push_back(std::move(value));
        }
        m_core->ready.notify_one();
        return true;
    }

    bool is_closed() const
    {
        if (!m_core)
            return true;
        std::lock_guard lock(m_core->mutex);
        return m_core->closed || m_core->receivers == 0;
    }

    // Drops this handle; the last one disconnects the receiver.
    void reset()
    {
        if (!m_core)
            return;
        {
            std::lock_guard lock(m_core->mutex);
            --m_core->senders;
        }
        m_core->ready.notify_all();
        m_core.reset();
    }

    explicit operator bool() const { return m_core != nullptr; }

private:
    void attach()
    {
        if (!m_core)
            return;
        std::lock_guard lock(m_core->mutex);
        ++m_core->senders;
    }

    std::shared_ptr<detail::ChannelCore<T>> m_core;
};

template<typename T>
class Receiver {
public:
    Receiver() = default;
    explicit Receiver(std::shared_ptr<detail::ChannelCore<T>> core) : m_core(std::move(core)) { attach(); }
    Receiver(const Receiver& other) : m_core(other.m_core) { attach(); }
    Receiver(Receiver&& other) noexcept : m_core(std::move(other.m_core)) {}
    Receiver& operator=(Receiver other) noexcept
    {
        std::swap(m_core, other.m_core);
        return *this;
    }
    ~Receiver() { reset(); }

    // Waits for the next value; nothing once every sender is gone (or the
    // channel was closed) and the queue is drained.
    std::optional<T> recv() const
    {
        std::unique_lock lock(m_core->mutex);
        m_core->ready.wait(lock, [&] { return !m_core->queue.empty() || m_core->senders == 0 || m_core->closed; });
        return pop_locked();
    }

    // Waits at most `timeout`.
    template<typename Rep, typename Period>
    std::optional<T> recv_for(std::chrono::duration<Rep, Period> timeout) const
    {
        std::unique_lock lock(m_core->mutex);
        m_core->ready.wait_for(lock, timeout,
            [&] { return !m_core->queue.empty() || m_core->senders == 0 || m_core->closed; });
        return pop_locked();
    }

    // Never waits.
    std::optional<T> try_recv() const
    {
        std::lock_guard lock(m_core->mutex);
        return pop_locked();
    }

    // True once nothing more can arrive.
    bool is_disconnected() const
    {
        std::lock_guard lock(m_core->mutex);
        return m_core->queue.empty() && (m_core->senders == 0 || m_core->closed);
    }

    // Refuses further sends and wakes a waiting reader; queued values can
    // still be taken.
    void close() const
    {
        {
            std::lock_guard lock(m_core->mutex);
            m_core->closed = true;
        }
        m_core->ready.notify_all();
    }

    void reset()
    {
        if (!m_core)
            return;
        {
            std::lock_guard lock(m_core->mutex);
            if (--m_core->receivers == 0)
                m_core->queue.clear();
        }
        m_core.reset();
    }

private:
    void attach()
    {
        if (!m_core)
            return;
        std::lock_guard lock(m_core->mutex);
        ++m_core->receivers;
    }

    std::optional<T> pop_locked() const
    {
        if (m_core->queue.empty())
            return std::nullopt;
        std::optional<T> value(std::move(m_core->queue.front()));
        m_core->queue.pop_front();
        return value;
    }

    std::shared_ptr<detail::ChannelCore<T>> m_core;
};

// A new channel: its sending and its receiving handle.
template<typename T>
std::pair<Sender<T>, Receiver<T>> make_channel()
{
    auto core = std::make_shared<detail::ChannelCore<T>>();
    return { Sender<T>(core), Receiver<T>(core) };
}

} // namespace utils
