#include "platform/pull_audio_host.h"

#include <fmt/format.h>

#include <algorithm>

namespace platform {

using utils::Error;
using utils::Result;

static Result<std::vector<std::string>> names_where(PullAudioHost const& host, bool PullAudioHost::Device::*kind)
{
    if (host.list_fails)
        return Error("device list unavailable");
    std::vector<std::string> names;
    for (auto const& device : host.devices)
        if (device.*kind)
            names.push_back(device.name);
    return names;
}

Result<std::vector<std::string>> PullAudioHost::output_devices()
{
    return names_where(*this, &Device::output);
}
Result<std::vector<std::string>> PullAudioHost::input_devices()
{
    return names_where(*this, &Device::input);
}

std::optional<std::uint32_t> PullAudioHost::output_rate(const std::optional<std::string>& device)
{
    auto const& name = device ? device : default_output_name;
    if (!name)
        return std::nullopt;
    for (auto const& entry : devices)
        if (entry.output && entry.name == *name)
            return entry.rate;
    return std::nullopt;
}

Result<std::unique_ptr<AudioStream>> PullAudioHost::open_output(const std::optional<std::string>& device,
    std::uint32_t rate, AudioRenderer& renderer, StreamLatency)
{
    auto const& name = device ? device : default_output_name;
    if (!name)
        return Error("no default output device");
    auto found = std::find_if(devices.begin(), devices.end(),
        [&](auto const& d) { return d.output && d.name == *name; });
    if (found == devices.end())
        return Error(fmt::format("no such device: {}", *name));
    if (!found->opens)
        return Error(fmt::format("device busy: {}", *name));
    ++m_opened;
    return std::unique_ptr<AudioStream>(std::make_unique<PullAudioStream>(*this, device, rate, renderer));
}

void PullAudioHost::watch_devices(std::function<void()> changed)
{
    std::lock_guard lock(m_mutex);
    m_watcher = std::move(changed);
}

void PullAudioHost::announce_device_change()
{
    std::function<void()> watcher;
    {
        std::lock_guard lock(m_mutex);
        watcher = m_watcher;
    }
    if (watcher)
        watcher();
}

PullAudioStream* PullAudioHost::current()
{
    std::lock_guard lock(m_mutex);
    return m_streams.empty() ? nullptr : m_streams.back();
}

std::vector<float> PullAudioHost::pull(std::size_t frames)
{
    auto* stream = current();
    return stream ? stream->pull(frames) : std::vector<float> {};
}

PullAudioStream::PullAudioStream(PullAudioHost& host, std::optional<std::string> device, std::uint32_t rate,
    AudioRenderer& renderer)
    : m_host(host)
    , m_device(std::move(device))
    , m_rate(rate)
    , m_renderer(renderer)
{
    std::lock_guard lock(m_host.m_mutex);
    m_host.m_streams.push_back(this);
}

PullAudioStream::~PullAudioStream()
{
    std::lock_guard lock(m_host.m_mutex);
    std::erase(m_host.m_streams, this);
}

std::vector<float> PullAudioStream::pull(std::size_t frames)
{
    std::vector<float> out(frames * 2, 0.0f);
    if (m_started && !m_suspended)
        m_renderer.render(out.data(), frames);
    return out;
}

} // namespace platform
