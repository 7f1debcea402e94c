#pragma once
// The one table of key names: Linux evdev key codes (an X11 keycode is the
// evdev code plus 8) to the key-code names of web keyboard events. Names are
// positional: they name the physical key, whatever the layout or Num Lock.
//
// Each row says on which input paths the key has that name. The worker path
// names every key of the table; the fallback paths (global hooks and the
// focused-window poller) name fewer keys, and both call the keypad Enter
// "Enter". Code looks names up by path, never by its own table.
//
// Header-only and constexpr so plain tools (the built-in pack generator) can
// use it without linking anything.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace utils {

enum Path : std::uint8_t {
    WORKER = 1 << 0, // the input worker (XInput2 or evdev)
    HOOK = 1 << 1,   // the global hook layer of the fallback
    POLLER = 1 << 2, // the focused-window key poller of the fallback
};

struct KeyRow {
    std::uint16_t evdev_code;
    std::string_view name;
    std::uint8_t paths;
};

inline constexpr std::uint8_t ALL = WORKER | HOOK | POLLER;
inline constexpr std::uint8_t NOT_POLLER = WORKER | HOOK;

// evdev codes from <linux/input-event-codes.h>, written as numbers so this
// header stays free of system includes.
inline constexpr KeyRow KEY_ROWS[] = {
    { 1, "Escape", ALL }, { 2, "Digit1", ALL }, { 3, "Digit2", ALL }, { 4, "Digit3", ALL }, { 5, "Digit4", ALL },
    { 6, "Digit5", ALL }, { 7, "Digit6", ALL }, { 8, "Digit7", ALL }, { 9, "Digit8", ALL }, { 10, "Digit9", ALL },
    { 11, "Digit0", ALL }, { 12, "Minus", ALL }, { 13, "Equal", ALL }, { 14, "Backspace", ALL }, { 15, "Tab", ALL },
    { 16, "KeyQ", ALL }, { 17, "KeyW", ALL }, { 18, "KeyE", ALL }, { 19, "KeyR", ALL }, { 20, "KeyT", ALL },
    { 21, "KeyY", ALL }, { 22, "KeyU", ALL }, { 23, "KeyI", ALL }, { 24, "KeyO", ALL }, { 25, "KeyP", ALL },
    { 26, "BracketLeft", ALL }, { 27, "BracketRight", ALL }, { 28, "Enter", ALL }, { 29, "ControlLeft", ALL },
    { 30, "KeyA", ALL }, { 31, "KeyS", ALL }, { 32, "KeyD", ALL }, { 33, "KeyF", ALL }, { 34, "KeyG", ALL },
    { 35, "KeyH", ALL }, { 36, "KeyJ", ALL }, { 37, "KeyK", ALL }, { 38, "KeyL", ALL }, { 39, "Semicolon", ALL },
    { 40, "Quote", ALL }, { 41, "Backquote", ALL }, { 42, "ShiftLeft", ALL }, { 43, "Backslash", ALL },
    { 44, "KeyZ", ALL }, { 45, "KeyX", ALL }, { 46, "KeyC", ALL }, { 47, "KeyV", ALL }, { 48, "KeyB", ALL },
    { 49, "KeyN", ALL }, { 50, "KeyM", ALL }, { 51, "Comma", ALL }, { 52, "Period", ALL }, { 53, "Slash", ALL },
    { 54, "ShiftRight", ALL }, { 55, "NumpadMultiply", NOT_POLLER }, { 56, "AltLeft", ALL }, { 57, "Space", ALL },
    { 58, "CapsLock", NOT_POLLER }, { 59, "F1", ALL }, { 60, "F2", ALL }, { 61, "F3", ALL }, { 62, "F4", ALL },
    { 63, "F5", ALL }, { 64, "F6", ALL }, { 65, "F7", ALL }, { 66, "F8", ALL }, { 67, "F9", ALL }, { 68, "F10", ALL },
    { 69, "NumLock", NOT_POLLER }, { 70, "ScrollLock", NOT_POLLER }, { 71, "Numpad7", ALL }, { 72, "Numpad8", ALL },
    { 73, "Numpad9", ALL }, { 74, "NumpadSubtract", NOT_POLLER }, { 75, "Numpad4", ALL }, { 76, "Numpad5", ALL },
    { 77, "Numpad6", ALL }, { 78, "NumpadAdd", NOT_POLLER }, { 79, "Numpad1", ALL }, { 80, "Numpad2", ALL },
    { 81, "Numpad3", ALL }, { 82, "Numpad0", ALL }, { 83, "NumpadDecimal", NOT_POLLER },
    { 86, "IntlBackslash", NOT_POLLER },                                   // KEY_102ND
    { 87, "F11", ALL }, { 88, "F12", ALL }, { 96, "NumpadEnter", WORKER }, // KEY_KPENTER
    { 96, "Enter", HOOK | POLLER },                                        // the fallback paths do not tell it apart
    { 97, "ControlRight", ALL }, { 98, "NumpadDivide", NOT_POLLER }, { 99, "PrintScreen", NOT_POLLER }, // KEY_SYSRQ
    { 100, "AltRight", ALL }, { 102, "Home", ALL }, { 103, "ArrowUp", ALL }, { 104, "PageUp", ALL },
    { 105, "ArrowLeft", ALL }, { 106, "ArrowRight", ALL }, { 107, "End", ALL }, { 108, "ArrowDown", ALL },
    { 109, "PageDown", ALL }, { 110, "Insert", ALL }, { 111, "Delete", ALL }, { 119, "Pause", NOT_POLLER },
    { 125, "MetaLeft", ALL }, { 126, "MetaRight", ALL }, { 127, "ContextMenu", WORKER }, // KEY_COMPOSE, the menu key
};

