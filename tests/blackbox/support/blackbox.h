#pragma once
// Running the staged program from outside: a temporary copy of the installed
// layout (build-test/stage), a private home, XDG folders and runtime folder for
// each test, the program started with arguments and environment, its output
// read while it runs, waits for lines and files with a time limit, SIGINT to
// end console mode, and the exit status.

#include "support/process.h"
#include "support/temp_dir.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace blackbox {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::DEFAULT_WAIT;

// A temporary folder holding a copy of the staged program and the per-user
// folders it is pointed at. Removed with everything in it.
class Layout {
public:
    // Copies the stage, without its data folder, into <root>/app.
    Layout();
    ~Layout();
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    const fs::path& root() const { return m_root; }
    fs::path app_dir() const { return m_root / "app"; }
    fs::path executable() const { return app_dir() / "clackwave"; }
    // The portable copy's data folder.
    fs::path data_dir() const { return app_dir() / "data"; }
    fs::path home() const { return m_root / "home"; }
    fs::path xdg_data_home() const { return m_root / "xdg-data"; }
    fs::path xdg_config_home() const { return m_root / "xdg-config"; }
    fs::path runtime_dir() const { return m_root / "runtime"; }
    fs::path user_data_root() const { return xdg_data_home() / "Clackwave"; }

    // The environment every run starts from: ours, with HOME, the XDG
    // folders and the runtime folder pointed into the layout.
    std::map<std::string, std::string> environment() const;

private:
    fs::path m_root;
};

// One run of the program, with its output read as it comes.
class Process : public test::Process {
public:
    Process(const fs::path& program, const std::vector<std::string>& args,
        const std::map<std::string, std::string>& environment, const fs::path& cwd);
    // Waits until something exists at the path.
    bool wait_for_file(const fs::path& path, std::chrono::milliseconds limit = DEFAULT_WAIT);
};

// Runs `--headless` until the program has listened (or `ready_line` showed),
// then interrupts it and waits for the end. Gives the finished process.
struct HeadlessRun {
    std::string out;
    std::string err;
    std::optional<int> status;
    bool ready = false;
    std::string all() const { return out + err; }
};
HeadlessRun run_headless(const Layout& layout, std::map<std::string, std::string> environment = {},
    std::vector<std::string> extra_args = {}, std::string_view ready_line = "🔊 Clackwave headless mode");

// Runs the windowed start-up without arguments through its steps before the
// window (until `ready_line`, which the root component writes), then ends it
// with SIGTERM and waits for the end.
struct StartupRun {
    std::string out;
    std::string err;
};
StartupRun run_windowed_start(const Layout& layout,
    std::string_view ready_line = "🌍 Initializing global config context");

using test::run_command;

// The program's live input worker among its children.
std::optional<pid_t> worker_of(pid_t app);

// The exit of a run that ended by SIGINT: a clean exit status of 0, or death by SIGINT.
bool ended_cleanly(const std::optional<int>& status);

using test::read_file;
using test::write_file;
// Every regular file below a folder with its content, keyed by relative path.
std::map<std::string, std::string> snapshot(const fs::path& folder);

} // namespace blackbox
