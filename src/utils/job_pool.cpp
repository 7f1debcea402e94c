#include "utils/job_pool.h"

namespace utils {

JobPool::JobPool(unsigned threads) : m_most(threads)
{
}

JobPool::~JobPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
        m_queue.clear();
    }
    m_ready.notify_all();
    // No thread is added once the pool is ending.
    for (auto& thread : m_threads)
        thread.join();
}

void JobPool::run(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_ending)
            return;
        m_queue.push_back(std::move(job));
        if (m_queue.size() > m_idle && m_threads.size() < m_most)
            m_threads.emplace_back([this] { work(); });
    }
    m_ready.notify_one();
}

void JobPool::work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            ++m_idle;
            m_ready.wait(lock, [this] { return m_ending || !m_queue.empty(); });
            --m_idle;
            if (m_ending)
                return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        job();
    }
}

} // namespace utils
