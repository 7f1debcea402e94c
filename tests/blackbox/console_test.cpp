// Console mode from outside: the staged program in a temporary copy of the
// installed layout, its output read while it runs. The sound test starts
// its own X display and PulseAudio null sink, types with xdotool and records
// the sink's monitor with parec.

#include "support/process.h"
#include "support/session.h"
#include "support/stage.h"
#include "support/temp_dir.h"
#include "support/wav.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string LISTENING = "✅ Listening. Ctrl+Alt+M mutes, Ctrl+C exits.";

// The program (or a tool) started in a folder, with our environment.
class Process : public test::Process {
public:
    Process(const std::vector<std::string>& argv, const fs::path& cwd) : test::Process(argv, in(cwd)) {}
    bool wait_for(std::string_view text, std::chrono::milliseconds limit = 10s) { return wait_for_line(text, limit); }
    // The exit code, or nothing when it did not end in time (or died of a signal: -signal).
    std::optional<int> wait_exit(std::chrono::milliseconds limit = 10s) { return wait_exit_code(limit); }

private:
    static test::SpawnOptions in(const fs::path& cwd)
    {
        test::SpawnOptions options;
        options.cwd = cwd;
        return options;
    }
};

using test::run_command;

void xdotool(std::initializer_list<std::string> args)
{
    std::vector<std::string> argv { "xdotool" };
    argv.insert(argv.end(), args);
    ASSERT_EQ(run_command(argv), 0);
}

// The sink's monitor as it plays, 48 kHz stereo float, with a low-latency
// stream kept open so the null sink runs from the start.
//
// Every wait here is for something recorded, bounded generously: on a busy
// machine the sound server and the program may lag for seconds, and what
// counts is what was played, not how soon.
class SinkRecorder {
public:
    static constexpr int RATE = 48000;
    static constexpr float THRESHOLD = 0.01f; // -40 dBFS
    static constexpr auto WAIT = 20s;

    SinkRecorder()
        : m_keepalive({ "pacat", "--latency-msec=5", "-d", "test_out", "/dev/zero" }, fs::current_path())
        , m_parec({ "parec", "-d", "test_out.monitor", "--format=float32le", "--rate=48000", "--channels=2" },
              fs::current_path())
    {
        // The null sink stays silent for about 2 s after the first stream
        // connects; the monitor's first frames say it plays.
        m_flowing = wait_frames(1, 30s);
    }

    bool flowing() const { return m_flowing; }

    std::size_t frames() const
    {
        std::size_t n = 0;
        read([&](const Samples& s) { n = s.frames(); });
        return n;
    }

    // The first loud frame at or after `from`, waiting up to `timeout`.
    std::optional<std::size_t> wait_sound(std::size_t from, std::chrono::milliseconds timeout = WAIT)
    {
        std::optional<std::size_t> found;
        std::size_t checked = from;
        m_parec.wait_output(
            [&](const std::string& out, const std::string&) {
                Samples s { out };
                for (; checked < s.frames(); ++checked) {
                    if (s.loud(checked)) {
                        found = checked;
                        return true;
                    }
                }
                return false;
            },
            timeout);
        return found;
    }

    // Waits until the sink has been quiet for `span` frames in a row (what
    // played before has faded); false when it is still sounding at the end.
    bool wait_quiet(std::size_t span = ms(50)) { return sound_end(frames(), span).has_value(); }

    // The frame after the last loud one of the sound that starts at `from`:
    // the sound has ended once `quiet_span` quiet frames follow it. Gaps
    // shorter than that (the output dropping out on a busy machine) are
    // part of the sound.
    std::optional<std::size_t> sound_end(std::size_t from, std::size_t quiet_span)
    {
        std::size_t end = from;
        std::size_t checked = from;
        bool ended = m_parec.wait_output(
            [&](const std::string& out, const std::string&) {
                Samples s { out };
                for (; checked < s.frames(); ++checked) {
                    if (s.loud(checked))
                        end = checked + 1;
                }
                return s.frames() >= end + quiet_span;
            },
            WAIT);
        if (!ended)
            return std::nullopt;
        return end;
    }

