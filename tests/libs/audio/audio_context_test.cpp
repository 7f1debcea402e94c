#include "libs/audio/audio_context.h"

#include <gtest/gtest.h>

using namespace libs::audio;
using libs::audio::AudioContext;

namespace {

struct Saved {
    bool enable_sound = false;
    std::vector<std::string> saves;
};

libs::audio::SettingsPort port(Saved& saved)
{
    libs::audio::SettingsPort p;
    auto save = [&saved](std::string line) {
        saved.saves.push_back(std::move(line));
        return true;
    };
    p.flip_enable_sound = [&, save] {
        saved.enable_sound = !saved.enable_sound;
        save(std::string("enable_sound flipped ") + (saved.enable_sound ? "on" : "off"));
        return saved.enable_sound;
    };
    p.save_volume = [save](float v) { return save("volume " + std::to_string(v)); };
    p.save_mouse_volume = [save](float v) { return save("mouse_volume " + std::to_string(v)); };
    p.save_enable_sound = [&, save](bool on) {
        saved.enable_sound = on;
        return save(std::string("enable_sound ") + (on ? "on" : "off"));
    };
    p.save_enable_keyboard_sound = [save](bool on) { return save(std::string("keyboard ") + (on ? "on" : "off")); };
    p.save_enable_mouse_sound = [save](bool on) { return save(std::string("mouse ") + (on ? "on" : "off")); };
    return p;
}

std::vector<bool> sent_switches(utils::Receiver<engine::AudioCommand>& rx)
{
    std::vector<bool> out;
    while (auto command = rx.try_recv()) {
        if (auto* on = std::get_if<engine::SetSoundEnabled>(&*command))
            out.push_back(on->enabled);
    }
    return out;
}

} // namespace

// A toggle turns over what the settings hold, whoever changed them last
// (another handle, the engine's Ctrl+Alt+M).
TEST(AudioContext, TheSoundSwitchFollowsTheSettingsWhoeverFlippedThem)
{
    Saved saved; // enable_sound off in the settings
    auto [tx, rx] = utils::make_channel<engine::AudioCommand>();
    AudioContext tray(tx, port(saved));
    AudioContext page(tx, port(saved));
    EXPECT_TRUE(tray.toggle_sound_enabled());
    page.set_sound_enabled(false);
    EXPECT_TRUE(tray.toggle_sound_enabled());
    saved.enable_sound = false; // the engine's hotkey flipped the setting
    EXPECT_TRUE(tray.toggle_sound_enabled());
    EXPECT_FALSE(page.toggle_sound_enabled());
    EXPECT_EQ(sent_switches(rx), (std::vector<bool> { true, false, true, true, false }));
    EXPECT_EQ(saved.saves,
        (std::vector<std::string> { "enable_sound flipped on", "enable_sound off", "enable_sound flipped on",
            "enable_sound flipped on", "enable_sound flipped off" }));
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
