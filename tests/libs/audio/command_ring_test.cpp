#include "libs/audio/engine/command_ring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

using libs::audio::engine::CommandRing;

namespace {

// Two halves that only a torn copy would let disagree.
struct Entry {
    std::uint64_t value = 0;
    std::uint64_t check = 0;
};

Entry entry(std::uint64_t value)
{
    return { value, ~value };
}

} // namespace

TEST(CommandRing, RefusesWhenFullAndWrapsInOrder)
{
    CommandRing<Entry, 8> ring;
    EXPECT_FALSE(ring.pop());
    std::uint64_t next_in = 0, next_out = 0;
    // Many times round the ring, at every fill level from empty to full.
    for (int lap = 0; lap < 50; ++lap) {
        for (std::size_t fill = 0; fill <= 8; ++fill) {
            while (next_in - next_out < fill)
                ASSERT_TRUE(ring.push(entry(next_in++)));
            if (fill == 8) {
                EXPECT_FALSE(ring.push(entry(999))); // full: refused, nothing lost
                EXPECT_FALSE(ring.empty());
            }
            auto got = ring.pop();
            if (fill == 0) {
                EXPECT_FALSE(got);
                EXPECT_TRUE(ring.empty());
                continue;
            }
            ASSERT_TRUE(got);
            EXPECT_EQ(got->value, next_out++);
        }
        while (auto got = ring.pop())
            EXPECT_EQ(got->value, next_out++);
        EXPECT_EQ(next_out, next_in);
    }
}

// A writer thread pushes a numbered sequence as fast as it can, retrying
// whenever the ring is full; the reader starts only once the writer has met
// a full ring. Every value arrives once, in order and whole.
TEST(CommandRing, WriterThreadFillsAndWrapsWithoutLossOrTearing)
{
    constexpr std::uint64_t COUNT = 500'000;
    CommandRing<Entry, 64> ring;
    std::atomic<bool> met_full { false };
    std::atomic<std::uint64_t> refused { 0 };
    std::thread writer([&] {
        for (std::uint64_t i = 0; i < COUNT; ++i) {
            while (!ring.push(entry(i))) {
                met_full.store(true, std::memory_order_relaxed);
                refused.fetch_add(1, std::memory_order_relaxed);
                std::this_thread::yield();
            }
        }
    });
    while (!met_full.load())
        std::this_thread::yield();
    std::uint64_t expected = 0;
    std::uint64_t torn = 0, out_of_order = 0;
    while (expected < COUNT) {
        auto got = ring.pop();
        if (!got) {
            std::this_thread::yield();
            continue;
        }
        torn += got->check != ~got->value;
        out_of_order += got->value != expected;
        expected = got->value + 1;
    }
    writer.join();
    EXPECT_EQ(torn, 0u);
    EXPECT_EQ(out_of_order, 0u);
    EXPECT_FALSE(ring.pop());
    EXPECT_GT(refused.load(), 0u);
}