    // How many frames of [from, to) are loud.
    std::size_t loud_frames(std::size_t from, std::size_t to) const
    {
        std::size_t count = 0;
        read([&](const Samples& s) {
            for (std::size_t i = from; i < to && i < s.frames(); ++i)
                count += s.loud(i) ? 1 : 0;
        });
        return count;
    }

    // The tone's frequency from the median distance between its sign changes
    // over `count` frames (a drop-out of the output under load stretches one
    // distance only); samples near zero are passed over so noise between
    // tones counts for nothing.
    double frequency(std::size_t from, std::size_t count)
    {
        if (!wait_frames(from + count))
            return -1.0;
        std::vector<std::size_t> half_periods;
        read([&](const Samples& s) {
            int sign = 0;
            std::size_t changed_at = 0;
            for (std::size_t i = from; i < from + count && i < s.frames(); ++i) {
                float left = s.at(i, 0);
                if (std::fabs(left) < 2 * THRESHOLD)
                    continue;
                int now = left < 0 ? -1 : 1;
                if (sign != 0 && now != sign) {
                    if (changed_at != 0)
                        half_periods.push_back(i - changed_at);
                    changed_at = i;
                }
                sign = now;
            }
        });
        if (half_periods.size() < 2)
            return 0.0;
        auto middle = half_periods.begin() + std::ptrdiff_t(half_periods.size() / 2);
        std::nth_element(half_periods.begin(), middle, half_periods.end());
        return RATE / (2.0 * double(*middle));
    }

    // How many 10 ms windows of the stretch hold a tone within 10 % of
    // `hz`. Counting windows keeps a short drop-out of the output from
    // spoiling the measurement.
    // -1 when the stretch was never recorded whole.
    int windows_at(std::size_t from, std::size_t count, double hz)
    {
        if (!wait_frames(from + count))
            return -1;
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
            wait_frames(at + ms(5));
            float peak = 0;
            read([&](const Samples& s) {
                for (std::size_t i = at; i < at + ms(5) && i < s.frames(); ++i)
                    peak = std::max(peak, std::fabs(s.at(i, 0)));
            });
            text += std::to_string(int(frequency(at, ms(5)))) + "/" + std::to_string(int(peak * 100)) + " ";
        }
        return text;
    }

    static std::size_t ms(int milliseconds) { return std::size_t(milliseconds) * RATE / 1000; }

private:
    // The recorded bytes seen as stereo float frames.
    struct Samples {
        const std::string& bytes;
        std::size_t frames() const { return bytes.size() / (2 * sizeof(float)); }
        float at(std::size_t frame, int channel) const
        {
            float value;
            std::memcpy(&value, bytes.data() + (2 * frame + std::size_t(channel)) * sizeof(float), sizeof value);
            return value;
        }
        bool loud(std::size_t frame) const
        {
            return std::fabs(at(frame, 0)) > THRESHOLD || std::fabs(at(frame, 1)) > THRESHOLD;
        }
    };

    void read(const std::function<void(const Samples&)>& use) const
    {
        m_parec.read_output([&](const std::string& out, const std::string&) { use(Samples { out }); });
    }

    bool wait_frames(std::size_t n, std::chrono::milliseconds timeout = WAIT)
    {
        return m_parec.wait_output(
            [&](const std::string& out, const std::string&) { return Samples { out }.frames() >= n; }, timeout);
    }

    Process m_keepalive;
    Process m_parec;
    bool m_flowing = false;
};

using test::children_of;

bool process_gone(pid_t pid, std::chrono::milliseconds timeout)
{
    return test::eventually([&] { return !test::alive(pid); }, timeout);
}

using test::read_file;

