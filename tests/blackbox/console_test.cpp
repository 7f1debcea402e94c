// Console mode from outside: the staged program in a temporary copy of the
// installed layout, its output read while it runs. The sound test starts
// its own X display and PulseAudio null sink, types with xdotool and records
// the sink's monitor with parec.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string LISTENING = "✅ Listening. Ctrl+Alt+M mutes, Ctrl+C exits.";

// A child process with its standard output and error read into strings.
class Process {
public:
    Process(const std::vector<std::string>& argv, const fs::path& cwd)
    {
        int out[2], err[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        std::vector<char*> args;
        for (auto const& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        int rc = posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        m_out_fd = out[0];
        m_err_fd = err[0];
        if (rc != 0)
            throw std::runtime_error("spawn " + argv[0]);
    }
    Process(const Process&) = delete;
    ~Process()
    {
        if (m_pid > 0 && !m_exit) {
            ::kill(m_pid, SIGKILL);
            int status;
            ::waitpid(m_pid, &status, 0);
        }
        ::close(m_out_fd);
        ::close(m_err_fd);
    }

    pid_t pid() const { return m_pid; }
    const std::string& out() const { return m_out; }
    const std::string& err() const { return m_err; }

    // Reads until the text shows up on either stream, or the time is over.
    bool wait_for(std::string_view text, std::chrono::milliseconds timeout = 10s)
    {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (m_out.find(text) == std::string::npos && m_err.find(text) == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !read_some(left))
                return m_out.find(text) != std::string::npos || m_err.find(text) != std::string::npos;
        }
        return true;
    }

    // The number of times the text was printed so far (after reading what is there).
    std::size_t count(std::string_view text)
    {
        while (read_some(0ms)) { }
        std::size_t n = 0;
        for (const std::string* s : { &m_out, &m_err }) {
            for (auto at = s->find(text); at != std::string::npos; at = s->find(text, at + 1))
                ++n;
        }
        return n;
    }

    void interrupt() { ::kill(m_pid, SIGINT); }

    // The exit code, or nothing when it did not end in time (or died of a signal: -signal).
    std::optional<int> wait_exit(std::chrono::milliseconds timeout = 10s)
    {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            int status = 0;
            pid_t r = ::waitpid(m_pid, &status, WNOHANG);
            if (r == m_pid) {
                m_exit = true;
                while (read_some(0ms)) { }
                return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() > deadline)
                return std::nullopt;
            read_some(20ms);
        }
    }

private:
    // False when nothing came in the time (or both streams ended).
    bool read_some(std::chrono::milliseconds timeout)
    {
        pollfd fds[2] = { { m_out_fd, POLLIN, 0 }, { m_err_fd, POLLIN, 0 } };
        if (::poll(fds, 2, int(timeout.count())) <= 0)
            return false;
        bool got = false;
        char buffer[4096];
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            ssize_t n = ::read(fds[i].fd, buffer, sizeof(buffer));
            if (n > 0) {
                (i == 0 ? m_out : m_err).append(buffer, std::size_t(n));
                got = true;
            }
        }
        return got;
    }

    pid_t m_pid = -1;
    int m_out_fd = -1;
    int m_err_fd = -1;
    bool m_exit = false;
    std::string m_out;
    std::string m_err;
};

// Runs a command to its end; gives its exit code.
int run_command(const std::vector<std::string>& argv)
{
    Process p(argv, fs::current_path());
    return p.wait_exit(20s).value_or(-1000);
}

void xdotool(std::initializer_list<std::string> args)
{
    std::vector<std::string> argv { "xdotool" };
    argv.insert(argv.end(), args);
    ASSERT_EQ(run_command(argv), 0);
}

// The sink's monitor as it plays, 48 kHz stereo float, with a low-latency
// stream kept open so the null sink runs from the start.
class SinkRecorder {
public:
    static constexpr int RATE = 48000;
    static constexpr float THRESHOLD = 0.01f; // -40 dBFS

