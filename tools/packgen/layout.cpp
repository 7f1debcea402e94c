#include "layout.h"

namespace tools::packgen {

namespace {

struct Placed {
    std::string_view name;
    double left; // left edge in key units
    double row;
    double width;
    double height = 1.0;
};

// A full-size board with the ISO key beside the left Shift; the rows of
// letters follow their keys' usual stagger.
constexpr Placed PLACES[] = {
    // function row
    { "Escape", 0, 0, 1 },
    { "F1", 2, 0, 1 },
    { "F2", 3, 0, 1 },
    { "F3", 4, 0, 1 },
    { "F4", 5, 0, 1 },
    { "F5", 6.5, 0, 1 },
    { "F6", 7.5, 0, 1 },
    { "F7", 8.5, 0, 1 },
    { "F8", 9.5, 0, 1 },
    { "F9", 11, 0, 1 },
    { "F10", 12, 0, 1 },
    { "F11", 13, 0, 1 },
    { "F12", 14, 0, 1 },
    { "PrintScreen", 15.25, 0, 1 },
    { "ScrollLock", 16.25, 0, 1 },
    { "Pause", 17.25, 0, 1 },
    // number row
    { "Backquote", 0, 1, 1 },
    { "Digit1", 1, 1, 1 },
    { "Digit2", 2, 1, 1 },
    { "Digit3", 3, 1, 1 },
    { "Digit4", 4, 1, 1 },
    { "Digit5", 5, 1, 1 },
    { "Digit6", 6, 1, 1 },
    { "Digit7", 7, 1, 1 },
    { "Digit8", 8, 1, 1 },
    { "Digit9", 9, 1, 1 },
    { "Digit0", 10, 1, 1 },
    { "Minus", 11, 1, 1 },
    { "Equal", 12, 1, 1 },
    { "Backspace", 13, 1, 2 },
    { "Insert", 15.25, 1, 1 },
    { "Home", 16.25, 1, 1 },
    { "PageUp", 17.25, 1, 1 },
    { "NumLock", 18.5, 1, 1 },
    { "NumpadDivide", 19.5, 1, 1 },
    { "NumpadMultiply", 20.5, 1, 1 },
    { "NumpadSubtract", 21.5, 1, 1 },
    // top letter row
    { "Tab", 0, 2, 1.5 },
    { "KeyQ", 1.5, 2, 1 },
    { "KeyW", 2.5, 2, 1 },
    { "KeyE", 3.5, 2, 1 },
    { "KeyR", 4.5, 2, 1 },
    { "KeyT", 5.5, 2, 1 },
    { "KeyY", 6.5, 2, 1 },
    { "KeyU", 7.5, 2, 1 },
    { "KeyI", 8.5, 2, 1 },
    { "KeyO", 9.5, 2, 1 },
    { "KeyP", 10.5, 2, 1 },
    { "BracketLeft", 11.5, 2, 1 },
    { "BracketRight", 12.5, 2, 1 },
    { "Backslash", 13.5, 2, 1.5 },
    { "Delete", 15.25, 2, 1 },
    { "End", 16.25, 2, 1 },
    { "PageDown", 17.25, 2, 1 },
    { "Numpad7", 18.5, 2, 1 },
    { "Numpad8", 19.5, 2, 1 },
    { "Numpad9", 20.5, 2, 1 },
    { "NumpadAdd", 21.5, 2, 1, 2 },
    // home row
    { "CapsLock", 0, 3, 1.75 },
    { "KeyA", 1.75, 3, 1 },
    { "KeyS", 2.75, 3, 1 },
    { "KeyD", 3.75, 3, 1 },
    { "KeyF", 4.75, 3, 1 },
    { "KeyG", 5.75, 3, 1 },
    { "KeyH", 6.75, 3, 1 },
    { "KeyJ", 7.75, 3, 1 },
    { "KeyK", 8.75, 3, 1 },
    { "KeyL", 9.75, 3, 1 },
    { "Semicolon", 10.75, 3, 1 },
    { "Quote", 11.75, 3, 1 },
    { "Enter", 12.75, 3, 2.25 },
    { "Numpad4", 18.5, 3, 1 },
    { "Numpad5", 19.5, 3, 1 },
    { "Numpad6", 20.5, 3, 1 },
    // bottom letter row
    { "ShiftLeft", 0, 4, 2.25 },
    { "IntlBackslash", 1.25, 4, 1 },
    { "KeyZ", 2.25, 4, 1 },
    { "KeyX", 3.25, 4, 1 },
    { "KeyC", 4.25, 4, 1 },
    { "KeyV", 5.25, 4, 1 },
    { "KeyB", 6.25, 4, 1 },
    { "KeyN", 7.25, 4, 1 },
    { "KeyM", 8.25, 4, 1 },
    { "Comma", 9.25, 4, 1 },
    { "Period", 10.25, 4, 1 },
    { "Slash", 11.25, 4, 1 },
    { "ShiftRight", 12.25, 4, 2.75 },
    { "ArrowUp", 16.25, 4, 1 },
    { "Numpad1", 18.5, 4, 1 },
    { "Numpad2", 19.5, 4, 1 },
    { "Numpad3", 20.5, 4, 1 },
    { "NumpadEnter", 21.5, 4, 1, 2 },
    // space row
    { "ControlLeft", 0, 5, 1.25 },
    { "MetaLeft", 1.25, 5, 1.25 },
    { "AltLeft", 2.5, 5, 1.25 },
    { "Space", 3.75, 5, 6.25 },
    { "AltRight", 10, 5, 1.25 },
    { "MetaRight", 11.25, 5, 1.25 },
    { "ContextMenu", 12.5, 5, 1.25 },
    { "ControlRight", 13.75, 5, 1.25 },
    { "ArrowLeft", 15.25, 5, 1 },
    { "ArrowDown", 16.25, 5, 1 },
    { "ArrowRight", 17.25, 5, 1 },
    { "Numpad0", 18.5, 5, 2 },
    { "NumpadDecimal", 20.5, 5, 1 },
};

} // namespace

KeyPlace key_place(std::string_view name)
{
    for (const Placed& p : PLACES) {
        if (p.name == name)
            return { p.left + p.width / 2, p.row + (p.height - 1) / 2, p.width, p.height };
    }
    // Extra keys (function keys past F12, language keys) sit on the top row.
    unsigned h = 0;
    for (unsigned char c : name)
        h = h * 31 + c;
    return { 1.0 + static_cast<double>(h % 170) / 10.0, 0, 1, 1 };
}

} // namespace tools::packgen