std::size_t count_of(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// A 48 kHz mono 16-bit WAV: 0-100 ms a 1 kHz tone (press), 100-200 ms
// silence, 200-300 ms a 3 kHz tone (release).
void write_tone_wav(const fs::path& path)
{
    const std::uint32_t rate = 48000;
    auto press = test::sine16(1000, 12000.0 / 32767, rate, rate / 10, 1);
    auto release = test::sine16(3000, 12000.0 / 32767, rate, rate / 10, 1);
    std::vector<std::int16_t> samples(rate * 3 / 10, 0);
    std::copy(press.begin(), press.end(), samples.begin());
    std::copy(release.begin(), release.end(), samples.begin() + rate / 5);
    test::write_wav_pcm16(path, samples, 1, rate);
}

// A copy of the staged program in a temp folder, with its own per-user folders.
class ConsoleLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = m_temp.path();
        fs::create_directories(m_root / "home");
        test::copy_stage(m_root / "app");
        m_env.emplace();
        m_env->set("XDG_DATA_HOME", (m_root / "home" / "share").string());
        m_env->set("XDG_CONFIG_HOME", (m_root / "home" / "config").string());
        m_env->set("HOME", (m_root / "home").string());
        // Console mode needs no session bus, and SDL's connection to one it
        // has to launch first can block the engine's start for a minute on
        // a busy machine.
        m_env->set("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }
    void TearDown() override { m_env.reset(); }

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
            entries += std::string(entries.empty() ? "" : ",\n") + "    \"" + key + "\": { \"timing\": " + timing
                + " }";
        std::ofstream(dir / "config.json")
            << "{\n  \"id\": \"" << folder << "\",\n  \"name\": \"Test tones\",\n"
            << "  \"audio_file\": \"tones.wav\",\n  \"definition_method\": \"single\",\n"
            << "  \"soundpack_type\": \"" << (kind == "mouse" ? "Mouse" : "Keyboard") << "\",\n"
            << "  \"config_version\": \"2\",\n  \"definitions\": {\n"
            << entries << "\n  }\n}\n";
    }

    // Once the engine has its packs and the worker listens, the first key
    // sounds: a key typed before would wait in the channel and sound late.
    void wait_until_keys_sound(SinkRecorder& recorder, Process& app)
    {
        for (std::string line : { "✅ [Engine] Loaded keyboard soundpack: Test tones\n",
                 "✅ [Engine] Loaded mouse soundpack: Test tones\n", "Raw Input registered" })
            ASSERT_TRUE(app.wait_for(line, 60s)) << line << "\n" << app.out() << app.err();
        std::size_t mark = recorder.frames();
        xdotool({ "keydown", "s" });
        xdotool({ "keyup", "s" });
        ASSERT_TRUE(recorder.wait_sound(mark)) << "no key ever sounded\n" << app.out() << app.err();
        ASSERT_TRUE(recorder.wait_quiet()) << "the key sound did not end";
    }

    // Press then release of one key: the press plays the 1 kHz segment, the
    // release the 3 kHz one, each 100 ms long. The press is the first sound
    // recorded since the frame `since` (by default: since now). What counts is what
    // each sound holds, not how long it took to play: on a busy machine the
    // output drops out now and then, which spreads a sound out with gaps.
    void expect_press_and_release(SinkRecorder& recorder, const std::string& down, const std::string& up,
        const std::string& what, std::size_t since = SIZE_MAX)
    {
        SCOPED_TRACE(what);
        struct Step {
            const char* name;
            const std::string& action;
            double tone;
            double other;
        };
        for (const Step& step : { Step { "press", down, 1000.0, 3000.0 }, Step { "release", up, 3000.0, 1000.0 } }) {
            SCOPED_TRACE(step.name);
            std::size_t const from = since != SIZE_MAX ? since : recorder.frames();
            since = SIZE_MAX;
            xdotool({ step.action.substr(0, step.action.find(' ')), step.action.substr(step.action.find(' ') + 1) });
            auto start = recorder.wait_sound(from);
            ASSERT_TRUE(start.has_value()) << "no sound";
            // Longer than the silence between the file's two tones, so a
            // segment running on into the other tone is one sound.
            auto end = recorder.sound_end(*start, SinkRecorder::ms(150));
            ASSERT_TRUE(end.has_value()) << "the sound did not end";
            auto const profile = [&] {
                return recorder.profile(*start - SinkRecorder::ms(20), *end - *start + SinkRecorder::ms(40));
            };
            // Its own tone, none of the other one, and no more of it than the segment holds.
            EXPECT_GE(recorder.windows_at(*start, SinkRecorder::ms(100), step.tone), 3) << profile();
            EXPECT_EQ(recorder.windows_at(*start, *end - *start, step.other), 0) << profile();
            EXPECT_LE(recorder.loud_frames(*start, *end), SinkRecorder::ms(110)) << "segment too long: " << profile();
        }
    }

    test::TempDir m_temp;
    fs::path m_root;
    std::optional<test::ScopedEnv> m_env;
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
    EXPECT_NE(second.err().find("⚠️ Clackwave is already running - raising its window instead"), std::string::npos)
        << second.err();

    // The running copy was woken, took the link from the file and dispatched it.
    EXPECT_TRUE(first.wait_for(
        "⚠️  Ignoring a link that is not a sound pack or theme link, or a theme file: clackwave://nowhere/at-all"))
        << first.err();
    EXPECT_FALSE(fs::exists(data() / "pending-deep-link"));

    first.interrupt();
    EXPECT_EQ(first.wait_exit(), 0);
}

