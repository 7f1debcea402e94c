#include "state/trace.h"

#include "utils/log_buffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using namespace state;

namespace {

TraceStamp stamp(TraceStage stage, std::string_view label, double at, double value = 0.0)
{
    TraceStamp s;
    s.stage = stage;
    s.label = TraceLabel::from(label);
    s.at_ms = at;
    s.value_ms = value;
    return s;
}

} // namespace

TEST(Trace, LabelsKeepTwentyFourBytesOnACharacterBoundary)
{
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        { "KeyA", "KeyA" },
        { std::string(30, 'x'), std::string(24, 'x') },
        { std::string(23, 'x') + "é", std::string(23, 'x') },
        { std::string(22, 'x') + "é", std::string(22, 'x') + "é" },
        { std::string(21, 'x') + "€€", std::string(21, 'x') + "€" },
        { std::string(22, 'x') + "€", std::string(22, 'x') },
        { "", "" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TraceLabel::from(c.text).text(), c.expected);
    }
    EXPECT_EQ(TraceLabel::from("\xff").text(), "?");
}

TEST(Trace, SummaryOfAFullChain)
{
    TraceCollector collector;
    EXPECT_FALSE(collector.handle(stamp(TraceStage::Worker, "KeyA", 100.0)));
    EXPECT_FALSE(collector.handle(stamp(TraceStage::EngineRecv, "KeyA", 101.0)));
    EXPECT_FALSE(collector.handle(stamp(TraceStage::Sound, "KeyA", 103.0, 1.5)));
    EXPECT_FALSE(collector.handle(stamp(TraceStage::UiEvent, "KeyA", 103.5)));
    auto line = collector.handle(stamp(TraceStage::UiWrite, "KeyA", 110.0));
    ASSERT_TRUE(line);
    EXPECT_EQ(*line,
        "🔬 TRACE key=KeyA         total=    10.0ms  worker->engine=1.0ms  handle_key=2.0ms"
        "  ->ui_event=0.5ms  ->ui_write=6.5ms");
    EXPECT_TRUE(collector.pending().empty());
}

