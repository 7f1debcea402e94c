#include "libs/audio/engine/mic_activity.h"

#include <gtest/gtest.h>

using namespace libs::audio::engine;

namespace {

class FakeProbe final : public platform::MicActivityProbe {
public:
    bool recording = false;
    int asked = 0;
    bool microphone_in_use() override
    {
        ++asked;
        return recording;
    }
};

} // namespace

TEST(MicActivity, SendsOnlyTheTransitions)
{
    struct Poll {
        bool setting;
        bool recording;
        std::optional<bool> sent;
    };
    std::vector<Poll> const polls = {
        { true, false, std::nullopt },
        { true, true, true },
        { true, true, std::nullopt },
        { true, false, false },
        { true, true, true },
        { false, true, false }, // switched off while muted: unmutes though still recording
        { false, true, std::nullopt },
        { true, true, true },
    };
    MicActivityState state;
    FakeProbe probe;
    for (std::size_t i = 0; i < polls.size(); ++i) {
        SCOPED_TRACE(i);
        probe.recording = polls[i].recording;
        EXPECT_EQ(state.poll(polls[i].setting, [&] { return probe.microphone_in_use(); }), polls[i].sent);
    }
    // Asked only while the setting was on.
    EXPECT_EQ(probe.asked, 6);
}

TEST(MicActivity, WatcherPollsAtOnceThenEverySecond)
{
    auto [tx, rx] = utils::make_channel<AudioCommand>();
    FakeProbe probe;
    probe.recording = true;
    int polls = 0;
    std::vector<std::chrono::milliseconds> sleeps;
    MicWatcherEnvironment env;
    env.setting = [] { return true; };
    env.sleep = [&](std::chrono::milliseconds pause) {
        sleeps.push_back(pause);
        probe.recording = false;
    };
    env.keep_going = [&] { return polls++ < 3; };
    mic_activity_watcher(tx, probe, env);
    ASSERT_EQ(sleeps.size(), 3u);
    EXPECT_EQ(sleeps[0], std::chrono::seconds(1));
    EXPECT_TRUE(std::get<SetMicMuted>(*rx.try_recv()).muted); // before the first sleep
    EXPECT_FALSE(std::get<SetMicMuted>(*rx.try_recv()).muted);
    EXPECT_FALSE(rx.try_recv());
}
