#include "libs/input/input_worker_host.h"

#include "state/config.h"
#include "state/trace.h"
#include "utils/key_names.h"
#include "utils/log.h"
#include "utils/notice.h"
#include "utils/text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <thread>

namespace libs::input {

namespace {

std::mutex g_source_mutex;
std::function<InputSettings()> g_source;

std::mutex g_slot_mutex;
std::optional<InputSettings> g_slot;
std::atomic<std::uint64_t> g_generation { 0 };

// Reads one pipe line by line; false from `line` stops early.
template<typename OnLine>
RunResult read_lines(int fd, OnLine&& line)
{
    std::string pending;
    char buffer[8192];
    for (;;) {
        auto read = platform::read_some(fd, buffer, sizeof buffer);
        if (read.is_error() && read.error().code() == EINTR)
            continue;
        if (read.is_error())
            return RunResult::ReadFailed;
        std::size_t const got = read.value();
        if (got == 0) {
            // A last line without its LF still counts.
            if (!pending.empty()) {
                if (!utils::is_valid_utf8(pending))
                    return RunResult::ReadFailed;
                if (!line(std::string_view(pending)))
                    return RunResult::ChannelClosed;
            }
            return RunResult::OutputEnded;
        }
        pending.append(buffer, got);
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string_view text(pending.data() + start, end - start);
            if (!text.empty() && text.back() == '\r')
                text.remove_suffix(1);
            if (!utils::is_valid_utf8(text))
                return RunResult::ReadFailed;
            if (!line(text))
                return RunResult::ChannelClosed;
        }
        pending.erase(0, start);
    }
}

void log_worker_stderr(platform::Fd pipe)
{
    (void)read_lines(pipe.get(), [](std::string_view line) {
        utils::warn("[InputWorker] {}", line);
        return true;
    });
}

} // namespace

void set_settings_source(std::function<InputSettings()> source)
{
    std::lock_guard lock(g_source_mutex);
    g_source = std::move(source);
}

InputSettings input_settings_from_config()
{
    std::function<InputSettings()> source;
    {
        std::lock_guard lock(g_source_mutex);
        source = g_source;
    }
    if (source)
        return source();
    auto config = state::current_config();
    return { config.enabled_keyboards, config.enabled_mice, config.play_on_screen_keyboard };
}

void refresh_settings()
{
    InputSettings settings = input_settings_from_config();
    {
        std::lock_guard lock(g_slot_mutex);
        g_slot = std::move(settings);
    }
    g_generation.fetch_add(1);
}

LineFilter::LineFilter(Channels& channels) : m_channels(channels)
{
    m_generation = g_generation.load();
    std::lock_guard lock(g_slot_mutex);
    m_settings = g_slot ? *g_slot : input_settings_from_config();
}

void LineFilter::refresh_if_changed()
{
    std::uint64_t now = g_generation.load();
    if (now == m_generation)
        return;
    {
        std::lock_guard lock(g_slot_mutex);
        if (g_slot)
            m_settings = *g_slot;
    }
    m_generation = now;
}

bool LineFilter::handle_line(std::string_view line)
{
    std::string_view fields[4];
    std::size_t count = 0;
    for (std::size_t start = 0;;) {
        std::size_t tab = line.find('\t', start);
        std::string_view field = line.substr(start,
            tab == std::string_view::npos ? std::string_view::npos : tab - start);
        if (count == 4)
            return true; // more than four fields
        fields[count++] = field;
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
    }
    if (count != 4)
        return true;
    std::string_view kind = fields[0], device = fields[1], name = fields[2], action = fields[3];
    if ((kind != "K" && kind != "M") || (action != "down" && action != "up") || name.empty())
        return true;
    bool keyboard = kind == "K";
    bool press = action == "down";
    // The worker is another process: only names of the key table go on, or
    // a name like "UP:KeyA" would reach the engine as a release. The name is
    // not logged (it may be typed text).
    if (keyboard ? !utils::is_key_name(name) : !utils::is_mouse_name(name)) {
        utils::debug("🔍 [InputWorker] Ignored a line with an unknown key name");
        return true;
    }

    refresh_if_changed();

    if (keyboard && press && device == "-" && !m_settings.play_on_screen_keyboard)
        return true;

    if (keyboard) {
        if (press && name == "KeyM" && m_ctrl && m_alt) {
            (void)m_channels.control.send("TOGGLE_SOUND");
            return true;
        }
        if (name == "ControlLeft" || name == "ControlRight")
            m_ctrl = press;
        else if (name == "AltLeft" || name == "AltRight")
            m_alt = press;
    }

    std::string message;
    char letter = keyboard ? 'K' : 'M';
    auto held = [&](const auto& entry) { return entry.first == letter && entry.second == name; };
    if (press) {
        const auto& enabled = keyboard ? m_settings.enabled_keyboards : m_settings.enabled_mice;
        if (!enabled.empty() && device != "-" && std::find(enabled.begin(), enabled.end(), device) == enabled.end())
            return true;
        // Held once however often it is pressed, so the worker's end releases it once.
        if ((keyboard || name.rfind("MouseWheel", 0) != 0) && std::none_of(m_pressed.begin(), m_pressed.end(), held))
            m_pressed.emplace_back(letter, std::string(name));
        message = std::string(name);
    } else {
        if (std::none_of(m_pressed.begin(), m_pressed.end(), held))
            return true;
        m_pressed.erase(std::remove_if(m_pressed.begin(), m_pressed.end(), held), m_pressed.end());
        message = "UP:" + std::string(name);
    }
    if (keyboard) {
        if (state::enabled())
            state::send_stamp(state::TraceStage::Worker, name, 0.0);
        return m_channels.keyboard.send(std::move(message));
    }
    return m_channels.mouse.send(std::move(message));
}

