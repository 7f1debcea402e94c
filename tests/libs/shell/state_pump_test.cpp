#include "libs/shell/state_pump.h"

#include <gtest/gtest.h>

namespace {

namespace engine = libs::audio::engine;
using utils::json::Value;

// Sources whose counters and values the test moves by hand.
struct World {
    std::uint64_t config_revision = 1;
    state::AppConfig config;
    std::uint64_t themes_revision = 0;
    std::uint64_t colours_revision = 0;
    std::vector<utils::Notice> notices;
    std::vector<std::uint64_t> withdrawn;
    std::uint64_t refresh = 0;
    std::uint64_t update_revision = 0;
    std::uint64_t log_generation = 0;
    std::vector<engine::EngineReply> replies;
    std::optional<std::pair<bool, bool>> mood_mute;
    // What the device cache gives on the next pass.
    std::optional<Value> devices;
    int device_checks = 0;
    std::vector<std::pair<std::string, Value>> pushed;
    std::chrono::steady_clock::time_point now {};

    libs::shell::StatePump pump()
    {
        libs::shell::Sources s;
        s.config_revision = [this] { return config_revision; };
        s.config = [this] { return config; };
        s.saved_themes_revision = [this] { return themes_revision; };
        s.saved_themes = [] { return Value::array(); };
        s.themes_config_revision = [this] { return colours_revision; };
        s.themes_config = [] { return Value::object(); };
        s.take_notices = [this] { return std::exchange(notices, {}); };
        s.take_withdrawn_notices = [this] { return std::exchange(withdrawn, {}); };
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
        s.changed_output_devices = [this] {
            ++device_checks;
            return std::exchange(devices, std::nullopt);
        };
        s.drain_replies = [this] { return std::exchange(replies, {}); };
        s.now = [this] { return now; };
        libs::shell::StatePump made(std::move(s),
            [this](std::string_view event, const Value& data) { pushed.emplace_back(std::string(event), data); });
        made.set_page_shown(true);
        return made;
    }

