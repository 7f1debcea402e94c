#include "utils/job_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(JobPool, JobsRunOffTheCallersThreadAtMostThreadsAtATime)
{
    std::mutex mutex;
    std::set<std::thread::id> seen;
    std::atomic<int> running = 0;
    std::atomic<int> most = 0;
    std::promise<void> all_done;
    std::atomic<int> left = 12;
    {
        utils::JobPool pool(2);
        for (int i = 0; i < 12; ++i)
            pool.run([&] {
                int now = ++running;
                int before = most.load();
                while (now > before && !most.compare_exchange_weak(before, now)) {}
                {
                    std::lock_guard lock(mutex);
                    seen.insert(std::this_thread::get_id());
                }
                std::this_thread::sleep_for(2ms);
                --running;
                if (--left == 0)
                    all_done.set_value();
            });
        ASSERT_EQ(all_done.get_future().wait_for(30s), std::future_status::ready);
    }
    EXPECT_LE(most.load(), 2);
    EXPECT_FALSE(seen.contains(std::this_thread::get_id()));
}

// Threads start as jobs find none free, up to the pool's number: jobs that
// wait for one another all get one and run at once.
TEST(JobPool, JobsThatWaitForEachOtherEachGetAThread)
{
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    // Declared after what its jobs use, so its end waits for them first.
    utils::JobPool pool(4);
    for (int i = 0; i < 4; ++i)
        pool.run([&] {
            std::unique_lock lock(mutex);
            ++running;
            changed.notify_all();
            changed.wait_for(lock, 30s, [&] { return running == 4; });
        });
    std::unique_lock lock(mutex);
    EXPECT_TRUE(changed.wait_for(lock, 30s, [&] { return running == 4; }));
}

// The pool's end waits for the job that runs: nothing it uses goes away under it.
TEST(JobPool, EndingWaitsForTheRunningJob)
{
    std::promise<void> started;
    std::promise<void> release;
    std::atomic<bool> first_finished = false;
    bool finished_when_ended = false;
    auto pool = std::make_unique<utils::JobPool>(1);
    pool->run([&, released = release.get_future().share()] {
        started.set_value();
        released.wait();
        first_finished = true;
    });
    started.get_future().wait();
    std::thread ender([&] {
        pool.reset();
        finished_when_ended = first_finished;
    });
    release.set_value();
    ender.join();
    EXPECT_TRUE(finished_when_ended);
}

} // namespace
