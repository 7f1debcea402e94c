#pragma once
// A private PulseAudio server for one test: its own runtime folder (set as
// XDG_RUNTIME_DIR and HOME of the test process), a null sink "test_out" at
// 48 kHz, started and stopped by PID. Helpers run pactl/parec against it.

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace audio_test {

class PulseServer {
public:
    PulseServer();
    ~PulseServer();
    bool start(); // false when the server does not come up
    void stop();
    bool running() const { return m_pid > 0; }
    // Runs pactl with the arguments; its exit status.
    int pactl(std::vector<std::string> const& arguments) const;
    // Starts a child process (argv), returns its PID.
    static pid_t spawn(std::vector<std::string> const& argv);
    static void end(pid_t pid);

private:
    std::filesystem::path m_runtime;
    pid_t m_pid = -1;
};

} // namespace audio_test
