#pragma once
// The three event channels as the engine holds them, for input tests: the
// senders go to the code under test, the receivers stay with the test.

#include "libs/input/input_worker_host.h"

#include <chrono>
#include <string>
#include <vector>

namespace test {

struct EngineChannels {
    utils::Receiver<std::string> keyboard, mouse, control;
    libs::input::Channels senders;

    EngineChannels()
    {
        auto [k, kr] = utils::make_channel<std::string>();
        auto [m, mr] = utils::make_channel<std::string>();
        auto [c, cr] = utils::make_channel<std::string>();
        keyboard = kr;
        mouse = mr;
        control = cr;
        senders = { k, m, c };
    }
};

// What is queued now.
inline std::vector<std::string> drain(const utils::Receiver<std::string>& rx)
{
    std::vector<std::string> out;
    while (auto value = rx.try_recv())
        out.push_back(*value);
    return out;
}

// Up to `count` values, waiting at most `timeout` in all.
inline std::vector<std::string> drain_for(const utils::Receiver<std::string>& rx, std::size_t count,
    std::chrono::milliseconds timeout = std::chrono::milliseconds(5000))
{
    std::vector<std::string> out;
    auto until = std::chrono::steady_clock::now() + timeout;
    while (out.size() < count) {
        auto value = rx.recv_for(until - std::chrono::steady_clock::now());
        if (!value)
            break;
        out.push_back(*value);
    }
    return out;
}

} // namespace test