    SinkRecorder()
        : m_keepalive({ "pacat", "--latency-msec=5", "-d", "test_out", "/dev/zero" }, fs::current_path())
    {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        const char* argv[] = { "parec", "-d", "test_out.monitor", "--format=float32le", "--rate=48000", "--channels=2",
            nullptr };
        int rc = posix_spawnp(&m_pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        m_fd = out[0];
        if (rc != 0)
            throw std::runtime_error("spawn parec");
        m_reader = std::thread([this] { read_loop(); });
        // The null sink stays silent for about 2 s after the first stream.
        std::this_thread::sleep_for(2500ms);
    }
    ~SinkRecorder()
    {
        ::kill(m_pid, SIGKILL);
        int status;
        ::waitpid(m_pid, &status, 0);
        m_reader.join();
        ::close(m_fd);
    }

    std::size_t frames() const
    {
        std::lock_guard lock(m_mutex);
        return m_left.size();
    }

    // The first loud frame at or after `from`, waiting up to `timeout`.
    std::optional<std::size_t> wait_sound(std::size_t from, std::chrono::milliseconds timeout = 1s)
    {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            {
                std::lock_guard lock(m_mutex);
                for (std::size_t i = from; i < m_left.size(); ++i) {
                    if (std::fabs(m_left[i]) > THRESHOLD || std::fabs(m_right[i]) > THRESHOLD)
                        return i;
                }
            }
            if (std::chrono::steady_clock::now() > deadline)
                return std::nullopt;
            std::this_thread::sleep_for(5ms);
        }
    }

    // Waits until `frames` frames after `from` are in, then tells whether all were quiet.
    bool quiet(std::size_t from, std::size_t count)
    {
        wait_frames(from + count);
        std::lock_guard lock(m_mutex);
        for (std::size_t i = from; i < from + count; ++i) {
            if (std::fabs(m_left[i]) > THRESHOLD || std::fabs(m_right[i]) > THRESHOLD)
                return false;
        }
        return true;
    }

    // The tone's frequency from its sign changes over `count` frames; samples
    // near zero are passed over so noise between tones counts for nothing.
    double frequency(std::size_t from, std::size_t count)
    {
        wait_frames(from + count);
        std::lock_guard lock(m_mutex);
        int changes = 0;
        int sign = 0;
        std::size_t first = 0, last = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (std::fabs(m_left[i]) < 2 * THRESHOLD)
                continue;
            int now = m_left[i] < 0 ? -1 : 1;
            if (sign != 0 && now != sign) {
                if (changes == 0)
                    first = i;
                last = i;
                ++changes;
            }
            sign = now;
        }
        if (changes < 2)
            return 0.0;
        return (changes - 1) / 2.0 * RATE / double(last - first);
    }

    // How many 10 ms windows of the stretch hold a tone within 10 % of
    // `hz`. Counting windows keeps a short drop-out of the output from
    // spoiling the measurement.
    int windows_at(std::size_t from, std::size_t count, double hz)
    {
        int matching = 0;
        for (std::size_t at = from; at + ms(10) <= from + count; at += ms(10)) {
            if (std::fabs(frequency(at, ms(10)) - hz) < hz / 10)
                ++matching;
        }
        return matching;
    }

    // Frequency and peak per 5 ms, for failure messages.
    std::string profile(std::size_t from, std::size_t count)
    {
        std::string text;
        for (std::size_t at = from; at + ms(5) <= from + count; at += ms(5)) {
            float peak = 0;
            {
                wait_frames(at + ms(5));
                std::lock_guard lock(m_mutex);
                for (std::size_t i = at; i < at + ms(5); ++i)
                    peak = std::max(peak, std::fabs(m_left[i]));
            }
            text += std::to_string(int(frequency(at, ms(5)))) + "/" + std::to_string(int(peak * 100)) + " ";
        }
        return text;
    }

    static std::size_t ms(int milliseconds) { return std::size_t(milliseconds) * RATE / 1000; }