// The mouse names. The worker produces the first five buttons and the two
// wheel names; the hook path also names extra buttons up to "Mouse8".
inline constexpr std::string_view MOUSE_NAMES[] = {
    "MouseLeft",
    "MouseRight",
    "MouseMiddle",
    "Mouse4",
    "Mouse5",
    "Mouse6",
    "Mouse7",
    "Mouse8",
    "MouseWheelUp",
    "MouseWheelDown",
};

// X11 keycodes are evdev codes plus 8.
inline constexpr unsigned X11_KEYCODE_OFFSET = 8;

// The name of an evdev key code on one path, or nothing.
constexpr std::optional<std::string_view> key_name(unsigned evdev_code, Path path = WORKER)
{
    for (const KeyRow& row : KEY_ROWS) {
        if (row.evdev_code == evdev_code && (row.paths & path))
            return row.name;
    }
    return std::nullopt;
}

constexpr std::optional<std::string_view> key_name_for_x11_keycode(unsigned keycode, Path path = WORKER)
{
    if (keycode < X11_KEYCODE_OFFSET)
        return std::nullopt;
    return key_name(keycode - X11_KEYCODE_OFFSET, path);
}

// The evdev code of a key name (on any path), or nothing.
constexpr std::optional<std::uint16_t> evdev_code(std::string_view name)
{
    for (const KeyRow& row : KEY_ROWS) {
        if (row.name == name)
            return row.evdev_code;
    }
    return std::nullopt;
}

// Every distinct keyboard name, in table order: what a pack may define.
constexpr auto keyboard_names()
{
    constexpr std::size_t count = [] {
        std::size_t n = 0;
        for (std::size_t i = 0; i < std::size(KEY_ROWS); ++i) {
            bool seen = false;
            for (std::size_t j = 0; j < i; ++j)
                seen = seen || KEY_ROWS[j].name == KEY_ROWS[i].name;
            n += seen ? 0 : 1;
        }
        return n;
    }();
    std::array<std::string_view, count> names {};
    std::size_t n = 0;
    for (std::size_t i = 0; i < std::size(KEY_ROWS); ++i) {
        bool seen = false;
        for (std::size_t j = 0; j < i; ++j)
            seen = seen || KEY_ROWS[j].name == KEY_ROWS[i].name;
        if (!seen)
            names[n++] = KEY_ROWS[i].name;
    }
    return names;
}

inline constexpr auto KEYBOARD_NAMES = keyboard_names();

constexpr bool is_key_name(std::string_view name)
{
    for (std::string_view known : KEYBOARD_NAMES) {
        if (known == name)
            return true;
    }
    return false;
}

constexpr bool is_mouse_name(std::string_view name)
{
    for (std::string_view known : MOUSE_NAMES) {
        if (known == name)
            return true;
    }
    return false;
}

} // namespace utils
