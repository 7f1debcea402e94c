#include "libs/shell/state_pump.h"

#include <gtest/gtest.h>

namespace {

namespace sp = libs::shell::state_pump;
namespace engine = libs::audio::engine;
using utils::json::Value;

// Sources whose counters and values the test moves by hand.
struct World {
    std::uint64_t config_revision = 1;
    utils::config::AppConfig config;
    std::uint64_t themes_revision = 0;
    std::uint64_t colours_revision = 0;
    std::vector<Value> notices;
    std::uint64_t refresh = 0;
    std::uint64_t update_revision = 0;
    std::uint64_t log_generation = 0;
    std::vector<engine::EngineReply> replies;
    std::optional<std::pair<bool, bool>> mood_mute;
    std::vector<std::pair<std::string, Value>> pushed;

    sp::StatePump pump()
    {
        sp::Sources s;
        s.config_revision = [this] { return config_revision; };
        s.config = [this] { return config; };
        s.saved_themes_revision = [this] { return themes_revision; };
        s.saved_themes = [] { return Value::array(); };
        s.themes_config_revision = [this] { return colours_revision; };
        s.themes_config = [] { return Value::object(); };
        s.take_notices = [this] { return std::exchange(notices, {}); };
        s.refresh_counter = [this] { return refresh; };
        s.update_revision = [this] { return update_revision; };
        s.update_state = [] { return Value::object(); };
        s.log_generation = [this] { return log_generation; };
        s.mood_mute = [this] { return mood_mute; };
        s.mood_state = [this] {
            auto state = Value::object();
            state.set("is_muted", mood_mute->first);
            return state;
        };
        s.drain_replies = [this] { return std::exchange(replies, {}); };
        return sp::StatePump(std::move(s), [this](std::string_view event, const Value& data) {
            pushed.emplace_back(std::string(event), data);
        });
    }