private:
    void wait_frames(std::size_t n)
    {
        for (int i = 0; i < 400 && frames() < n; ++i)
            std::this_thread::sleep_for(5ms);
    }

    void read_loop()
    {
        float buffer[2048];
        std::size_t carry = 0;
        for (;;) {
            ssize_t n = ::read(m_fd, reinterpret_cast<char*>(buffer) + carry, sizeof(buffer) - carry);
            if (n <= 0)
                return;
            std::size_t bytes = carry + std::size_t(n);
            std::size_t whole = bytes / (2 * sizeof(float));
            {
                std::lock_guard lock(m_mutex);
                for (std::size_t f = 0; f < whole; ++f) {
                    m_left.push_back(buffer[2 * f]);
                    m_right.push_back(buffer[2 * f + 1]);
                }
            }
            carry = bytes - whole * 2 * sizeof(float);
            std::memmove(buffer, reinterpret_cast<char*>(buffer) + whole * 2 * sizeof(float), carry);
        }
    }

    Process m_keepalive;
    pid_t m_pid = -1;
    int m_fd = -1;
    std::thread m_reader;
    mutable std::mutex m_mutex;
    std::vector<float> m_left;
    std::vector<float> m_right;
};

// Sets environment variables for everything started afterwards and puts
// the old values back when it goes.
class EnvOverride {
public:
    EnvOverride() = default;
    EnvOverride(const EnvOverride&) = delete;
    ~EnvOverride()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }
    void set(const char* name, const std::optional<std::string>& value)
    {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// An X display and a PulseAudio server with the null sink "test_out" of our
// own, so keys typed and sounds played by other tests running beside this
// one cannot reach it. Sets DISPLAY, XDG_RUNTIME_DIR and PULSE_SERVER for
// everything started afterwards and puts them back at the end.
class PrivateSession {
public:
    PrivateSession()
    {
        std::random_device random;
        m_dir = fs::temp_directory_path() / ("cw-session-" + std::to_string(random()));
        fs::create_directories(m_dir);
        ::chmod(m_dir.c_str(), 0700);
        m_env.set("XDG_RUNTIME_DIR", m_dir.string());
        m_env.set("PULSE_SERVER", std::nullopt);

        auto display_file = m_dir / "display";
        m_xvfb.emplace(std::vector<std::string> { "sh", "-c",
                           "exec Xvfb -displayfd 9 -nolisten tcp -screen 0 1280x1024x24 9>\"$0\"", display_file.string() },
            m_dir);
        for (int i = 0; i < 500 && (!fs::exists(display_file) || fs::file_size(display_file) == 0); ++i)
            std::this_thread::sleep_for(10ms);
        std::string number = read_file_text(display_file);
        while (!number.empty() && (number.back() == '\n' || number.back() == ' '))
            number.pop_back();
        m_env.set("DISPLAY", ":" + number);

        // Off the session bus: a second server there refuses to start.
        m_pulse.emplace(std::vector<std::string> { "env", "DBUS_SESSION_BUS_ADDRESS=disabled:", "pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n",
                            "--load=module-native-protocol-unix", "--load=module-null-sink sink_name=test_out rate=48000",
                            "--log-target=file:" + (m_dir / "pulse.log").string() },
            m_dir);
        for (int i = 0; i < 500 && !m_ready; ++i) {
            m_ready = quiet_command({ "pactl", "info" }) == 0;
            if (!m_ready)
                std::this_thread::sleep_for(10ms);
        }
        m_ready = m_ready && !number.empty() && quiet_command({ "pactl", "set-default-sink", "test_out" }) == 0;
    }
    ~PrivateSession()
    {
        m_pulse.reset();
        m_xvfb.reset();
        fs::remove_all(m_dir);
    }
    bool ready() const { return m_ready; }

private:
    static std::string read_file_text(const fs::path& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static int quiet_command(const std::vector<std::string>& argv)
    {
        Process p(argv, fs::current_path());
        return p.wait_exit(10s).value_or(-1000);
    }

    fs::path m_dir;
    EnvOverride m_env;
    std::optional<Process> m_xvfb;
    std::optional<Process> m_pulse;
    bool m_ready = false;
};

// The processes a process started, from /proc.
std::vector<pid_t> children_of(pid_t pid)
{
    std::vector<pid_t> found;
    std::error_code ignored;
    for (auto const& task : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", ignored)) {
        std::ifstream in(task.path() / "children");
        for (pid_t child; in >> child;)
            found.push_back(child);
    }
    return found;
}

bool process_gone(pid_t pid, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::kill(pid, 0) != 0 && errno == ESRCH)
            return true;
        // Ended but not yet reaped by whoever inherited it.
        std::ifstream stat(fs::path("/proc") / std::to_string(pid) / "stat");
        std::string line;
        std::getline(stat, line);
        if (auto close = line.rfind(')'); close != std::string::npos && line.compare(close, 3, ") Z") == 0)
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A 48 kHz mono 16-bit WAV: 0-100 ms a 1 kHz tone (press), 100-200 ms
// silence, 200-300 ms a 3 kHz tone (release).
void write_tone_wav(const fs::path& path)
{
    const int rate = 48000;
    std::vector<std::int16_t> samples(rate * 3 / 10, 0);
    for (int i = 0; i < rate / 10; ++i) {
        samples[i] = std::int16_t(12000 * std::sin(2 * M_PI * 1000 * i / rate));
        samples[i + rate / 5] = std::int16_t(12000 * std::sin(2 * M_PI * 3000 * i / rate));
    }
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    std::uint32_t bytes = std::uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

// A copy of the staged program in a temp folder, with its own per-user folders.
class ConsoleLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        m_root = fs::temp_directory_path() / ("cw-console-" + std::to_string(random()));
        fs::create_directories(m_root / "home");
        fs::copy(CW_STAGE_DIR, m_root / "app", fs::copy_options::recursive);
        m_env.emplace();
        m_env->set("XDG_DATA_HOME", (m_root / "home" / "share").string());
        m_env->set("XDG_CONFIG_HOME", (m_root / "home" / "config").string());
        m_env->set("HOME", (m_root / "home").string());
    }
    void TearDown() override
    {
        m_env.reset();
        fs::remove_all(m_root);
    }

    std::string app_path() const { return (m_root / "app" / "clackwave").string(); }
    fs::path data() const { return m_root / "app" / "data"; }

    // Runs once so the settings file exists, then changes keys of it.
    void write_settings(const std::vector<std::pair<std::string, std::string>>& values)
    {
        {
            Process first({ app_path(), "--headless" }, m_root);
            ASSERT_TRUE(first.wait_for("🔊 Clackwave headless mode")) << first.out() << first.err();
            first.interrupt();
            ASSERT_EQ(first.wait_exit(), 0);
        }
        std::string text = read_file(data() / "config.json");
        for (auto const& [key, value] : values) {
            std::string needle = "\"" + key + "\": ";
            auto at = text.find(needle);
            ASSERT_NE(at, std::string::npos) << key;
            auto end = text.find_first_of(",\n", at + needle.size());
            text.replace(at + needle.size(), end - at - needle.size(), value);
        }
        std::ofstream(data() / "config.json", std::ios::binary | std::ios::trunc) << text;
    }

    // A pack beside the program over the tone file: each named key or button
    // with the given segments ([0, 100] is 1 kHz, [200, 300] is 3 kHz).
    void add_tone_pack(const std::string& kind, const std::string& folder,
        const std::vector<std::pair<std::string, std::string>>& definitions)
    {
        auto dir = m_root / "app" / "soundpacks" / kind / folder;
        fs::create_directories(dir);
        write_tone_wav(dir / "tones.wav");
        std::string entries;
        for (auto const& [key, timing] : definitions)
            entries += std::string(entries.empty() ? "" : ",\n") + "    \"" + key + "\": { \"timing\": " + timing + " }";
        std::ofstream(dir / "config.json") << "{\n  \"id\": \"" << folder << "\",\n  \"name\": \"Test tones\",\n"
                                           << "  \"audio_file\": \"tones.wav\",\n  \"definition_method\": \"single\",\n"
                                           << "  \"soundpack_type\": \"" << (kind == "mouse" ? "Mouse" : "Keyboard") << "\",\n"
                                           << "  \"config_version\": \"2\",\n  \"definitions\": {\n" << entries << "\n  }\n}\n";
    }

    // Types until the first key sound comes: the input worker starts on its own time.
    void wait_until_keys_sound(SinkRecorder& recorder, Process& app)
    {
        for (int attempt = 0; attempt < 40; ++attempt) {
            std::size_t mark = recorder.frames();
            xdotool({ "keydown", "s" });
            xdotool({ "keyup", "s" });
            if (recorder.wait_sound(mark, 250ms)) {
                std::this_thread::sleep_for(400ms); // let it fade
                return;
            }
        }
        FAIL() << "no key ever sounded\n" << app.out() << app.err();
    }

    // Press then release of one key: the press plays the 1 kHz segment, the
    // release the 3 kHz one, each 100 ms long.
    void expect_press_and_release(SinkRecorder& recorder, const std::string& down, const std::string& up,
        const std::string& what)
    {
        SCOPED_TRACE(what);
        std::size_t mark = recorder.frames();
        xdotool({ down.substr(0, down.find(' ')), down.substr(down.find(' ') + 1) });
        auto press = recorder.wait_sound(mark);
        ASSERT_TRUE(press.has_value()) << "no sound for the press";
        // The 100 ms press segment: mostly 1 kHz windows, none of the release's 3 kHz.
        EXPECT_GE(recorder.windows_at(*press, SinkRecorder::ms(100), 1000.0), 3)
            << recorder.profile(*press - SinkRecorder::ms(20), SinkRecorder::ms(250));
        EXPECT_EQ(recorder.windows_at(*press, SinkRecorder::ms(100), 3000.0), 0)
            << recorder.profile(*press - SinkRecorder::ms(20), SinkRecorder::ms(250));
        EXPECT_TRUE(recorder.quiet(*press + SinkRecorder::ms(150), SinkRecorder::ms(100))) << "press segment too long";

        mark = recorder.frames();
        xdotool({ up.substr(0, up.find(' ')), up.substr(up.find(' ') + 1) });
        auto release = recorder.wait_sound(mark);
        ASSERT_TRUE(release.has_value()) << "no sound for the release";
        EXPECT_GE(recorder.windows_at(*release, SinkRecorder::ms(100), 3000.0), 3)
            << recorder.profile(*release - SinkRecorder::ms(20), SinkRecorder::ms(250));
        EXPECT_EQ(recorder.windows_at(*release, SinkRecorder::ms(100), 1000.0), 0)
            << recorder.profile(*release - SinkRecorder::ms(20), SinkRecorder::ms(250));
        EXPECT_TRUE(recorder.quiet(*release + SinkRecorder::ms(150), SinkRecorder::ms(100))) << "release segment too long";
    }

    fs::path m_root;
    std::optional<EnvOverride> m_env;
};

} // namespace