TEST(Trace, HopsAndSlowMarks)
{
    struct Case {
        const char* name;
        std::vector<TraceStamp> stamps;
        std::string expected;
    } cases[] = {
        { "missing middle stamps",
            { stamp(TraceStage::Worker, "KeyB", 10.0), stamp(TraceStage::UiWrite, "KeyB", 14.0) },
            "🔬 TRACE key=KeyB         total=     4.0ms  worker->engine=0.0ms  handle_key=0.0ms  ->ui_event=0.0ms  ->ui_write=4.0ms" },
        { "handle time larger than the gap",
            { stamp(TraceStage::Worker, "K", 0.0), stamp(TraceStage::EngineRecv, "K", 10.0),
                stamp(TraceStage::Sound, "K", 12.0, 5.0), stamp(TraceStage::UiWrite, "K", 12.0) },
            "🔬 TRACE key=K            total=    12.0ms  worker->engine=10.0ms  handle_key=5.0ms  ->ui_event=0.0ms  ->ui_write=0.0ms" },
        { "exactly fifty is slow",
            { stamp(TraceStage::Worker, "K", 0.0), stamp(TraceStage::EngineRecv, "K", 50.0),
                stamp(TraceStage::UiWrite, "K", 50.0) },
            "🔬 TRACE key=K            total=    50.0ms  worker->engine=50.0ms  handle_key=0.0ms  ->ui_event=0.0ms  ->ui_write=0.0ms"
            "   <== SLOW: worker->engine took 50ms" },
        { "just under fifty is not",
            { stamp(TraceStage::Worker, "K", 0.0), stamp(TraceStage::EngineRecv, "K", 49.96),
                stamp(TraceStage::UiWrite, "K", 49.96) },
            "🔬 TRACE key=K            total=    50.0ms  worker->engine=50.0ms  handle_key=0.0ms  ->ui_event=0.0ms  ->ui_write=0.0ms" },
        { "only the first slow hop is named",
            { stamp(TraceStage::Worker, "K", 0.0), stamp(TraceStage::EngineRecv, "K", 1.0),
                stamp(TraceStage::Sound, "K", 61.0), stamp(TraceStage::UiEvent, "K", 131.0),
                stamp(TraceStage::UiWrite, "K", 131.0) },
            "🔬 TRACE key=K            total=   131.0ms  worker->engine=1.0ms  handle_key=60.0ms  ->ui_event=70.0ms  ->ui_write=0.0ms"
            "   <== SLOW: handle_key took 60ms" },
        { "a handle time that is not a number is passed over",
            { stamp(TraceStage::Worker, "K", 0.0), stamp(TraceStage::EngineRecv, "K", 1.0),
                stamp(TraceStage::Sound, "K", 3.0, std::nan("")), stamp(TraceStage::UiWrite, "K", 3.0) },
            "🔬 TRACE key=K            total=     3.0ms  worker->engine=1.0ms  handle_key=2.0ms  ->ui_event=0.0ms  ->ui_write=0.0ms" },
        { "a second worker stamp replaces the first",
            { stamp(TraceStage::Worker, "K", 0.0), stamp(TraceStage::Worker, "K", 5.0),
                stamp(TraceStage::UiWrite, "K", 6.0) },
            "🔬 TRACE key=K            total=     1.0ms  worker->engine=0.0ms  handle_key=0.0ms  ->ui_event=0.0ms  ->ui_write=1.0ms" },
        { "pack load", { stamp(TraceStage::PackLoad, "keyboard/eg-oreo", 1.0, 123.4) },
            "🔬 TRACE pack_load keyboard/eg-oreo took 123ms" },
        { "device switch", { stamp(TraceStage::DeviceSwitch, "System Default", 1.0, 7.0) },
            "🔬 TRACE device_switch System Default took 7ms" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TraceCollector collector;
        std::optional<std::string> line;
        for (auto& s : c.stamps) {
            EXPECT_FALSE(line) << "a line before the last stamp";
            line = collector.handle(s);
        }
        ASSERT_TRUE(line);
        EXPECT_EQ(*line, c.expected);
    }
}

TEST(Trace, StampsWithoutAnEntryAndPruning)
{
    TraceCollector collector;
    EXPECT_FALSE(collector.handle(stamp(TraceStage::UiWrite, "KeyZ", 1.0)));
    EXPECT_FALSE(collector.handle(stamp(TraceStage::Sound, "KeyZ", 1.0)));
    EXPECT_TRUE(collector.pending().empty());
    for (int i = 0; i < 64; ++i)
        collector.handle(stamp(TraceStage::Worker, "K" + std::to_string(i), double(i)));
    EXPECT_EQ(collector.pending().size(), 64u);
    collector.handle(stamp(TraceStage::Worker, "K64", 64.0));
    ASSERT_EQ(collector.pending().size(), 33u);
    EXPECT_EQ(collector.pending().front().label.text(), "K32");
}

TEST(Trace, DetailLine)
{
    EXPECT_EQ(TraceCollector::detail_line(stamp(TraceStage::Sound, "KeyA", 1234.5678, 0.25)),
        "    1234.568\tsound\tKeyA\t0.250\n");
}

TEST(Trace, VerboseSwitchRunsATraceIntoTheRingOnly)
{
    ASSERT_FALSE(enabled());
    send_stamp(TraceStage::PackLoad, "before", 1.0); // dropped: trace off
    set_verbose_logging(true);
    EXPECT_TRUE(enabled());
    auto lines = utils::lines_from(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(13),
        "🔊 Verbose logging ON - per-keystroke timings will be captured with key identities masked");

    auto generation = utils::LOG_GENERATION.load();
    send_stamp(TraceStage::Worker, "KeyQ", 0.0);
    send_stamp(TraceStage::UiWrite, "KeyQ", 0.0);
    // The collector thread pushes the summary; wait for the ring to move.
    for (int i = 0; i < 5000 && utils::LOG_GENERATION.load() == generation; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    lines = utils::lines_from(1);
    EXPECT_EQ(lines[0].substr(13).rfind("🔬 TRACE key=***         total=", 0), 0u) << lines[0];

    set_verbose_logging(false);
    EXPECT_FALSE(enabled());
    EXPECT_EQ(utils::lines_from(1)[0].substr(13), "🔇 Verbose logging OFF");
}