    std::vector<std::string> events()
    {
        std::vector<std::string> out;
        for (auto& [event, data] : std::exchange(pushed, {}))
            out.push_back(event);
        return out;
    }
};

using Events = std::vector<std::string>;

TEST(StatePump, NothingIsPushedBeforeTheSnapshotNorAfterItUnlessSomethingMoved)
{
    World world;
    auto pump = world.pump();
    world.notices.push_back(Value("early"));
    world.log_generation = 5;
    pump.pass();
    EXPECT_TRUE(world.pushed.empty());

    auto snapshot = pump.snapshot("3.5.11");
    EXPECT_EQ(snapshot.find("config")->find("revision")->as_u64_bits(), 1u);
    EXPECT_EQ(snapshot.find("log_generation")->as_u64_bits(), 5u);
    EXPECT_EQ(snapshot.find("app_version")->as_string(), "3.5.11");
    // The notice queued before the page asked follows the reply.
    pump.pass();
    EXPECT_EQ(world.events(), Events { "notices" });
    pump.pass();
    EXPECT_EQ(world.events(), Events {});
}

TEST(StatePump, EveryStateMovedAtOnceIsPushedInOrder)
{
    World world;
    auto pump = world.pump();
    pump.snapshot("v");
    world.config_revision = 2;
    world.config.start_hidden = !world.config.start_hidden;
    world.themes_revision = 1;
    world.colours_revision = 1;
    world.notices.push_back(Value("n"));
    world.replies.push_back(engine::KeyPressed { "KeyA" });
    world.refresh = 1;
    world.update_revision = 1;
    world.log_generation = 1;
    pump.pass();
    EXPECT_EQ(world.events(),
        (Events { "config", "savedThemes", "themesConfig", "notices", "keyState", "refresh", "update",
            "logGeneration" }));
}

TEST(StatePump, TheMoodIsPushedWhenItsMuteMoves)
{
    World world;
    auto pump = world.pump();
    // The player comes up after the page asked: its first state is news.
    pump.snapshot("v");
    pump.pass();
    EXPECT_EQ(world.events(), Events {});
    world.mood_mute = std::pair { false, false };
    pump.pass();
    EXPECT_EQ(world.events(), Events { "mood" });
    world.mood_mute = std::pair { true, false };
    pump.pass();
    ASSERT_EQ(world.pushed.size(), 1u);
    EXPECT_TRUE(world.pushed[0].second.find("is_muted")->as_bool());
    world.pushed.clear();
    world.mood_mute = std::pair { true, true };
    pump.pass();
    EXPECT_EQ(world.events(), Events { "mood" });
    pump.pass();
    EXPECT_EQ(world.events(), Events {});
    // A page loaded again takes the present mute as its base.
    pump.snapshot("v");
    pump.pass();
    EXPECT_EQ(world.events(), Events {});
}

TEST(StatePump, SettingsArePushedOnlyWhenTheyDifferFromWhatThePageHas)
{
    World world;
    auto pump = world.pump();
    pump.snapshot("v");
    // The counter moved, the content did not.
    world.config_revision = 2;
    pump.pass();
    EXPECT_EQ(world.events(), Events {});
    // A command already replied with these settings.
    world.config.floating_dock = true;
    world.config_revision = 3;
    pump.note_config_sent(3, world.config);
    pump.pass();
    EXPECT_EQ(world.events(), Events {});
    // Another thread changed them.
    world.config.floating_dock = false;
    world.config_revision = 4;
    pump.pass();
    ASSERT_EQ(world.pushed.size(), 1u);
    EXPECT_EQ(world.pushed[0].second.find("revision")->as_u64_bits(), 4u);
    EXPECT_FALSE(world.pushed[0].second.find("config")->find("floating_dock")->as_bool());
}

TEST(StatePump, SavedThemesAreAlwaysPushedWhenTheirCounterMoves)
{
    World world;
    auto pump = world.pump();
    pump.snapshot("v");
    world.themes_revision = 1;
    pump.pass();
    world.themes_revision = 2;
    pump.pass();
    EXPECT_EQ(world.events(), (Events { "savedThemes", "savedThemes" }));
}

TEST(StatePump, OnlyTheLastKeyEventOfAPassCountsAndOnlyAChange)
{
    struct Step {
        std::vector<engine::EngineReply> replies;
        bool pushed;
        std::string last_key;
        bool pressed;
    };
    std::vector<Step> steps;
    steps.push_back({ { engine::KeyPressed { "KeyA" }, engine::KeyReleased { "KeyA" } }, false, "", false });
    steps.push_back({ { engine::KeyPressed { "KeyA" } }, true, "KeyA", true });
    steps.push_back({ { engine::KeyPressed { "KeyB" } }, true, "KeyB", true });
    steps.push_back({ { engine::KeyPressed { "KeyB" } }, false, "KeyB", true }); // still down
    steps.push_back({ { engine::KeyReleased { "KeyA" } }, true, "KeyB", false }); // any release lifts it
    steps.push_back({ { engine::KeyReleased { "KeyB" } }, false, "KeyB", false }); // already up

    World world;
    auto pump = world.pump();
    pump.snapshot("v");
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        world.replies = steps[i].replies;
        pump.pass();
        EXPECT_EQ(!world.events().empty(), steps[i].pushed);
        EXPECT_EQ(pump.key_state().last_key, steps[i].last_key);
        EXPECT_EQ(pump.key_state().pressed, steps[i].pressed);
    }
}

TEST(StatePump, PackAndDeviceRepliesOnlyReachTheLog)
{
    World world;
    auto pump = world.pump();
    pump.snapshot("v");
    world.replies.push_back(engine::SoundpackLoaded { utils::Error("broken"), true });
    world.replies.push_back(engine::DeviceSwitched { std::string("Speakers") });
    pump.pass();
    EXPECT_EQ(world.events(), Events {});
    EXPECT_EQ(pump.key_state().last_key, "");
}

} // namespace
