#include "mood_fixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace state;
using namespace test;

namespace {

// A mood record on a fake environment whose commands go to a channel the
// test drains.
struct Rig {
    TempDir temp;
    FakeEnvironment environment { temp.path() };
    Ambiance ambiance { environment };
    AmbianceReceiver receiver;

    Rig()
    {
        auto [sender, receiving] = utils::make_channel<AmbianceCommand>();
        ambiance.set_sender(std::move(sender));
        receiver = std::move(receiving);
    }

    // Creates the record from the stored settings and forgets what that sent.
    void start()
    {
        ambiance.init_state();
        drain_commands(receiver);
    }
    void play()
    {
        ambiance.toggle_playing();
        drain_commands(receiver);
        environment.saves = 0;
    }
    AmbianceState state() { return *ambiance.snapshot(); }
};

TEST(MoodCatalogue, TenBuiltinsInOrderNoneCustom)
{
    auto const sounds = builtin_mood_sounds();
    std::vector<std::string> ids;
    for (const auto& sound : sounds) {
        ids.push_back(sound.id);
        EXPECT_FALSE(sound.is_custom);
        EXPECT_EQ(sound.file, "assets/sounds/" + sound.id + ".mp3");
    }
    EXPECT_EQ(ids,
        (std::vector<std::string> { "rain", "forest", "ocean", "thunderstorm", "fire", "wind", "stream", "river",
            "cricket", "chatter" }));
    EXPECT_EQ(sounds[4].name, "Campfire");
    EXPECT_EQ(sounds[8].name, "Night Crickets");
    EXPECT_EQ(sounds[9].icon, "coffee");
    EXPECT_EQ(sounds[6].icon, "waves");
}

TEST(MoodCatalogue, CustomSoundsAndPaths)
{
    MoodSound const mine = MoodSound::from_custom({ "custom-abc", "Rain on <b>tin</b>", "sound-x.mp3" });
    EXPECT_EQ(mine.description, "Your sound");
    EXPECT_EQ(mine.icon, "music");
    EXPECT_TRUE(mine.is_custom);
    EXPECT_EQ(mine.name, "Rain on <b>tin</b>");
    EXPECT_EQ(mine.file_path_in("/app/assets", "/data/mood_sounds"), fs::path("/data/mood_sounds/sound-x.mp3"));

    MoodSound const ocean = builtin_mood_sounds()[2];
    EXPECT_EQ(ocean.file_path_in("/app/assets", "/data/mood_sounds"), fs::path("/app/assets/sounds/ocean.mp3"));
}

TEST(MoodCatalogue, StoredSoundNames)
{
    struct Case {
        std::string name;
        bool stored;
    };
    std::vector<Case> const cases = {
        { stored_name('a'), true },
        { stored_name('0', "flac"), true },
        { stored_name('9', "m4a"), true },
        { stored_name('a', "MP3"), false },
        { stored_name('A'), false },
        { stored_name('a', "aac"), false },
        { stored_name('a') + ".bak", false },
        { "sound-" + std::string(31, 'a') + ".mp3", false },
        { "../sound-" + std::string(32, 'a') + ".mp3", false },
        { "rain.mp3", false },
        { "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_stored_sound_name(c.name), c.stored);
    }
}

TEST(MoodState, CreatedFromTheSettingsAsStored)
{
    Rig rig;
    rig.environment.stored.custom_sounds = { { "custom-1", "Mine", stored_name('1') } };
    rig.environment.stored.active_sounds = { { "rain", 2.5f }, { "nothing", 0.3f } };
    rig.environment.stored.global_volume = 1.5f;
    rig.environment.stored.is_muted = true;
    rig.environment.muted = true;

    // Nothing before the record exists.
    EXPECT_FALSE(rig.ambiance.snapshot());
    EXPECT_FALSE(rig.ambiance.mood_mute_state());
    rig.ambiance.toggle_playing();
    rig.ambiance.toggle_mood_mute();
    rig.ambiance.toggle_sound("rain");
    rig.ambiance.set_sound_volume("rain", 0.2f);
    rig.ambiance.set_global_volume(20.0f);
    rig.ambiance.save_to_config();
    rig.ambiance.sync_mood_with_sound_mute();
    EXPECT_FALSE(rig.ambiance.add_custom_sound({ "custom-2", "Two", stored_name('2') }));
    rig.ambiance.remove_custom_sound("custom-1");
    rig.ambiance.switch_device(std::nullopt);
    EXPECT_TRUE(drain_commands(rig.receiver).empty());
    EXPECT_EQ(rig.environment.saves, 0);

    rig.ambiance.init_state();
    auto const state = rig.state();
    ASSERT_EQ(state.sounds.size(), 11u);
    EXPECT_EQ(state.sounds.back(), MoodSound::from_custom(rig.environment.stored.custom_sounds[0]));
    EXPECT_EQ(state.active, rig.environment.stored.active_sounds);
    EXPECT_EQ(state.global_volume, 1.5f);
    EXPECT_TRUE(state.is_muted);
    EXPECT_FALSE(state.is_playing);
    EXPECT_TRUE(state.muted_by_sound);
    EXPECT_TRUE(drain_commands(rig.receiver).empty());
    EXPECT_EQ(rig.environment.saves, 0);
}

// Every control with the record it starts from, the commands it must send,
// the saves and what it leaves in the record.
TEST(MoodState, ControlsAndTransitions)
{
    struct Case {
        const char* name;
        std::function<void(Rig&)> arrange;
        std::function<void(Ambiance&)> act;
        std::vector<std::string> sent;
        int saves;
        std::function<void(const AmbianceState&)> check = nullptr;
    };
    auto active = [](std::map<std::string, float> sounds) {
        return [sounds](Rig& rig) { rig.environment.stored.active_sounds = sounds; };
    };
    auto playing = [](std::map<std::string, float> sounds) {
        return [sounds](Rig& rig) {
            rig.environment.stored.active_sounds = sounds;
            rig.start();
            rig.play();
        };
    };
    std::vector<Case> const cases = {
        { "switching on while paused only lists the sound", active({}), [](Ambiance& a) { a.toggle_sound("rain"); }, {},
            1, [](const AmbianceState& s) { EXPECT_EQ(s.active.at("rain"), 0.5f); } },
        { "switching on while muted sends nothing",
            [](Rig& rig) {
                rig.environment.stored.is_muted = true;
                rig.start();
                rig.play();
            },
            [](Ambiance& a) { a.toggle_sound("rain"); }, {}, 1 },
        { "switching on while audible plays at half volume", playing({}), [](Ambiance& a) { a.toggle_sound("rain"); },
            { "Play rain rain.mp3 0.250" }, 1 },
        { "switching off sends Stop while paused", active({ { "forest", 0.8f } }),
            [](Ambiance& a) { a.toggle_sound("forest"); }, { "Stop forest" }, 1,
            [](const AmbianceState& s) { EXPECT_TRUE(s.active.empty()); } },
        { "an identifier no sound has is refused: not listed, not saved", playing({}),
            [](Ambiance& a) { EXPECT_FALSE(a.toggle_sound("ghost")); }, {}, 0,
            [](const AmbianceState& s) { EXPECT_TRUE(s.active.empty()); } },
        { "an active identifier no sound has can still be switched off", active({ { "ghost", 0.5f } }),
            [](Ambiance& a) { EXPECT_TRUE(a.toggle_sound("ghost")); }, { "Stop ghost" }, 1,
            [](const AmbianceState& s) { EXPECT_TRUE(s.active.empty()); } },
        { "volume of a sound that is off changes nothing", playing({}),
            [](Ambiance& a) { a.set_sound_volume("rain", 0.9f); }, {}, 0,
            [](const AmbianceState& s) { EXPECT_TRUE(s.active.empty()); } },
        { "volume above 1 is stored as 1 and sent", playing({ { "rain", 0.5f } }),
            [](Ambiance& a) { a.set_sound_volume("rain", 1.7f); }, { "SetVolume rain 0.500" }, 0,
            [](const AmbianceState& s) { EXPECT_EQ(s.active.at("rain"), 1.0f); } },
        { "volume while paused is stored, not sent", active({ { "rain", 0.5f } }),
            [](Ambiance& a) { a.set_sound_volume("rain", -3.0f); }, {}, 0,
            [](const AmbianceState& s) { EXPECT_EQ(s.active.at("rain"), 0.0f); } },
        { "master volume 150 stores 1 and sends every pair", playing({ { "rain", 0.5f }, { "wind", 0.25f } }),
            [](Ambiance& a) { a.set_global_volume(150.0f); }, { "SetVolumes rain=0.500 wind=0.250" }, 0,
            [](const AmbianceState& s) { EXPECT_EQ(s.global_volume, 1.0f); } },
        { "master volume -5 stores 0 and is sent while paused, also with nothing active", active({}),
            [](Ambiance& a) { a.set_global_volume(-5.0f); }, { "SetVolumes" }, 0,
            [](const AmbianceState& s) { EXPECT_EQ(s.global_volume, 0.0f); } },
        { "play starts every active sound that exists",
            active({ { "rain", 0.6f }, { "forest", 1.0f }, { "ghost", 1.0f } }),
            [](Ambiance& a) { a.toggle_playing(); }, { "Play forest forest.mp3 0.500", "Play rain rain.mp3 0.300" },
            0 },
        { "pause while audible stops all", playing({ { "rain", 0.5f } }), [](Ambiance& a) { a.toggle_playing(); },
            { "StopAll" }, 0, [](const AmbianceState& s) { EXPECT_FALSE(s.is_playing); } },
        { "muting while paused sends nothing but saves", active({ { "rain", 0.5f } }),
            [](Ambiance& a) { a.toggle_mood_mute(); }, {}, 1, [](const AmbianceState& s) { EXPECT_TRUE(s.is_muted); } },
        { "muting while audible stops all", playing({ { "rain", 0.5f } }), [](Ambiance& a) { a.toggle_mood_mute(); },
            { "StopAll" }, 1 },
        { "pausing while muted sends nothing",
            [](Rig& rig) {
                rig.environment.stored.is_muted = true;
                rig.start();
                rig.play();
            },
            [](Ambiance& a) { a.toggle_playing(); }, {}, 0 },
        { "a device switch while paused resumes nothing", active({ { "rain", 0.5f } }),
            [](Ambiance& a) { a.switch_device(std::string("output_name:00000000000000aa")); },
            { "SwitchDevice output_name:00000000000000aa" }, 0 },
        { "a device switch while audible resumes the active sounds", playing({ { "rain", 0.5f }, { "ghost", 1.0f } }),
            [](Ambiance& a) { a.switch_device(std::nullopt); }, { "SwitchDevice default rain:rain.mp3:0.250" }, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        c.arrange(rig);
        rig.start();
        rig.environment.saves = 0;
        drain_commands(rig.receiver);
        c.act(rig.ambiance);
        EXPECT_EQ(drain_commands(rig.receiver), c.sent);
        EXPECT_EQ(rig.environment.saves, c.saves);
        if (c.check)
            c.check(rig.state());
        if (c.saves > 0) {
            EXPECT_EQ(rig.environment.stored.active_sounds, rig.state().active);
        }
    }
}

TEST(MoodState, FollowsTheKeySoundMuteWhileTheSettingIsOn)
{
    struct Case {
        const char* name;
        bool mute_with_sounds;
        std::vector<std::string> on_mute;
        std::vector<std::string> on_unmute;
    };
    std::vector<Case> const cases = {
        { "setting on", true, { "StopAll" }, { "Play forest forest.mp3 0.500", "Play rain rain.mp3 0.250" } },
        { "setting off", false, {}, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.environment.stored.active_sounds = { { "rain", 0.5f }, { "forest", 1.0f }, { "ghost", 1.0f } };
        rig.ambiance.set_mute_mood_with_sounds(c.mute_with_sounds);
        rig.start();
        rig.play();

        rig.environment.muted = true;
        rig.ambiance.sync_mood_with_sound_mute();
        EXPECT_EQ(drain_commands(rig.receiver), c.on_mute);
        EXPECT_EQ(rig.state().muted_by_sound, c.mute_with_sounds);

        // Unmuting the mood while the key sounds still silence it sends nothing.
        rig.ambiance.toggle_mood_mute();
        rig.ambiance.toggle_mood_mute();
        std::vector<std::string> const around_mute = c.mute_with_sounds
            ? std::vector<std::string> {}
            : std::vector<std::string> { "StopAll", "Play forest forest.mp3 0.500", "Play rain rain.mp3 0.250" };
        EXPECT_EQ(drain_commands(rig.receiver), around_mute);

        rig.environment.muted = false;
        rig.ambiance.sync_mood_with_sound_mute();
        EXPECT_EQ(drain_commands(rig.receiver), c.on_unmute);
        EXPECT_EQ(rig.environment.saves, 2);
    }
}

TEST(MoodState, AddingAndRemovingTheUsersSounds)
{
    Rig rig;
    rig.start();
    rig.play();
    CustomMoodSound const mine { "custom-" + std::string(32, 'b'), "Mine", stored_name('b') };
    std::ofstream(rig.environment.mood_sounds_dir() / mine.file_name) << "audio";

    EXPECT_TRUE(rig.ambiance.add_custom_sound(mine));
    EXPECT_EQ(drain_commands(rig.receiver),
        (std::vector<std::string> { "Play " + mine.id + " " + mine.file_name + " 0.250" }));
    EXPECT_EQ(rig.environment.saves, 1);
    EXPECT_EQ(rig.environment.stored.custom_sounds, std::vector<CustomMoodSound> { mine });
    EXPECT_EQ(rig.environment.stored.active_sounds.at(mine.id), 0.5f);

    // The same file imported again.
    EXPECT_FALSE(rig.ambiance.add_custom_sound(mine));
    EXPECT_TRUE(drain_commands(rig.receiver).empty());
    EXPECT_EQ(rig.environment.saves, 1);
    EXPECT_EQ(rig.state().sounds.size(), 11u);

    // A built-in's identifier is never removed.
    rig.ambiance.remove_custom_sound("rain");
    EXPECT_EQ(rig.state().sounds.size(), 11u);
    EXPECT_EQ(rig.environment.saves, 1);

    rig.ambiance.remove_custom_sound(mine.id);
    EXPECT_EQ(drain_commands(rig.receiver), (std::vector<std::string> { "Stop " + mine.id }));
    EXPECT_EQ(rig.environment.saves, 2);
    EXPECT_TRUE(rig.environment.stored.custom_sounds.empty());
    EXPECT_FALSE(fs::exists(rig.environment.mood_sounds_dir() / mine.file_name));
}

TEST(MoodState, RemovingDeletesOnlyStoredPlainFiles)
{
    struct Case {
        const char* name;
        std::string file_name;
        std::function<void(const fs::path& folder, const fs::path& outside)> make;
        bool kept;
    };
    std::vector<Case> const cases = {
        { "name edited by hand", "my-rain.mp3",
            [](const fs::path& folder, const fs::path&) { std::ofstream(folder / "my-rain.mp3") << "x"; }, true },
        { "a folder under the stored name", stored_name('c'),
            [](const fs::path& folder, const fs::path&) { fs::create_directory(folder / stored_name('c')); }, true },
        { "a link under the stored name", stored_name('d'),
            [](const fs::path& folder, const fs::path& outside) {
                fs::create_symlink(outside, folder / stored_name('d'));
            },
            true },
        { "missing file", stored_name('e'), [](const fs::path&, const fs::path&) {}, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        fs::path const outside = rig.temp.path() / "precious.mp3";
        std::ofstream(outside) << "keep me";
        c.make(rig.environment.mood_sounds_dir(), outside);
        rig.environment.stored.custom_sounds = { { "custom-x", "X", c.file_name } };
        rig.start();
        rig.ambiance.remove_custom_sound("custom-x");
        EXPECT_EQ(rig.state().sounds.size(), 10u);
        EXPECT_EQ(rig.environment.saves, 1);
        fs::path const left = rig.environment.mood_sounds_dir() / c.file_name;
        EXPECT_EQ(fs::exists(fs::symlink_status(left)), c.kept);
        EXPECT_TRUE(fs::exists(outside));
    }
}

TEST(MoodState, PlaysTheUsersSoundsOnlyFromInsideTheirFolder)
{
    struct Case {
        const char* name;
        std::string file_name;
        bool link_outside;
        bool played;
    };
    std::vector<Case> const cases = {
        { "stored name", stored_name('1'), false, true },
        { "path out of the folder", "../../../etc/passwd", false, false },
        { "absolute path", "/etc/passwd", false, false },
        { "any other name", "rain.mp3", false, false },
        { "stored name that links outside", stored_name('2'), true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        fs::path const folder = rig.environment.mood_sounds_dir();
        if (c.link_outside) {
            std::ofstream(rig.temp.path() / "secret") << "x";
            fs::create_symlink(rig.temp.path() / "secret", folder / c.file_name);
        } else if (is_stored_sound_name(c.file_name)) {
            std::ofstream(folder / c.file_name) << "x";
        }
        rig.environment.stored.custom_sounds = { { "custom-x", "X", c.file_name } };
        rig.environment.stored.active_sounds = { { "custom-x", 1.0f } };
        rig.start();
        rig.ambiance.toggle_playing();
        auto const sent = drain_commands(rig.receiver);
        EXPECT_EQ(sent.size(), c.played ? 1u : 0u);
        rig.ambiance.switch_device(std::nullopt);
        EXPECT_EQ(drain_commands(rig.receiver).at(0),
            c.played ? "SwitchDevice default custom-x:" + c.file_name + ":0.500" : "SwitchDevice default");
    }
}

TEST(MoodState, WithoutASenderCommandsAreDropped)
{
    TempDir temp;
    FakeEnvironment environment(temp.path());
    environment.stored.active_sounds = { { "rain", 0.5f } };
    Ambiance ambiance(environment);
    ambiance.init_state();
    ambiance.toggle_playing();
    ambiance.toggle_sound("wind");
    EXPECT_TRUE(ambiance.snapshot()->is_playing);
    EXPECT_EQ(ambiance.snapshot()->active.size(), 2u);
}

} // namespace
