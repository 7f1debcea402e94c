#pragma once
// One process-wide "shared state changed" signal. The stores, the log ring,
// the notice queue and the channels to the window call notify() after each
// change; the windowed mode installs a listener that schedules one pass of
// its state pump on the interface thread, so nothing there polls. Without a
// listener (console mode, the input worker) notify() is one atomic load.
//
// Any thread. The listener must be cheap and must not take the locks of the
// callers (it runs while a caller may hold its own lock).

namespace utils {

using Listener = void (*)();

// Installs (or with nullptr removes) the listener.
void set_listener(Listener listener);
void notify();

} // namespace utils
