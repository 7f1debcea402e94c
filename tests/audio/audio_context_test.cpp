#include "libs/audio/audio_context.h"

#include <gtest/gtest.h>

using namespace libs::audio;
using audio_context::AudioContext;

namespace {

struct Saved {
    bool enable_sound = false;
    std::vector<std::string> saves;
};

audio_context::SettingsPort port(Saved& saved)
{
    audio_context::SettingsPort p;
    p.enable_sound = [&] { return saved.enable_sound; };
    p.save_volume = [&](float v) { saved.saves.push_back("volume " + std::to_string(v)); };
    p.save_mouse_volume = [&](float v) { saved.saves.push_back("mouse_volume " + std::to_string(v)); };
    p.save_enable_sound = [&](bool on) { saved.saves.push_back(std::string("enable_sound ") + (on ? "on" : "off")); };
    p.save_enable_keyboard_sound = [&](bool on) { saved.saves.push_back(std::string("keyboard ") + (on ? "on" : "off")); };
    p.save_enable_mouse_sound = [&](bool on) { saved.saves.push_back(std::string("mouse ") + (on ? "on" : "off")); };
    return p;
}

} // namespace

// The cache is process-wide; ctest runs each test in its own process.
TEST(AudioContext, CacheStartsWithTheFirstHandleAndFollowsTheSwitch)
{
    EXPECT_TRUE(AudioContext::is_sound_enabled()); // no handle yet
    AudioContext::cache_sound_enabled(false);      // no cache yet: nothing
    EXPECT_TRUE(AudioContext::is_sound_enabled());

    Saved saved; // enable_sound off in the settings
    auto [tx, rx] = utils::make_channel<engine::AudioCommand>();
    AudioContext first(tx, port(saved));
    EXPECT_FALSE(AudioContext::is_sound_enabled());
    saved.enable_sound = true;
    AudioContext second(tx, port(saved));
    EXPECT_FALSE(AudioContext::is_sound_enabled()); // kept from the first handle

    second.set_sound_enabled(true);
    EXPECT_TRUE(AudioContext::is_sound_enabled()); // before the engine saw it
    AudioContext::cache_sound_enabled(false);      // the engine's hotkey path
    EXPECT_FALSE(AudioContext::is_sound_enabled());
}

TEST(AudioContext, EverySetterSavesThenSends)
{
    Saved saved;
    auto [tx, rx] = utils::make_channel<engine::AudioCommand>();
    AudioContext context(tx, port(saved));
    context.set_keyboard_volume(0.5f);
    context.set_keyboard_volume(0.5f);
    context.set_mouse_volume(2.0f);
    context.set_sound_enabled(false);
    context.set_keyboard_sound_enabled(false);
    context.set_mouse_sound_enabled(true);
    context.preview_keyboard_volume(0.7f); // a moving slider: sent, not saved
    context.preview_mouse_volume(0.3f);
    EXPECT_EQ(saved.saves.size(), 6u);
    std::vector<std::size_t> kinds;
    while (auto command = rx.try_recv())
        kinds.push_back(command->index());
    EXPECT_EQ(kinds, (std::vector<std::size_t> { 0, 0, 1, 2, 3, 4, 0, 1 }));

    rx.close(); // the engine is gone: setters still save, nothing breaks
    context.set_mouse_volume(1.0f);
    EXPECT_EQ(saved.saves.back(), "mouse_volume 1.000000");
}
