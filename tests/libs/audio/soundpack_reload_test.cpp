#include "libs/audio/soundpack_reload.h"

#include <gtest/gtest.h>

using namespace libs::audio;

// Each configured pack becomes one load command, its failure not recorded.
TEST(PackReload, EachConfiguredPackBecomesOneLoadCommand)
{
    auto [sender, receiver] = utils::make_channel<libs::audio::engine::AudioCommand>();
    auto next_load = [&receiver = receiver]() -> std::string {
        auto command = receiver.try_recv();
        if (!command)
            return "nothing";
        if (auto* keyboard = std::get_if<libs::audio::engine::LoadKeyboardSoundpack>(&*command))
            return "k:" + keyboard->id + (keyboard->record_error ? "!" : "");
        if (auto* mouse = std::get_if<libs::audio::engine::LoadMouseSoundpack>(&*command))
            return "m:" + mouse->id + (mouse->record_error ? "!" : "");
        return "other";
    };
    reload_soundpacks("", "mouse/ping", sender);
    EXPECT_EQ(next_load(), "m:mouse/ping");
    EXPECT_EQ(next_load(), "nothing");
    reload_soundpacks("keyboard/eg-oreo", "mouse/ping", sender);
    EXPECT_EQ(next_load(), "k:keyboard/eg-oreo");
    EXPECT_EQ(next_load(), "m:mouse/ping");
    reload_soundpacks("", "", sender);
    EXPECT_EQ(next_load(), "nothing");
}
