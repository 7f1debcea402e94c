// Ending console mode from outside: SIGINT (Ctrl+C), SIGTERM (logout,
// `systemctl --user stop`, `kill`) and SIGHUP (the terminal closed) each end
// the program with exit code 0, take the input worker with it, and leave no
// half-written file behind.

#include "blackbox/support/blackbox.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace blackbox;

namespace {

const std::string LISTENING = "✅ Listening. Ctrl+Alt+M mutes, Ctrl+C exits.";
const std::string REGISTERED = "[InputWorker] [worker] Raw Input registered, listening (focus-independent)";

std::string signal_name(int signal)
{
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
}

using test::alive;

// A process we cannot wait for (a grandchild): checked every few milliseconds.
bool ends_within(pid_t pid, std::chrono::milliseconds limit)
{
    return test::eventually([&] { return !alive(pid); }, limit);
}

// Temporary files of an interrupted replacement, and stores cut short.
std::vector<std::string> half_written(const Layout& layout)
{
    std::vector<std::string> found;
    for (const auto& folder : { layout.data_dir(), layout.user_data_root() }) {
        for (auto& [name, content] : snapshot(folder)) {
            bool temporary = name.ends_with(".tmp") || name.ends_with(".partial");
            auto end = content.find_last_not_of(" \r\n\t");
            bool cut = name.ends_with(".json") && (end == std::string::npos || content[end] != '}');
            if (temporary || cut)
                found.push_back(name);
        }
    }
    return found;
}

class EndingSignal : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "the input worker needs an X display";
    }
};

} // namespace

TEST_P(EndingSignal, EndsConsoleModeWithCodeZeroAndTakesTheWorker)
{
    Layout layout;
    Process app(layout.executable(), { "--headless" }, layout.environment(), layout.root());
    ASSERT_TRUE(app.wait_for_line(LISTENING)) << app.all_output();
    ASSERT_TRUE(app.wait_for_line(REGISTERED)) << app.all_output();
    auto worker = worker_of(app.pid());
    ASSERT_TRUE(worker);

    ::kill(app.pid(), GetParam());
    auto status = app.wait_exit();
    ASSERT_TRUE(status) << "still running after " << signal_name(GetParam());
    EXPECT_TRUE(WIFEXITED(*status)) << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_TRUE(ends_within(*worker, 10s));
    EXPECT_EQ(half_written(layout), std::vector<std::string> {});
}

// Early, while the stores and the pack cache are first written.
TEST_P(EndingSignal, EndsCleanlyDuringStartUp)
{
    Layout layout;
    Process app(layout.executable(), { "--headless" }, layout.environment(), layout.root());
    ASSERT_TRUE(app.wait_for_line("🔊 Clackwave headless mode")) << app.all_output();
    ::kill(app.pid(), GetParam());
    auto status = app.wait_exit();
    ASSERT_TRUE(status) << "still running after " << signal_name(GetParam());
    EXPECT_TRUE(WIFEXITED(*status)) << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_EQ(half_written(layout), std::vector<std::string> {});
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
    [](const ::testing::TestParamInfo<int>& info) { return signal_name(info.param); });

// The worker's own SIGTERM ends it; the host starts a new one.
TEST(WorkerSignal, AWorkerEndedBySigtermIsReplaced)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "the input worker needs an X display";
    Layout layout;
    Process app(layout.executable(), { "--headless" }, layout.environment(), layout.root());
    ASSERT_TRUE(app.wait_for_line(REGISTERED)) << app.all_output();
    auto first = worker_of(app.pid());
    ASSERT_TRUE(first);
    ::kill(*first, SIGTERM);
    EXPECT_TRUE(ends_within(*first, 10s));
    ASSERT_TRUE(app.wait_for_line("⚠️ [InputWorker] Worker exited; restarting")) << app.all_output();
    std::optional<pid_t> second;
    ASSERT_TRUE(test::eventually([&] { return (second = worker_of(app.pid())).has_value(); }, 30s));
    EXPECT_NE(*second, *first);
    app.interrupt();
    EXPECT_TRUE(ended_cleanly(app.wait_exit()));
}
