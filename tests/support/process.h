#pragma once
// Child processes for tests: started with posix_spawn (a bare name is looked
// up in PATH), their output read by threads as it comes, waits for a line,
// for any condition on the output, and for the end, each with a time limit.

#include "support/scoped_env.h"

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline constexpr std::chrono::milliseconds DEFAULT_WAIT = 30s;

using Environment = std::map<std::string, std::string>;

// Our own environment, as a map.
Environment inherited_environment();

struct SpawnOptions {
    fs::path cwd;                           // empty: ours
    std::optional<Environment> environment; // none: ours
    bool pipe_stdin = false;                // else /dev/null
    bool capture = true;                    // else both streams go to /dev/null
};

class Process {
public:
    explicit Process(const std::vector<std::string>& argv, SpawnOptions options = {});
    ~Process(); // kills a child that is still running
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return m_pid; }
    std::string out() const;
    std::string err() const;
    std::string all_output() const { return out() + err(); }
    // How often the text was printed so far, both streams together.
    std::size_t count(std::string_view text) const;

    // Waits until a line of either stream contains `text`.
    bool wait_for_line(std::string_view text, std::chrono::milliseconds limit = DEFAULT_WAIT);
    // Waits until the condition on (out, err) holds; checked whenever output comes.
    bool wait_output(const std::function<bool(const std::string& out, const std::string& err)>& done,
        std::chrono::milliseconds limit = DEFAULT_WAIT);

    // Looks at the output so far without copying it.
    void read_output(const std::function<void(const std::string& out, const std::string& err)>& use) const;

    // Standard input, when piped.
    bool write_stdin(std::string_view text);
    void close_stdin();

    void signal(int number);
    void interrupt(); // SIGINT
    // The exit status (waitpid form), or none when it did not end in time.
    std::optional<int> wait_exit(std::chrono::milliseconds limit = DEFAULT_WAIT);
    // The exit code, -signal for a death by signal, none when it did not end in time.
    std::optional<int> wait_exit_code(std::chrono::milliseconds limit = DEFAULT_WAIT);

private:
    void read_stream(int fd, std::string& into);

    pid_t m_pid = -1;
    int m_pidfd = -1;
    int m_stdin = -1;
    std::optional<int> m_status;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_out;
    std::string m_err;
    int m_open_streams = 0;
    // Written to end the readers: a process the child started may hold its
    // output open long after the child itself has gone.
    int m_stop_readers[2] = { -1, -1 };
    std::thread m_out_reader;
    std::thread m_err_reader;
};

// Runs a program to its end with its output discarded; its exit code, -1
// when it did not end normally in time.
int run_command(const std::vector<std::string>& argv, std::chrono::milliseconds limit = DEFAULT_WAIT);

// Whether a process exists and has not ended (a zombie has ended).
bool alive(pid_t pid);
// The children of a process, from every thread's children list in /proc.
std::vector<pid_t> children_of(pid_t pid);

// Checks a condition until it holds or the time is over, for things that
// give no signal to wait on (a file appearing, a process in /proc).
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = DEFAULT_WAIT);

} // namespace test