TEST_F(ConsoleLayout, SecondConsoleInstanceSaysSoAndEnds)
{
    Process first({ app_path(), "--headless" }, m_root);
    ASSERT_TRUE(first.wait_for("🔊 Clackwave headless mode")) << first.out() << first.err();

    Process second({ app_path(), "--headless", "clackwave://install/kx-0123456789abcdef0123456789abcdef" }, m_root);
    EXPECT_EQ(second.wait_exit(), 0);
    EXPECT_EQ(second.err(), "⚠️ Clackwave is already running - close it first, or use the running copy\n");
    EXPECT_EQ(second.out(), "");
    // Nothing handed over, nobody woken.
    EXPECT_FALSE(fs::exists(data() / "pending-deep-link"));

    first.interrupt();
    EXPECT_EQ(first.wait_exit(), 0);
}

TEST_F(ConsoleLayout, SecondWindowedLaunchHandsItsLinkToTheRunningCopy)
{
    fs::create_directories(data()); // as after any earlier start
    Process first({ app_path(), "--headless" }, m_root);
    ASSERT_TRUE(first.wait_for("🔊 Clackwave headless mode")) << first.out() << first.err();

    Process second({ app_path(), "clackwave://nowhere/at-all" }, m_root);
    EXPECT_EQ(second.wait_exit(), 0);
    EXPECT_NE(second.err().find("⚠️ Clackwave is already running - raising its window instead"), std::string::npos) << second.err();

    // The running copy was woken, took the link from the file and dispatched it.
    EXPECT_TRUE(first.wait_for("⚠️  Ignoring a link that is not a sound pack or theme link, or a theme file: clackwave://nowhere/at-all"))
        << first.err();
    EXPECT_FALSE(fs::exists(data() / "pending-deep-link"));

    first.interrupt();
    EXPECT_EQ(first.wait_exit(), 0);
}