void LineFilter::release_held()
{
    for (const auto& [letter, name] : m_pressed)
        (void)(letter == 'K' ? m_channels.keyboard : m_channels.mouse).send("UP:" + name);
    m_pressed.clear();
}

utils::Result<platform::Child> spawn_worker()
{
    platform::SpawnOptions options;
    // Our own image even when the file on disk was replaced meanwhile.
    options.program = "/proc/self/exe";
    options.arguments = { "--input-worker" };
    options.stdin_mode = platform::StdStream::Pipe;
    options.stdout_mode = platform::StdStream::Pipe;
    options.stderr_mode = platform::StdStream::Pipe;
    options.die_with_parent = true;
    return platform::spawn(options);
}

void stop_worker(platform::Child& child)
{
    child.stdin_pipe.reset();
    child.stdout_pipe.reset();
    if (child.pid > 0) {
        platform::kill_child(child.pid);
        (void)platform::wait_child(child.pid);
        child.pid = -1;
    }
}

RunResult read_worker_output(platform::Child& child, Channels& channels)
{
    if (child.stderr_pipe)
        std::thread(log_worker_stderr, std::move(child.stderr_pipe)).detach();
    if (!child.stdout_pipe) {
        stop_worker(child);
        return RunResult::ReadFailed;
    }
    LineFilter filter(channels);
    RunResult result = read_lines(child.stdout_pipe.get(),
        [&](std::string_view line) { return filter.handle_line(line); });
    if (result != RunResult::ChannelClosed) {
        child.stdout_pipe.reset();
        filter.release_held();
    }
    stop_worker(child);
    return result;
}

std::chrono::seconds restart_pause(std::uint32_t failures)
{
    if (failures == 0)
        return std::chrono::seconds(1);
    return std::chrono::seconds(1LL << std::min<std::uint32_t>(failures - 1, 30));
}

void supervise(Channels channels, std::function<void()> fallback, const SupervisorDeps& deps)
{
    std::uint32_t failures = 0;
    for (;;) {
        auto started = deps.now();
        auto child = deps.spawn();
        if (!child) {
            ++failures;
            utils::warn("❌ [InputWorker] Failed to spawn worker: {}", child.error().message());
        } else {
            RunResult result = deps.run(*child, channels);
            if (result == RunResult::ChannelClosed)
                return; // the engine is gone; the fallback is dropped unrun
            ++failures;
            if (deps.now() - started >= std::chrono::seconds(30))
                failures = 0;
            utils::warn("⚠️ [InputWorker] Worker exited; restarting");
        }
        if (failures > 4) {
            utils::warn(
                "❌ [InputWorker] Giving up after {} attempts - falling back to keyhook (keyboard input will not work while the app window is focused)",
                failures);
            if (deps.wayland_session && deps.wayland_session()) {
                utils::warn("⚠️ {}", WAYLAND_NEEDS_INPUT_ACCESS);
                utils::push_notice(utils::NoticeKind::Error, WAYLAND_NEEDS_INPUT_ACCESS);
            }
            if (fallback)
                fallback();
            return;
        }
        deps.sleep(restart_pause(failures));
    }
}

void start_worker_host(StringSender keyboard, StringSender mouse, StringSender control, std::function<void()> fallback)
{
    Channels channels { std::move(keyboard), std::move(mouse), std::move(control) };
    std::thread([channels = std::move(channels), fallback = std::move(fallback)]() mutable {
        supervise(std::move(channels), std::move(fallback));
    }).detach();
}

} // namespace libs::input
