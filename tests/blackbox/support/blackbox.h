#pragma once
// Running the staged program from outside: a temporary copy of the installed
// layout (build-test/stage), a private home, XDG folders and runtime folder for
// each test, the program started with arguments and environment, its output
// read while it runs, waits for lines and files with a time limit, SIGINT to
// end console mode, and the exit status.

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace blackbox {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline constexpr std::chrono::milliseconds DEFAULT_WAIT = 30s;

// A temporary folder holding a copy of the staged program and the per-user
// folders it is pointed at. Removed with everything in it.
class Layout {
public:
    // Copies CW_STAGE_DIR into <root>/app.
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
    // Our own environment, unchanged.
    static std::map<std::string, std::string> inherited_environment();

private:
    fs::path m_root;
};

// One run of the program. Its output is collected by reader threads.
class Process {
public:
    Process(const fs::path& program, const std::vector<std::string>& args,
        const std::map<std::string, std::string>& environment, const fs::path& cwd);
    ~Process(); // kills a child that is still running
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return m_pid; }
    std::string out() const;
    std::string err() const;
    // Standard output and error, each line once, in no particular order between them.
    std::string all_output() const;

    // Waits until a line of either stream contains `text`.
    bool wait_for_line(std::string_view text, std::chrono::milliseconds limit = DEFAULT_WAIT);
    // Waits until something exists at the path.
    bool wait_for_file(const fs::path& path, std::chrono::milliseconds limit = DEFAULT_WAIT);

    void interrupt();
    // The exit status (waitpid form), or none when it did not end in time.
    std::optional<int> wait_exit(std::chrono::milliseconds limit = DEFAULT_WAIT);

private:
    void read_stream(int fd, std::string& into);

    pid_t m_pid = -1;
    std::optional<int> m_status;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_out;
    std::string m_err;
    int m_open_streams = 2;
    std::thread m_out_reader;
    std::thread m_err_reader;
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

// Runs a tool to its end (looked up in PATH); its exit code, -1 when it
// did not end normally.
int run_command(const std::vector<std::string>& argv);

// The exit of a run that ended by SIGINT: a clean exit status of 0, or death by SIGINT.
bool ended_cleanly(const std::optional<int>& status);

std::string read_file(const fs::path& path);
void write_file(const fs::path& path, std::string_view content);
// Every regular file below a folder with its content, keyed by relative path.
std::map<std::string, std::string> snapshot(const fs::path& folder);

} // namespace blackbox