TEST_F(ConsoleLayout, CopiesInOtherFoldersRunSideBySide)
{
    fs::copy(m_root / "app", m_root / "app2", fs::copy_options::recursive);
    Process first({ app_path(), "--headless" }, m_root);
    ASSERT_TRUE(first.wait_for("🔊 Clackwave headless mode")) << first.err();
    Process other({ (m_root / "app2" / "clackwave").string(), "--headless" }, m_root);
    EXPECT_TRUE(other.wait_for("🔊 Clackwave headless mode")) << other.err();
    other.interrupt();
    first.interrupt();
    EXPECT_EQ(other.wait_exit(), 0);
    EXPECT_EQ(first.wait_exit(), 0);
}

TEST_F(ConsoleLayout, InterruptEndsCleanly)
{
    Process first({ app_path(), "--headless" }, m_root);
    ASSERT_TRUE(first.wait_for("🔊 Clackwave headless mode")) << first.err();
    first.interrupt();
    EXPECT_EQ(first.wait_exit(5s), 0);
    // The lock went with the process: a new start is the first again.
    Process again({ app_path(), "--headless" }, m_root);
    EXPECT_TRUE(again.wait_for("🔊 Clackwave headless mode")) << again.err();
    again.interrupt();
    EXPECT_EQ(again.wait_exit(), 0);
}

