#pragma once
// How the program is ended from outside: Ctrl+C (SIGINT), a logout or
// `systemctl --user stop` (SIGTERM) and a closed terminal (SIGHUP) all end
// it the same way, with exit code 0. Nothing is saved at the end (every
// store was written when it changed); a file replacement under way is
// finished first, so no temporary file is left behind.

#include <array>
#include <csignal>
#include <utility>

namespace platform {

// The signals that end the program. The windowed main loop watches the
// same set.
inline constexpr std::array<int, 3> ENDING_SIGNALS { SIGINT, SIGTERM, SIGHUP };

// From now on each ending signal ends the process with exit code 0, at once
// or as soon as the last EndingHeld goes. Call before any thread starts.
void exit_on_ending_signals();

// Ends the process with exit code 0 now, or, while a holder lives, as soon
// as the last one goes (the windowed mode's end after its main loop).
[[noreturn]] void end_process();

// While one lives, an ending signal waits; the last one to go ends the
// process. Hold it around work that must not stop halfway (writing a
// temporary file and renaming it over the old one). Holders may nest.
class EndingHeld {
public:
    EndingHeld();
    ~EndingHeld();
    // The hold moves with its owner; the moved-from one lets go of nothing.
    EndingHeld(EndingHeld&& other) noexcept : m_held(std::exchange(other.m_held, false)) {}
    EndingHeld& operator=(EndingHeld&& other) noexcept;
    EndingHeld(const EndingHeld&) = delete;
    EndingHeld& operator=(const EndingHeld&) = delete;

private:
    void release();

    bool m_held = true;
};

} // namespace platform
