// The keystroke trace from outside: console mode with CLACKWAVE_TRACE=1, a
// key typed with xdotool on the X display of scripts/test.sh, and the detail
// file read back.

#include "blackbox/support/blackbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

bool have_display()
{
    return std::getenv("DISPLAY") && blackbox::run_command({ "xdotool", "version" }) == 0;
}

// The detail lines of one key, in file order: their stage names.
std::vector<std::string> stages_of(const std::string& detail, const std::string& key)
{
    std::vector<std::string> stages;
    std::regex line(R"(( *\d+\.\d{3})\t(\w+)\t([^\t\n]*)\t(\d+\.\d{3})\n)");
    for (auto it = std::sregex_iterator(detail.begin(), detail.end(), line); it != std::sregex_iterator(); ++it) {
        EXPECT_EQ((*it)[1].length(), 12) << (*it)[0];
        if ((*it)[3] == key)
            stages.push_back((*it)[2]);
    }
    return stages;
}

} // namespace

TEST(Trace, KeyStagesReachTheDetailFile)
{
    if (!have_display())
        GTEST_SKIP() << "needs the X display of scripts/test.sh and xdotool";
    blackbox::Layout layout;
    // xdotool's keys come without a device; they are played only with this on.
    blackbox::write_file(layout.data_dir() / "config.json", R"({"play_on_screen_keyboard": true})");
    auto env = layout.environment();
    env["CLACKWAVE_TRACE"] = "1";
    blackbox::Process app(layout.executable(), { "--headless" }, env, layout.root());
    ASSERT_TRUE(app.wait_for_line("✅ Listening. Ctrl+Alt+M mutes, Ctrl+C exits.")) << app.all_output();

    std::smatch found;
    auto err = app.err();
    ASSERT_TRUE(std::regex_search(err, found, std::regex("detail log: (\\S+)\n"))) << err;
    fs::path detail = found[1].str();

    // The first key may arrive before the worker is attached; type until the
    // engine has seen one, within the time limit.
    std::vector<std::string> stages;
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        // On the display shared by the whole run xdotool may fail now and then; type again.
        if (blackbox::run_command({ "xdotool", "keydown", "a" }) != 0
            || blackbox::run_command({ "xdotool", "keyup", "a" }) != 0)
            continue;
        bool seen = test::eventually(
            [&] {
                stages = stages_of(blackbox::read_file(detail), "KeyA");
                return std::find(stages.begin(), stages.end(), "ui_event") != stages.end();
            },
            500ms);
        if (seen)
            break;
    }
    app.interrupt();
    EXPECT_TRUE(blackbox::ended_cleanly(app.wait_exit())) << app.all_output();

    // A press and its release each pass worker, engine_recv, sound and
    // ui_event; console mode has no interface, so no ui_write and no summary.
    // The release's stamps may interleave with the press's under load, so
    // the first press is followed by where each stage first appears.
    std::vector<std::ptrdiff_t> first_at;
    for (const char* stage : { "worker", "engine_recv", "sound", "ui_event" }) {
        auto at = std::find(stages.begin(), stages.end(), stage);
        ASSERT_NE(at, stages.end()) << stage << " missing:\n" << blackbox::read_file(detail);
        first_at.push_back(at - stages.begin());
    }
    EXPECT_TRUE(std::is_sorted(first_at.begin(), first_at.end())) << blackbox::read_file(detail);
    EXPECT_EQ(std::find(stages.begin(), stages.end(), "ui_write"), stages.end());
    EXPECT_EQ(app.err().find("🔬 TRACE key="), std::string::npos);
}