TEST_F(ConsoleLayout, KeysAndButtonsPlayTheirSegmentsAndTheChordMutesForTheRun)
{
    PrivateSession session;
    ASSERT_TRUE(session.ready()) << "Xvfb and pulseaudio are needed (scripts/install-deps.sh)";
    // Press 1 kHz, release 3 kHz; a wheel step plays the 3 kHz segment.
    const std::string both = "[[0, 100], [200, 300]]";
    add_tone_pack("keyboard", "test-tones", { { "KeyA", both }, { "KeyS", both } });
    add_tone_pack("mouse", "test-mouse", { { "MouseLeft", both }, { "MouseWheelUp", "[[200, 300]]" } });
    write_settings({ { "play_on_screen_keyboard", "true" } });
    const std::string settings_before = read_file(data() / "config.json");

    SinkRecorder recorder;
    Process app({ app_path(), "--headless", "--soundpack", "test-tones", "--mouse-soundpack", "test-mouse" }, m_root);
    ASSERT_TRUE(app.wait_for(LISTENING)) << app.out() << app.err();
    EXPECT_NE(app.out().find("🎹 Keyboard soundpack (this run only): keyboard/test-tones\n"), std::string::npos) << app.out();
    EXPECT_NE(app.out().find("🖱️ Mouse soundpack (this run only): mouse/test-mouse\n"), std::string::npos) << app.out();
    wait_until_keys_sound(recorder, app);

    expect_press_and_release(recorder, "keydown a", "keyup a", "key A");
    expect_press_and_release(recorder, "mousedown 1", "mouseup 1", "left button");

    std::size_t mark = recorder.frames();
    xdotool({ "click", "4" });
    auto wheel = recorder.wait_sound(mark);
    ASSERT_TRUE(wheel.has_value()) << "no sound for the wheel step";
    EXPECT_GE(recorder.windows_at(*wheel, SinkRecorder::ms(100), 3000.0), 3);
    std::this_thread::sleep_for(300ms);

    // Ctrl+Alt+M: keys fall silent and the line says so; a second chord restores them.
    xdotool({ "key", "ctrl+alt+m" });
    ASSERT_TRUE(app.wait_for("🔇 Sound off (this session only)\n")) << app.out();
    std::this_thread::sleep_for(200ms);
    mark = recorder.frames();
    xdotool({ "keydown", "a" });
    xdotool({ "keyup", "a" });
    EXPECT_FALSE(recorder.wait_sound(mark, 500ms).has_value()) << "a key sounded while muted";

    xdotool({ "key", "ctrl+alt+m" });
    ASSERT_TRUE(app.wait_for("🔊 Sound on (this session only)\n")) << app.out();
    std::this_thread::sleep_for(200ms);
    expect_press_and_release(recorder, "keydown a", "keyup a", "key A after unmuting");

    // Ctrl+C ends the program and, with it, its input worker.
    auto workers = children_of(app.pid());
    EXPECT_FALSE(workers.empty());
    app.interrupt();
    EXPECT_EQ(app.wait_exit(), 0);
    for (pid_t worker : workers)
        EXPECT_TRUE(process_gone(worker, 3s)) << "input worker " << worker << " outlived the program";
    // Neither the chord nor the packs of the run were saved.
    EXPECT_EQ(read_file(data() / "config.json"), settings_before);
    EXPECT_EQ(app.count("(this session only)"), 2u);
}

