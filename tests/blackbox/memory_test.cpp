// Each mode maps only what it uses: with both packs loaded and sound open,
// console mode has the sound module but neither FFmpeg, the window stack nor
// the HTTP client,
// and the input worker has none of them. Read from /proc/PID/maps of the
// running staged program.

#include "blackbox/support/blackbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using namespace blackbox;

namespace {

const std::string LISTENING = "✅ Listening. Ctrl+Alt+M mutes, Ctrl+C exits.";
const std::string REGISTERED = "[InputWorker] [worker] Raw Input registered, listening (focus-independent)";

// The file names of every file a process maps.
std::set<std::string> mapped_files(pid_t pid)
{
    std::set<std::string> files;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        auto slash = line.find('/');
        if (slash != std::string::npos)
            files.insert(fs::path(line.substr(slash)).filename().string());
    }
    return files;
}

// The files of `files` whose names start with one of `prefixes`.
std::vector<std::string> matching(const std::set<std::string>& files, const std::vector<std::string>& prefixes)
{
    std::vector<std::string> found;
    for (auto const& file : files)
        for (auto const& prefix : prefixes)
            if (file.starts_with(prefix))
                found.push_back(file);
    return found;
}

// The decoder module and FFmpeg, the window module and its stack.
const std::vector<std::string> COMPRESSED_AUDIO = { "libclackwave-ffmpeg.so", "libavcodec.so", "libavformat.so" };
const std::vector<std::string> WINDOW_STACK = { "libclackwave-window.so", "libgtk-3.so", "libwebkit2gtk-4.1.so",
    "libdbusmenu-glib.so" };
// The HTTP transport module and libcurl: the windowed mode's, on its first request.
const std::vector<std::string> ONLINE_STACK = { "libclackwave-http.so", "libcurl" };
// What the worker has no use for on top: sound, archives, the desktop, Unicode tables.
const std::vector<std::string> NOT_FOR_THE_WORKER = { "libclackwave-", "libSDL2", "libpulse", "libarchive.so",
    "libgio-2.0.so", "libcrypto.so", "libcurl" };

} // namespace

TEST(Memory, ConsoleModeAndTheWorkerMapOnlyWhatTheyUse)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "the input worker needs an X display";
    Layout layout;
    Process app(layout.executable(), { "--headless" }, layout.environment(), layout.app_dir());
    ASSERT_TRUE(app.wait_for_line(LISTENING)) << app.all_output();
    ASSERT_TRUE(app.wait_for_line(REGISTERED)) << app.all_output();
    ASSERT_TRUE(app.wait_for_line("✅ [Engine] Loaded keyboard soundpack")) << app.all_output();
    ASSERT_TRUE(app.wait_for_line("✅ [Engine] Loaded mouse soundpack")) << app.all_output();
    auto worker = worker_of(app.pid());
    ASSERT_TRUE(worker) << app.all_output();

    auto console = mapped_files(app.pid());
    auto worker_files = mapped_files(*worker);
    // The reading works: the sound module is there where sound plays.
    EXPECT_FALSE(matching(console, { "libclackwave-audio.so" }).empty());
    EXPECT_FALSE(matching(worker_files, { "libX11.so" }).empty());

    EXPECT_EQ(matching(console, COMPRESSED_AUDIO), std::vector<std::string>());
    EXPECT_EQ(matching(console, WINDOW_STACK), std::vector<std::string>());
    EXPECT_EQ(matching(console, ONLINE_STACK), std::vector<std::string>());
    EXPECT_EQ(matching(worker_files, COMPRESSED_AUDIO), std::vector<std::string>());
    EXPECT_EQ(matching(worker_files, WINDOW_STACK), std::vector<std::string>());
    EXPECT_EQ(matching(worker_files, NOT_FOR_THE_WORKER), std::vector<std::string>());

    app.interrupt();
    EXPECT_TRUE(ended_cleanly(app.wait_exit()));
}
