#include "utils/change_signal.h"

#include <atomic>

namespace utils {

namespace {
std::atomic<Listener> g_listener { nullptr };
}

void set_listener(Listener listener)
{
    g_listener.store(listener, std::memory_order_release);
}

void notify()
{
    if (auto listener = g_listener.load(std::memory_order_acquire))
        listener();
}

} // namespace utils