TEST_F(ConsoleLayout, PackOptionsEqualToTheSettingsAreNotOverrides)
{
    write_settings({ { "volume", "0.5" } });
    Process app({ app_path(), "--headless", "--soundpack", "eg-oreo", "--mouse-soundpack", "mouse\\ping" }, m_root);
    ASSERT_TRUE(app.wait_for(LISTENING)) << app.out() << app.err();
    EXPECT_NE(app.out().find("🎹 Keyboard soundpack: keyboard/eg-oreo\n"), std::string::npos) << app.out();
    EXPECT_NE(app.out().find("🖱️ Mouse soundpack: mouse/ping\n"), std::string::npos) << app.out();
    EXPECT_NE(app.out().find("🔈 Volume: 50% keyboard, 100% mouse\n"), std::string::npos) << app.out();
    EXPECT_EQ(app.count("this run only"), 0u);
    app.interrupt();
    EXPECT_EQ(app.wait_exit(), 0);
}

TEST_F(ConsoleLayout, APackThatCannotBeDecodedIsReportedAndTheRunGoesOn)
{
    fs::path const pack = m_root / "app" / "soundpacks" / "keyboard" / "broken";
    fs::create_directories(pack);
    std::ofstream(pack / "config.json") << R"({"id": "broken", "name": "Broken", "definition_method": "single", "audio_file": "sound.wav",
        "config_version": "2", "definitions": {"KeyA": {"timing": [[0, 100]]}}})";
    std::ofstream(pack / "sound.wav") << std::string(4096, 'x'); // no audio format at all

    Process app({ app_path(), "--headless", "--soundpack", "broken" }, m_root);
    ASSERT_TRUE(app.wait_for(LISTENING)) << app.out() << app.err();
    EXPECT_TRUE(app.wait_for("❌ Failed to load keyboard pack: Failed to load audio: ")) << app.out() << app.err();
    EXPECT_NE(app.err().find("❌ Failed to load keyboard pack: Failed to load audio: "), std::string::npos) << app.err();
    EXPECT_NE(app.out().find("✅ [Engine] Loaded keyboard soundpack: "), std::string::npos) << "the configured pack stays";
    app.interrupt();
    EXPECT_EQ(app.wait_exit(), 0) << "the run went on until interrupted";
}