    // The key states pushed since the last call, as (last key, pressed).
    std::vector<std::pair<std::string, bool>> key_pushes()
    {
        std::vector<std::pair<std::string, bool>> out;
        for (auto& [event, data] : std::exchange(pushed, {}))
            if (event == "keyState")
                out.emplace_back(data.find("last_key")->as_string(), data.find("pressed")->as_bool());
        return out;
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

utils::Notice notice(std::uint64_t id, std::string message, std::optional<utils::NoticeAction> action = {})
{
    utils::Notice made;
    made.id = id;
    made.message = std::move(message);
    made.action = std::move(action);
    return made;
}

TEST(StatePump, NothingIsPushedBeforeTheSnapshotNorAfterItUnlessSomethingMoved)
{
    World world;
    auto pump = world.pump();
    world.notices.push_back(notice(1, "early"));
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
    world.notices.push_back(notice(1, "n"));
    world.withdrawn = { 4, 2 };
    world.replies.push_back(engine::KeyPressed { "KeyA" });
    world.refresh = 1;
    world.update_revision = 1;
    world.log_generation = 1;
    world.devices = Value::array();
    world.mood_mute = std::pair { true, false };
    pump.pass();
    ASSERT_GT(world.pushed.size(), 4u);
    EXPECT_EQ(utils::json::to_pretty_string(world.pushed[4].second), "{\n  \"ids\": [\n    4,\n    2\n  ]\n}");
    EXPECT_EQ(world.events(),
        (Events { "config", "savedThemes", "themesConfig", "notices", "noticesWithdrawn", "keyState", "refresh",
            "update", "logGeneration", "outputDevices", "mood" }));
    pump.pass();
    EXPECT_EQ(world.events(), Events {}) << "withdrawn once";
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

using KeyPushes = std::vector<std::pair<std::string, bool>>;
constexpr auto FRAME = libs::shell::StatePump::KEY_PUSH_INTERVAL;

TEST(StatePump, EveryPressShowsAndOnlyAChangeIsPushed)
{
    struct Step {
        std::vector<engine::EngineReply> replies;
        KeyPushes pushed;
    };
    engine::EngineReply press_a = engine::KeyPressed { "KeyA" }, release_a = engine::KeyReleased { "KeyA" };
    engine::EngineReply press_b = engine::KeyPressed { "KeyB" }, release_b = engine::KeyReleased { "KeyB" };
    // A frame passes before each step.
    std::vector<Step> steps = {
        // Pressed and released within one frame: the press shows, the release a frame later.
        { { press_a, release_a }, { { "KeyA", true } } },
        { {}, { { "KeyA", false } } },
        { { press_a }, { { "KeyA", true } } },
        { { press_b }, { { "KeyB", true } } },
        { { press_b }, {} },                      // still down
        { { release_a }, { { "KeyB", false } } }, // any release lifts it
        { { release_b }, {} },                    // already up
        // Several keys within one frame: the last press shows.
        { { press_a, release_a, press_b, release_b }, { { "KeyB", true } } },
        { {}, { { "KeyB", false } } },
        // Released and pressed again within the frame: it stays down.
        { { press_a }, { { "KeyA", true } } },
        { { release_a, press_a }, {} },
        { {}, {} },
    };

    World world;
    auto pump = world.pump();
    pump.snapshot("v");
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        world.now += FRAME;
        world.replies = steps[i].replies;
        pump.pass();
        EXPECT_EQ(world.key_pushes(), steps[i].pushed);
    }
    EXPECT_EQ(pump.key_state().last_key, "KeyA");
    EXPECT_TRUE(pump.key_state().pressed);
}

TEST(StatePump, KeyStateReachesThePageAtMostOnceAFrame)
{
    World world;
    auto pump = world.pump();
    pump.snapshot("v");
    auto start = world.now += std::chrono::seconds(1);

    // The first change after a quiet frame goes at once.
    world.replies = { engine::KeyPressed { "KeyA" } };
    pump.pass();
    EXPECT_EQ(world.key_pushes(), (KeyPushes { { "KeyA", true } }));
    EXPECT_EQ(pump.key_push_due(), std::nullopt);

    // Within the frame everything waits for its end.
    world.now = start + std::chrono::milliseconds(5);
    world.replies = { engine::KeyReleased { "KeyA" } };
    pump.pass();
    world.now = start + std::chrono::milliseconds(10);
    world.replies = { engine::KeyPressed { "KeyB" } };
    pump.pass();
    EXPECT_EQ(world.key_pushes(), KeyPushes {});
    EXPECT_EQ(pump.key_push_due(), start + FRAME);

    world.now = start + FRAME;
    world.replies = { engine::KeyReleased { "KeyB" } };
    pump.pass();
    EXPECT_EQ(world.key_pushes(), (KeyPushes { { "KeyB", true } }));
    EXPECT_EQ(pump.key_push_due(), start + 2 * FRAME);
    world.now = start + 2 * FRAME - std::chrono::microseconds(1);
    pump.pass();
    EXPECT_EQ(world.key_pushes(), KeyPushes {});
    world.now = start + 2 * FRAME;
    pump.pass();
    EXPECT_EQ(world.key_pushes(), (KeyPushes { { "KeyB", false } }));
    EXPECT_EQ(pump.key_push_due(), std::nullopt);
}

TEST(StatePump, NoKeyStateIsPushedWhileHiddenAndTheCurrentOneOnceOnShow)
{
    World world;
    auto pump = world.pump();
    pump.snapshot("v");
    pump.set_page_shown(false);
    for (int i = 0; i < 50; ++i) {
        world.now += std::chrono::milliseconds(i % 3 == 0 ? 40 : 3);
        world.replies = { engine::KeyPressed { "KeyA" }, engine::KeyReleased { "KeyA" } };
        pump.pass();
        EXPECT_EQ(pump.key_push_due(), std::nullopt);
    }
    world.replies = { engine::KeyPressed { "KeyS" } };
    pump.pass();
    EXPECT_EQ(world.key_pushes(), KeyPushes {});

    // Shown while S is held: the page gets that, once; no press from the hidden time follows.
    world.now += std::chrono::milliseconds(1);
    pump.set_page_shown(true);
    pump.pass();
    EXPECT_EQ(world.key_pushes(), (KeyPushes { { "KeyS", true } }));
    world.now += FRAME;
    pump.pass();
    EXPECT_EQ(world.key_pushes(), KeyPushes {});

    // Hidden again and S let go: on show the page gets the release, once.
    pump.set_page_shown(false);
    world.replies = { engine::KeyReleased { "KeyS" }, engine::KeyPressed { "KeyD" }, engine::KeyReleased { "KeyD" } };
    pump.pass();
    pump.set_page_shown(true);
    world.now += FRAME;
    pump.pass();
    pump.pass();
    EXPECT_EQ(world.key_pushes(), (KeyPushes { { "KeyD", false } }));

    // Hidden and shown without a key in between: nothing to push.
    pump.set_page_shown(false);
    pump.set_page_shown(true);
    world.now += FRAME;
    pump.pass();
    EXPECT_EQ(world.key_pushes(), KeyPushes {});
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

TEST(StatePump, OnlyFilesOfNoticesGivenToThePageCanBeShown)
{
    World world;
    auto pump = world.pump();
    world.notices.push_back(notice(7, "Saved.", utils::ShowFile { "/data/look.kxtheme" }));
    pump.pass();
    EXPECT_EQ(pump.notice_file(7), std::nullopt) << "not given to the page yet";

    pump.snapshot("v");
    world.notices.push_back(notice(8, "Nothing to undo.", utils::Undo {}));
    world.notices.push_back(notice(9, "Plain."));
    pump.pass();
    ASSERT_EQ(world.pushed.size(), 1u);
    auto& list = world.pushed[0].second;
    ASSERT_EQ(list.items().size(), 3u);
    EXPECT_EQ(list.items()[0].find("action")->as_string(), "show_file");
    EXPECT_EQ(list.items()[0].find("path"), nullptr) << "the path stays in the back end";
    EXPECT_EQ(pump.notice_file(7), std::filesystem::path("/data/look.kxtheme"));
    for (std::uint64_t other : { 8u, 9u, 10u })
        EXPECT_EQ(pump.notice_file(other), std::nullopt) << other;

    // The oldest are forgotten once many more came.
    for (std::uint64_t id = 100; id < 100 + libs::shell::StatePump::KEPT_NOTICE_FILES; ++id)
        world.notices.push_back(notice(id, "Saved.", utils::ShowFile { "/data/" + std::to_string(id) }));
    pump.pass();
    EXPECT_EQ(pump.notice_file(7), std::nullopt);
    EXPECT_EQ(pump.notice_file(100), std::filesystem::path("/data/100"));
}

TEST(StatePump, DevicesThatComeAndGoArePushedOnceThePageIsThere)
{
    World world;
    auto pump = world.pump();
    // The cache follows the devices before the page asks, but nothing goes out.
    world.devices = Value::array();
    pump.pass();
    EXPECT_EQ(world.device_checks, 1);
    EXPECT_TRUE(world.pushed.empty());

    pump.snapshot("v");
    auto speakers = Value::object();
    speakers.set("name", "Speakers");
    auto list = Value::array();
    list.push(speakers);
    world.devices = list;
    pump.pass();
    ASSERT_EQ(world.pushed.size(), 1u);
    EXPECT_EQ(world.pushed[0].first, "outputDevices");
    EXPECT_EQ(world.pushed[0].second.items()[0].find("name")->as_string(), "Speakers");
    world.pushed.clear();
    pump.pass();
    EXPECT_EQ(world.events(), Events {});
}

} // namespace
