#include "utils/channel.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

TEST(Channel, DeliversInOrderAndDisconnectsWhenSendersGo)
{
    auto [tx, rx] = utils::make_channel<std::string>();
    EXPECT_TRUE(tx.send("a"));
    auto tx2 = tx;
    EXPECT_TRUE(tx2.send("b"));
    tx.reset();
    tx2.reset();
    EXPECT_EQ(rx.recv(), "a");
    EXPECT_EQ(rx.recv(), "b");
    EXPECT_EQ(rx.recv(), std::nullopt);
    EXPECT_TRUE(rx.is_disconnected());
}

TEST(Channel, SendFailsOnceReceiverIsGone)
{
    auto [tx, rx] = utils::make_channel<int>();
    {
        auto moved = std::move(rx);
        EXPECT_TRUE(tx.send(1));
    }
    EXPECT_FALSE(tx.send(2));
    EXPECT_TRUE(tx.is_closed());
}

TEST(Channel, CloseRefusesSendsAndWakesReader)
{
    auto [tx, rx] = utils::make_channel<int>();
    std::thread reader([&] { EXPECT_EQ(rx.recv(), std::nullopt); });
    rx.close();
    reader.join();
    EXPECT_FALSE(tx.send(3));
}

TEST(Channel, ManyProducersLoseNothing)
{
    auto [tx, rx] = utils::make_channel<int>();
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p) {
        producers.emplace_back([tx = tx, p] {
            for (int i = 0; i < 1000; ++i)
                tx.send(p * 1000 + i);
        });
    }
    tx.reset();
    std::vector<int> last(4, -1);
    int count = 0;
    while (auto value = rx.recv()) {
        int p = *value / 1000;
        EXPECT_GT(*value % 1000, last[p]); // per-producer order holds
        last[p] = *value % 1000;
        ++count;
    }
    for (auto& t : producers)
        t.join();
    EXPECT_EQ(count, 4000);
}

TEST(Channel, TryRecvAndTimeoutDoNotWaitForever)
{
    auto [tx, rx] = utils::make_channel<int>();
    EXPECT_EQ(rx.try_recv(), std::nullopt);
    EXPECT_EQ(rx.recv_for(std::chrono::milliseconds(1)), std::nullopt);
    tx.send(5);
    EXPECT_EQ(rx.try_recv(), 5);
}