TEST_F(ConsoleLayout, SoundOffInTheSettingsIsNotedBeforeListening)
{
    write_settings({ { "enable_sound", "false" } });
    Process app({ app_path(), "--headless" }, m_root);
    ASSERT_TRUE(app.wait_for(LISTENING)) << app.out() << app.err();
    auto note = app.out().find("🔇 Sound is muted in settings - press Ctrl+Alt+M to unmute\n");
    ASSERT_NE(note, std::string::npos) << app.out();
    EXPECT_LT(note, app.out().find(LISTENING));
    app.interrupt();
    EXPECT_EQ(app.wait_exit(), 0);
}

TEST_F(ConsoleLayout, ALinkToTheSameFileIsTheSameInstance)
{
    fs::create_directories(m_root / "elsewhere");
    fs::create_symlink(app_path(), m_root / "elsewhere" / "clackwave");
    Process first({ app_path(), "--headless" }, m_root);
    ASSERT_TRUE(first.wait_for("🔊 Clackwave headless mode")) << first.err();
    Process second({ (m_root / "elsewhere" / "clackwave").string(), "--headless" }, m_root);
    EXPECT_EQ(second.wait_exit(), 0);
    EXPECT_NE(second.err().find("⚠️ Clackwave is already running - close it first, or use the running copy"), std::string::npos)
        << second.err();
    first.interrupt();
    EXPECT_EQ(first.wait_exit(), 0);
}

TEST_F(ConsoleLayout, ConsoleModeDispatchesLinksButLooksForNoThemeFile)
{
    Process app({ app_path(), "--headless", "/tmp/look.kxtheme", "clackwave://nowhere" }, m_root);
    ASSERT_TRUE(app.wait_for(LISTENING)) << app.out() << app.err();
    EXPECT_EQ(app.count("⚠️  Ignoring a link that is not a sound pack or theme link, or a theme file: clackwave://nowhere\n"), 1u)
        << app.err();
    EXPECT_EQ(app.count("look.kxtheme"), 0u) << app.out() << app.err();
    app.interrupt();
    EXPECT_EQ(app.wait_exit(), 0);
}

TEST_F(ConsoleLayout, SecondWindowedLaunchRaisesEvenWithoutALinkOrWhenTheHandOverFails)
{
    Process first({ app_path(), "--headless" }, m_root);
    ASSERT_TRUE(first.wait_for("🔊 Clackwave headless mode")) << first.err();

    Process plain({ app_path() }, m_root);
    EXPECT_EQ(plain.wait_exit(), 0);
    EXPECT_NE(plain.err().find("⚠️ Clackwave is already running - raising its window instead"), std::string::npos) << plain.err();
    EXPECT_FALSE(fs::exists(data() / "pending-deep-link"));

    // A folder where the hand-over file goes: the link cannot be handed over.
    fs::create_directories(data() / "pending-deep-link" / "x");
    Process blocked({ app_path(), "clackwave://install/kx-0123456789abcdef0123456789abcdef" }, m_root);
    EXPECT_EQ(blocked.wait_exit(), 0);
    auto failure = blocked.err().find("⚠️ Could not hand the link over: ");
    auto raising = blocked.err().find("⚠️ Clackwave is already running - raising its window instead");
    EXPECT_NE(failure, std::string::npos) << blocked.err();
    EXPECT_NE(raising, std::string::npos) << blocked.err();
    EXPECT_LT(failure, raising);
    EXPECT_TRUE(fs::is_directory(data() / "pending-deep-link" / "x"));

    first.interrupt();
    EXPECT_EQ(first.wait_exit(), 0);
}