TEST_F(ConsoleLayout, ParallelSecondLaunchesEachHandTheirLinkOverOnce)
{
    fs::create_directories(data());
    Process first({ app_path(), "--headless" }, m_root);
    ASSERT_TRUE(first.wait_for("🔊 Clackwave headless mode")) << first.out() << first.err();

    // Links the running copy cannot use: each one it takes shows as its own warning.
    constexpr int LAUNCHES = 40;
    auto link = [](int n) { return "clackwave://nowhere/launch-" + std::to_string(n) + "-end"; };
    std::vector<std::unique_ptr<Process>> launches;
    for (int n = 0; n < LAUNCHES; ++n)
        launches.push_back(std::make_unique<Process>(std::vector<std::string> { app_path(), link(n) }, m_root));
    for (auto& launch : launches)
        EXPECT_EQ(launch->wait_exit(60s), 0) << launch->err();

    const std::string warning = "⚠️  Ignoring a link that is not a sound pack or theme link, or a theme file: ";
    EXPECT_TRUE(test::eventually([&] { return first.count(warning) >= std::size_t(LAUNCHES); }, 60s)) << first.err();
    // Time for a late duplicate to show.
    std::this_thread::sleep_for(1s);
    for (int n = 0; n < LAUNCHES; ++n)
        EXPECT_EQ(first.count(warning + link(n) + "\n"), 1u) << link(n);
    EXPECT_EQ(first.count(warning), std::size_t(LAUNCHES));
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
    test::Session session;
    ASSERT_TRUE(session.ready()) << "Xvfb and pulseaudio are needed (scripts/install-deps.sh)";
    // Press 1 kHz, release 3 kHz (S the other way round); a wheel step plays
    // the 3 kHz segment.
    const std::string both = "[[0, 100], [200, 300]]";
    add_tone_pack("keyboard", "test-tones", { { "KeyA", both }, { "KeyS", "[[200, 300], [0, 100]]" } });
    add_tone_pack("mouse", "test-mouse", { { "MouseLeft", both }, { "MouseWheelUp", "[[200, 300]]" } });
    write_settings({ { "play_on_screen_keyboard", "true" } });
    const std::string settings_before = read_file(data() / "config.json");
    // The trace tells when the engine has handled a key, sounding or not.
    m_env->set("CLACKWAVE_TRACE", "1");

    SinkRecorder recorder;
    ASSERT_TRUE(recorder.flowing()) << "the null sink never played";
    Process app({ app_path(), "--headless", "--soundpack", "test-tones", "--mouse-soundpack", "test-mouse" }, m_root);
    ASSERT_TRUE(app.wait_for(LISTENING, 60s)) << app.out() << app.err();
    EXPECT_NE(app.out().find("🎹 Keyboard soundpack (this run only): keyboard/test-tones\n"), std::string::npos)
        << app.out();
    EXPECT_NE(app.out().find("🖱️ Mouse soundpack (this run only): mouse/test-mouse\n"), std::string::npos) << app.out();
    std::smatch found;
    const std::string err = app.err();
    ASSERT_TRUE(std::regex_search(err, found, std::regex("detail log: (\\S+)\n"))) << err;
    const fs::path trace = found[1].str();
    wait_until_keys_sound(recorder, app);

    expect_press_and_release(recorder, "keydown a", "keyup a", "key A");
    expect_press_and_release(recorder, "mousedown 1", "mouseup 1", "left button");

    std::size_t mark = recorder.frames();
    xdotool({ "click", "4" });
    auto wheel = recorder.wait_sound(mark);
    ASSERT_TRUE(wheel.has_value()) << "no sound for the wheel step";
    EXPECT_GE(recorder.windows_at(*wheel, SinkRecorder::ms(100), 3000.0), 3);
    ASSERT_TRUE(recorder.wait_quiet());

    // Ctrl+Alt+M: keys fall silent and the line says so; a second chord restores them.
    xdotool({ "key", "ctrl+alt+m" });
    ASSERT_TRUE(app.wait_for("🔇 Sound off (this session only)\n", 60s)) << app.out();
    ASSERT_TRUE(recorder.wait_quiet());
    const std::size_t muted_from = recorder.frames();
    // S while muted, until the engine has handled its press and release.
    auto handled_s = [&] { return count_of(read_file(trace), "\tui_event\tKeyS\t"); };
    const std::size_t handled_before = handled_s();
    xdotool({ "keydown", "s" });
    xdotool({ "keyup", "s" });
    EXPECT_TRUE(test::eventually([&] { return handled_s() >= handled_before + 2; }, 60s)) << read_file(trace);

    xdotool({ "key", "ctrl+alt+m" });
    ASSERT_TRUE(app.wait_for("🔊 Sound on (this session only)\n", 60s)) << app.out();
    // The first sound since the mute is A's press: S, whose press would
    // have played 3 kHz, made none.
    expect_press_and_release(recorder, "keydown a", "keyup a", "key A after unmuting", muted_from);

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
    std::ofstream(pack / "config.json")
        << R"({"id": "broken", "name": "Broken", "definition_method": "single", "audio_file": "sound.wav",
        "config_version": "2", "definitions": {"KeyA": {"timing": [[0, 100]]}}})";
    std::ofstream(pack / "sound.wav") << std::string(4096, 'x'); // no audio format at all

    Process app({ app_path(), "--headless", "--soundpack", "broken" }, m_root);
    ASSERT_TRUE(app.wait_for(LISTENING)) << app.out() << app.err();
    EXPECT_TRUE(app.wait_for("❌ Failed to load keyboard pack: Failed to load audio: ")) << app.out() << app.err();
    EXPECT_NE(app.err().find("❌ Failed to load keyboard pack: Failed to load audio: "), std::string::npos)
        << app.err();
    EXPECT_NE(app.out().find("✅ [Engine] Loaded keyboard soundpack: "), std::string::npos)
        << "the configured pack stays";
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
    EXPECT_NE(second.err().find("⚠️ Clackwave is already running - close it first, or use the running copy"),
        std::string::npos)
        << second.err();
    first.interrupt();
    EXPECT_EQ(first.wait_exit(), 0);
}

