#include "libs/mood/ambiance_player.h"

#include "libs/audio/device_manager.h"
#include "platform/file.h"
#include "utils/log.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

namespace libs::mood {

using libs::audio::MoodMixer;
using utils::Error;
using utils::Result;

AmbianceSink& AmbianceSink::operator=(AmbianceSink&& other) noexcept
{
    if (this != &other) {
        reset();
        m_mixer = other.m_mixer;
        m_sink = std::move(other.m_sink);
    }
    return *this;
}

void AmbianceSink::reset()
{
    if (m_sink)
        m_mixer->remove(m_sink);
    m_sink.reset();
}

namespace {

Result<AmbianceStream> open_on(platform::AudioHost& host, const std::optional<std::string>& name,
    MoodMixer::Feeding feeding)
{
    // The output converts from a rate the mixer can work at.
    std::uint32_t rate = host.output_rate(name).value_or(48000);
    if (!media::is_stream_rate(rate))
        rate = 48000;
    AmbianceStream opened;
    opened.mixer = std::make_unique<MoodMixer>(rate, feeding);
    auto stream = host.open_output(name, rate, *opened.mixer, platform::StreamLatency::Relaxed);
    if (stream.is_error())
        return stream.release_error();
    opened.stream = stream.release_value();
    opened.stream->start();
    return opened;
}

} // namespace

Result<AmbianceStream> open_ambiance_stream(const std::optional<std::string>& device)
{
    return open_ambiance_stream_on(platform::system_audio_host(), device);
}

Result<AmbianceStream> open_ambiance_stream_on(platform::AudioHost& host, const std::optional<std::string>& device,
    MoodMixer::Feeding feeding)
{
    if (device) {
        libs::audio::DeviceManager const manager(host);
        auto found = manager.find_device(*device);
        if (found.is_ok() && found.value()) {
            auto opened = open_on(host, *found.value(), feeding);
            if (opened.is_ok())
                return opened;
        }
        utils::warn("❌ [Ambiance] Failed to open device {}, falling back to default", *device);
    }
    auto opened = open_on(host, std::nullopt, feeding);
    if (opened.is_error())
        return Error(fmt::format("Failed to create audio output stream: {}", opened.error().message()));
    return opened;
}

Result<AmbianceSink> start_ambiance_sound(MoodMixer& handle, const std::filesystem::path& path, float volume)
{
    // The decoder opens the file itself; this first look gives the system's
    // own reason when the file is gone or unreadable.
    if (auto opened = platform::open_file(path, platform::OpenMode {}); opened.is_error())
        return Error(
            fmt::format("Failed to open audio file {}: {}", path.string(), std::strerror(opened.error().code())));
    auto reader = media::AudioFileReader::open(path);
    if (reader.is_error())
        return Error(fmt::format("Failed to decode audio: {}", reader.error().message()));
    auto sink = handle.add(reader.release_value(), volume);
    if (sink.is_error())
        return Error(fmt::format("Failed to create audio sink: {}", sink.error().message()));
    return AmbianceSink(handle, sink.release_value());
}

Result<AmbiancePlayer> AmbiancePlayer::open(platform::AudioHost& host, const std::optional<std::string>& device,
    MoodMixer::Feeding feeding)
{
    auto stream = TRY(open_ambiance_stream_on(host, device, feeding));
    return AmbiancePlayer(host, std::move(stream), feeding);
}

const AmbianceSink* AmbiancePlayer::sink(const std::string& id) const
{
    auto it = m_sinks.find(id);
    return it == m_sinks.end() ? nullptr : &it->second;
}

void AmbiancePlayer::play(const state::Play& command)
{
    m_sinks.erase(command.id);
    // The output may have let its device go while nothing played.
    m_stream.stream->wake();
    auto sink = start_ambiance_sound(m_stream.handle(), command.path, command.volume);
    if (sink.is_error()) {
        utils::warn("❌ [Ambiance] Failed to play sound {}: {}", command.id, sink.error().message());
        return;
    }
    m_sinks.insert_or_assign(command.id, sink.release_value());
    utils::info("🎵 [Ambiance] Started playing sound: {}", command.id);
}

void AmbiancePlayer::switch_device(state::SwitchDevice command)
{
    auto opened = open_ambiance_stream_on(*m_host, command.device, m_feeding);
    if (opened.is_error()) {
        utils::warn("❌ [Ambiance] Failed to switch device: {}", opened.error().message());
        return;
    }
    for (auto& [id, sink] : m_sinks)
        sink.stop();
    m_sinks.clear();
    m_stream = opened.release_value();
    for (const state::Play& entry : command.resume) {
        auto sink = start_ambiance_sound(m_stream.handle(), entry.path, entry.volume);
        if (sink.is_error()) {
            utils::warn("❌ [Ambiance] Failed to resume sound {} after device switch: {}", entry.id,
                sink.error().message());
            continue;
        }
        m_sinks.insert_or_assign(entry.id, sink.release_value());
    }
    utils::info("🎵 [Ambiance] Switched output device");
}

void AmbiancePlayer::handle(state::AmbianceCommand command)
{
    struct Visitor {
        AmbiancePlayer& player;
        void operator()(state::Play& c) { player.play(c); }
        void operator()(state::Stop& c)
        {
            auto it = player.m_sinks.find(c.id);
            if (it == player.m_sinks.end())
                return;
            it->second.stop();
            player.m_sinks.erase(it);
            utils::info("🔇 [Ambiance] Stopped sound: {}", c.id);
        }
        void operator()(const state::SetVolume& c)
        {
            if (auto it = player.m_sinks.find(c.id); it != player.m_sinks.end())
                it->second.set_volume(c.volume);
        }
        void operator()(state::SetVolumes& c)
        {
            for (const auto& [id, volume] : c.volumes)
                (*this)(state::SetVolume { id, volume });
        }
        void operator()(state::StopAll&)
        {
            for (auto& [id, sink] : player.m_sinks)
                sink.pause();
        }
        void operator()(state::SwitchDevice& c) { player.switch_device(std::move(c)); }
    };
    Visitor visitor { *this };
    std::visit(visitor, command);
}

void ambiance_thread_on(platform::AudioHost& host, std::optional<std::string> device, state::AmbianceReceiver receiver)
{
    auto player = AmbiancePlayer::open(host, device);
    if (player.is_error()) {
        utils::warn("❌ [Ambiance] Failed to open audio stream: {}", player.error().message());
        return;
    }
    while (auto command = receiver.recv())
        player->handle(std::move(*command));
}

} // namespace libs::mood
