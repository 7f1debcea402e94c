#pragma once
// Desktop-wide key and mouse-button events for the fallback input path, when
// the input worker cannot be kept alive. listen() blocks its thread for the
// rest of the process and calls the callback there, one event at a time. The
// layer reports keys and buttons; naming and filtering are the caller's.
//
// On X11 this is the RECORD extension, which also sees input injected by
// other programs. The server's auto-repeat (a release and a new press while
// the key stays down) reaches the callback as a repeated press only.

#include "utils/key_names.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A key by its evdev code; named on the hook path of the key-name table.
struct KeyId {
    std::uint16_t evdev_code = 0;

    std::optional<std::string_view> name() const { return utils::key_name(evdev_code, utils::HOOK); }
};

struct MouseButton {
    enum class Kind : std::uint8_t { Left, Right, Middle, Extra };
    Kind kind = Kind::Left;
    std::uint8_t number = 0; // extra buttons: 4 and 5 for the side buttons, up to 8
};

struct InputEvent {
    enum class Type : std::uint8_t { KeyDown, KeyUp, ButtonDown, ButtonUp, Move, Wheel };
    Type type = Type::KeyDown;
    // When the input happened, on the steady clock; empty: when the callback
    // runs. Events can reach the callback in bursts, later than they happened.
    std::chrono::steady_clock::time_point time {};
    KeyId key;
    MouseButton button;
    double x = 0, y = 0;
    std::int64_t wheel_x = 0, wheel_y = 0;
};

struct ListenFailure {
    enum class Kind : std::uint8_t { KeyHookError, MouseHookError };
    Kind kind = Kind::KeyHookError;
    std::uint32_t code = 0;

    // "KeyHookError(2)"
    std::string text() const;
};

using Callback = std::function<void(InputEvent)>;

// Installs the hooks and serves them on this thread; returns only on a
// failure to install, or after stop(). `on_ready` runs once the hooks are in.
std::optional<ListenFailure> listen(Callback callback, const std::function<void()>& on_ready = {});

// Ends a running listen() and returns once it has closed its connections
// (tests; the application never stops it).
void stop();

// The RECORD failure codes of ListenFailure.
inline constexpr std::uint32_t NO_DISPLAY = 1;
inline constexpr std::uint32_t NO_RECORD_EXTENSION = 2;
inline constexpr std::uint32_t CONTEXT_FAILED = 3;
inline constexpr std::uint32_t ENABLE_FAILED = 4;

} // namespace platform
