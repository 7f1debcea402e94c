#include "platform/ending.h"

#include <unistd.h>

#include <atomic>

namespace platform {

namespace {

// One word, so the handler and the holders agree on who ends the process:
// the number of holders, and two flags.
constexpr unsigned EXITING = 1u << 31;   // the handler is ending the process now
constexpr unsigned REQUESTED = 1u << 30; // an ending signal waits for the holders
constexpr unsigned HOLDERS = REQUESTED - 1;

std::atomic<unsigned> g_state { 0 };
static_assert(std::atomic<unsigned>::is_always_lock_free);

[[noreturn]] void end_now()
{
    // Every log line was flushed when it was written.
    ::_exit(0);
}

void on_ending_signal(int)
{
    unsigned state = g_state.load();
    for (;;) {
        if (state & EXITING)
            return;
        unsigned next = (state & HOLDERS) == 0 ? (state | EXITING) : (state | REQUESTED);
        if (g_state.compare_exchange_weak(state, next))
            break;
    }
    if ((state & HOLDERS) == 0)
        end_now();
}

} // namespace

void exit_on_ending_signals()
{
    struct sigaction action {};
    action.sa_handler = on_ending_signal;
    // Reads and writes interrupted by a waiting signal carry on.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : ENDING_SIGNALS)
        sigaction(signal, &action, nullptr);
}

void end_process()
{
    on_ending_signal(0);
    // A holder is still writing; the last one to let go ends the process.
    for (;;)
        ::pause();
}

EndingHeld::EndingHeld()
{
    unsigned state = g_state.load();
    for (;;) {
        // The process is ending on another thread: start nothing.
        while (state & EXITING) {
            ::pause();
            state = g_state.load();
        }
        if (g_state.compare_exchange_weak(state, state + 1))
            return;
    }
}

EndingHeld::~EndingHeld()
{
    release();
}

EndingHeld& EndingHeld::operator=(EndingHeld&& other) noexcept
{
    if (this != &other) {
        release();
        m_held = std::exchange(other.m_held, false);
    }
    return *this;
}

void EndingHeld::release()
{
    if (!std::exchange(m_held, false))
        return;
    unsigned state = g_state.fetch_sub(1) - 1;
    if ((state & HOLDERS) == 0 && (state & REQUESTED))
        end_now();
}

} // namespace platform