TEST_F(ConsoleLayout, ConsoleModeDispatchesLinksButLooksForNoThemeFile)
{
    Process app({ app_path(), "--headless", "/tmp/look.kxtheme", "clackwave://nowhere" }, m_root);
    ASSERT_TRUE(app.wait_for(LISTENING)) << app.out() << app.err();
    EXPECT_EQ(
        app.count("⚠️  Ignoring a link that is not a sound pack or theme link, or a theme file: clackwave://nowhere\n"),
        1u)
        << app.err();
    EXPECT_EQ(app.count("look.kxtheme"), 0u) << app.out() << app.err();
    app.interrupt();
    EXPECT_EQ(app.wait_exit(), 0);
}

TEST_F(ConsoleLayout, SecondWindowedLaunchRaisesEvenWithoutALinkOrWhenTheHandOverFails)
{
    // A runtime folder of this test's own, so its socket can be taken away.
    const fs::path runtime = m_root / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    m_env->set("XDG_RUNTIME_DIR", runtime.string());
    Process first({ app_path(), "--headless" }, m_root);
    ASSERT_TRUE(first.wait_for("🔊 Clackwave headless mode")) << first.err();

    Process plain({ app_path() }, m_root);
    EXPECT_EQ(plain.wait_exit(), 0);
    EXPECT_NE(plain.err().find("⚠️ Clackwave is already running - raising its window instead"), std::string::npos)
        << plain.err();
    EXPECT_FALSE(fs::exists(data() / "pending-deep-link"));

    // The running copy cannot be reached (its socket is gone) and a folder
    // stands where the hand-over file goes: the link cannot be handed over.
    std::size_t sockets = 0;
    for (const auto& entry : fs::directory_iterator(runtime / "clackwave")) {
        if (entry.path().extension() == ".sock")
            sockets += fs::remove(entry.path()) ? 1 : 0;
    }
    ASSERT_EQ(sockets, 1u);
    fs::create_directories(data() / "pending-deep-link" / "x");
    Process blocked({ app_path(), "clackwave://install/kx-0123456789abcdef0123456789abcdef" }, m_root);
    EXPECT_EQ(blocked.wait_exit(), 0);
    auto failure = blocked.err().find("⚠️ Could not hand the link over: ");
    auto raising = blocked.err().find("⚠️ Clackwave is already running - raising its window instead");
    EXPECT_NE(failure, std::string::npos) << blocked.err();
    EXPECT_NE(raising, std::string::npos) << blocked.err();
    EXPECT_LT(failure, raising);
    EXPECT_TRUE(fs::is_directory(data() / "pending-deep-link" / "x"));

    // Without the folder the link waits in the file, for the next start that
    // brings no link of its own.
    fs::remove_all(data() / "pending-deep-link");
    Process left({ app_path(), "clackwave://nowhere/left-for-later" }, m_root);
    EXPECT_EQ(left.wait_exit(), 0);
    EXPECT_EQ(left.err().find("Could not hand the link over"), std::string::npos) << left.err();
    EXPECT_TRUE(fs::exists(data() / "pending-deep-link"));
    first.interrupt();
    EXPECT_EQ(first.wait_exit(), 0);
    EXPECT_EQ(first.count("left-for-later"), 0u) << first.err();

    Process next({ app_path(), "--headless" }, m_root);
    ASSERT_TRUE(next.wait_for(LISTENING)) << next.err();
    EXPECT_EQ(
        next.count(
            "⚠️  Ignoring a link that is not a sound pack or theme link, or a theme file: clackwave://nowhere/left-for-later\n"),
        1u)
        << next.err();
    EXPECT_FALSE(fs::exists(data() / "pending-deep-link"));
    next.interrupt();
    EXPECT_EQ(next.wait_exit(), 0);
}
