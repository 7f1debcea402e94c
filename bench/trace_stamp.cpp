// Cost of a keystroke-trace stamp on the sender's side (the key path) and of
// a log line into the ring: nanoseconds per call, trace off and on.

#include "state/trace.h"
#include "utils/log_buffer.h"

#include <fmt/format.h>

#include <chrono>

namespace {

template<typename F>
double nanoseconds_per_call(int calls, F&& call)
{
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        call(i);
    auto elapsed = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::nano>(elapsed).count() / calls;
}

} // namespace

int main()
{
    using state::TraceStage;
    constexpr int CALLS = 1'000'000;
    double off = nanoseconds_per_call(CALLS, [](int) { state::send_stamp(TraceStage::Worker, "KeyA", 0.0); });
    fmt::print("send_stamp, trace off: {:.1f} ns/call\n", off);

    // On through the verbose switch: no detail file, nothing printed.
    state::set_verbose_logging(true);
    constexpr int BURST = 4000; // below the ring's capacity, so nothing is dropped
    double on = nanoseconds_per_call(BURST,
        [](int i) { state::send_stamp(i % 2 ? TraceStage::UiWrite : TraceStage::Worker, "KeyA", 0.0); });
    fmt::print("send_stamp, trace on:  {:.1f} ns/call ({} stamps)\n", on, BURST);
    state::set_verbose_logging(false);

    double push = nanoseconds_per_call(100'000, [](int i) { utils::push_log("🎵 a log line of ordinary length"); });
    fmt::print("push_log:              {:.1f} ns/line\n", push);
    return 0;
}
