#pragma once
// A few threads for blocking work (reading archives, decoding images,
// downloads) that the interface thread hands off instead of waiting on it.
// Jobs start in the order given, at most `threads` at a time. The pool's end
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

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_queue;
    bool m_ending = false;
    std::vector<std::thread> m_threads;
};

} // namespace utils
