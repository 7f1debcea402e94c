#include "utils/key_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace utils;

namespace {

// The names the worker gives keyboard keys, one per physical key.
const std::set<std::string> EXPECTED_WORKER_NAMES = {
    "Backspace",
    "Tab",
    "Enter",
    "NumpadEnter",
    "ShiftLeft",
    "ShiftRight",
    "ControlLeft",
    "ControlRight",
    "AltLeft",
    "AltRight",
    "Pause",
    "CapsLock",
    "Escape",
    "Space",
    "PageUp",
    "PageDown",
    "End",
    "Home",
    "ArrowLeft",
    "ArrowUp",
    "ArrowRight",
    "ArrowDown",
    "PrintScreen",
    "Insert",
    "Delete",
    "Digit0",
    "Digit1",
    "Digit2",
    "Digit3",
    "Digit4",
    "Digit5",
    "Digit6",
    "Digit7",
    "Digit8",
    "Digit9",
    "KeyA",
    "KeyB",
    "KeyC",
    "KeyD",
    "KeyE",
    "KeyF",
    "KeyG",
    "KeyH",
    "KeyI",
    "KeyJ",
    "KeyK",
    "KeyL",
    "KeyM",
    "KeyN",
    "KeyO",
    "KeyP",
    "KeyQ",
    "KeyR",
    "KeyS",
    "KeyT",
    "KeyU",
    "KeyV",
    "KeyW",
    "KeyX",
    "KeyY",
    "KeyZ",
    "MetaLeft",
    "MetaRight",
    "ContextMenu",
    "Numpad0",
    "Numpad1",
    "Numpad2",
    "Numpad3",
    "Numpad4",
    "Numpad5",
    "Numpad6",
    "Numpad7",
    "Numpad8",
    "Numpad9",
    "NumpadMultiply",
    "NumpadAdd",
    "NumpadSubtract",
    "NumpadDecimal",
    "NumpadDivide",
    "F1",
    "F2",
    "F3",
    "F4",
    "F5",
    "F6",
    "F7",
    "F8",
    "F9",
    "F10",
    "F11",
    "F12",
    "NumLock",
    "ScrollLock",
    "Semicolon",
    "Equal",
    "Comma",
    "Minus",
    "Period",
    "Slash",
    "Backquote",
    "BracketLeft",
    "Backslash",
    "BracketRight",
    "Quote",
    "IntlBackslash",
};

std::set<std::string> names_on(Path path)
{
    std::set<std::string> names;
    for (unsigned code = 0; code < 1024; ++code) {
        if (auto name = key_name(code, path))
            names.insert(std::string(*name));
    }
    return names;
}

} // namespace

TEST(KeyNames, WorkerNamesAreExactlyTheKnownSetOnePerKey)
{
    EXPECT_EQ(names_on(WORKER), EXPECTED_WORKER_NAMES);
    std::set<std::string> all(KEYBOARD_NAMES.begin(), KEYBOARD_NAMES.end());
    EXPECT_EQ(all, EXPECTED_WORKER_NAMES);
    EXPECT_EQ(KEYBOARD_NAMES.size(), EXPECTED_WORKER_NAMES.size());
    // Each name belongs to one physical key on the worker path.
    std::set<unsigned> codes;
    for (unsigned code = 0; code < 1024; ++code) {
        if (key_name(code, WORKER))
            codes.insert(code);
    }
    EXPECT_EQ(codes.size(), EXPECTED_WORKER_NAMES.size());
}

TEST(KeyNames, PositionalCodes)
{
    struct Case {
        unsigned code;
        Path path;
        const char* name;
    };
    const Case cases[] = {
        { 30, WORKER, "KeyA" },
        { 2, WORKER, "Digit1" },
        { 11, WORKER, "Digit0" },
        { 42, WORKER, "ShiftLeft" },
        { 54, WORKER, "ShiftRight" },
        { 97, WORKER, "ControlRight" },
        { 100, WORKER, "AltRight" },
        { 96, WORKER, "NumpadEnter" },
        { 96, HOOK, "Enter" },
        { 96, POLLER, "Enter" },
        { 72, WORKER, "Numpad8" },
        { 103, WORKER, "ArrowUp" },
        { 86, WORKER, "IntlBackslash" },
        { 127, WORKER, "ContextMenu" },
        { 99, WORKER, "PrintScreen" },
        { 119, WORKER, "Pause" },
        { 126, HOOK, "MetaRight" },
        { 126, POLLER, "MetaRight" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto name = key_name(c.code, c.path);
        ASSERT_TRUE(name.has_value());
        EXPECT_EQ(*name, c.name);
    }
}

TEST(KeyNames, FallbackPathsNameFewerKeys)
{
    // The hook path has no menu key; the poller also lacks the lock keys,
    // keypad operators, Print Screen, Pause and the key left of Z.
    EXPECT_FALSE(key_name(127, HOOK));
    for (unsigned code : { 58u, 99u, 70u, 119u, 69u, 55u, 78u, 74u, 83u, 98u, 86u, 127u }) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(key_name(code, POLLER));
    }
    EXPECT_EQ(names_on(HOOK).size(), EXPECTED_WORKER_NAMES.size() - 2); // no NumpadEnter, ContextMenu
}

TEST(KeyNames, UnknownCodesAndX11Offset)
{
    EXPECT_FALSE(key_name(0));
    EXPECT_FALSE(key_name(84));
    EXPECT_FALSE(key_name(113)); // KEY_MUTE
    EXPECT_FALSE(key_name_for_x11_keycode(7));
    EXPECT_EQ(key_name_for_x11_keycode(38), "KeyA"); // X11 keycode of A
    EXPECT_EQ(key_name_for_x11_keycode(36), "Enter");
    EXPECT_EQ(evdev_code("KeyM"), 50);
    EXPECT_FALSE(evdev_code("MouseLeft"));
}

TEST(KeyNames, MouseNames)
{
    EXPECT_TRUE(is_mouse_name("MouseLeft"));
    EXPECT_TRUE(is_mouse_name("Mouse8"));
    EXPECT_TRUE(is_mouse_name("MouseWheelDown"));
    EXPECT_FALSE(is_mouse_name("Mouse9"));
    EXPECT_FALSE(is_key_name("MouseLeft"));
    EXPECT_TRUE(is_key_name("Quote"));
}
