#pragma once
// A few threads for blocking work (reading archives, decoding images,
// downloads) that the interface thread hands off instead of waiting on it.
// Jobs start in the order given, at most `threads` at a time; a thread is
// started when a job finds none free, up to that number. The pool's end
// drops the jobs that have not started and waits for those that have.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace utils {

class JobPool {
public:
    explicit JobPool(unsigned threads);
    ~JobPool();
    JobPool(const JobPool&) = delete;
    JobPool& operator=(const JobPool&) = delete;

    // Any thread.
    void run(std::function<void()> job);

private:
    void work();

    const unsigned m_most;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_queue;
    // Threads waiting for a job.
    std::size_t m_idle = 0;
    bool m_ending = false;
    std::vector<std::thread> m_threads;
};

} // namespace utils
