#include "libs/audio/engine/mixer.h"

#include <algorithm>
#include <cstring>

namespace libs::audio::engine {

Mixer::Mixer()
{
    for (auto& done : m_done)
        done.store(0, std::memory_order_relaxed);
}

std::optional<VoiceId> Mixer::start(VoiceStart const& voice)
{
    for (std::size_t tried = 0; tried < SLOTS; ++tried) {
        std::uint32_t const slot = m_next_slot;
        m_next_slot = static_cast<std::uint32_t>((m_next_slot + 1) % SLOTS);
        if (m_done[slot].load(std::memory_order_acquire) != m_assigned[slot])
            continue;
        std::uint32_t const generation = m_next_generation++;
        if (m_next_generation == 0)
            m_next_generation = 1;
        Command command;
        command.type = Command::Type::Start;
        command.group = static_cast<std::uint8_t>(voice.group);
        command.channels = voice.channels == 0 ? 1 : voice.channels;
        command.slot = slot;
        command.generation = generation;
        command.frames = voice.frames;
        command.fade_in = voice.fade_in;
        command.fade_out = voice.fade_out;
        command.gain = voice.gain;
        command.samples = voice.samples;
        if (!m_commands.push(command))
            return std::nullopt;
        m_assigned[slot] = generation;
        return VoiceId { slot, generation };
    }
    return std::nullopt;
}

bool Mixer::finished(VoiceId id) const
{
    return id.slot >= SLOTS || m_done[id.slot].load(std::memory_order_acquire) == id.generation
        || m_assigned[id.slot] != id.generation;
}

bool Mixer::set_group_gain(VoiceGroup group, float gain, std::uint32_t ramp_frames)
{
    Command command;
    command.type = Command::Type::SetGain;
    command.group = static_cast<std::uint8_t>(group);
    command.gain = gain;
    command.frames = ramp_frames;
    return m_commands.push(command);
}

bool Mixer::fade_out(VoiceId id, std::uint32_t frames)
{
    Command command;
    command.type = Command::Type::FadeOut;
    command.slot = id.slot;
    command.generation = id.generation;
    command.frames = frames;
    return m_commands.push(command);
}

bool Mixer::stop_group(VoiceGroup group)
{
    Command command;
    command.type = Command::Type::StopGroup;
    command.group = static_cast<std::uint8_t>(group);
    return m_commands.push(command);
}

void Mixer::finish(std::uint32_t slot) noexcept
{
    auto& voice = m_voices[slot];
    voice.active = false;
    m_done[slot].store(voice.generation, std::memory_order_release);
}

static void ramp_to(float& gain, float target, std::uint32_t frames, float& step, std::uint32_t& left) noexcept
{
    if (frames == 0) {
        gain = target;
        left = 0;
        step = 0.0f;
        return;
    }
    step = (target - gain) / static_cast<float>(frames);
    left = frames;
}

void Mixer::apply(Command const& command) noexcept
{
    switch (command.type) {
    case Command::Type::Start: {
        auto& voice = m_voices[command.slot];
        voice = Voice {};
        voice.samples = command.samples;
        voice.frames = command.frames;
        voice.fade_in = command.fade_in;
        voice.fade_out = command.fade_out;
        voice.generation = command.generation;
        voice.gain = voice.gain_target = command.gain;
        voice.channels = command.channels;
        voice.group = command.group;
        voice.active = command.frames > 0 && command.samples;
        if (!voice.active)
            m_done[command.slot].store(command.generation, std::memory_order_release);
        break;
    }
    case Command::Type::SetGain:
        for (auto& voice : m_voices)
            if (voice.active && !voice.releasing && voice.group == command.group) {
                voice.gain_target = command.gain;
                ramp_to(voice.gain, command.gain, command.frames, voice.gain_step, voice.ramp_left);
            }
        break;
    case Command::Type::FadeOut: {
        auto& voice = m_voices[command.slot];
        if (!voice.active || voice.generation != command.generation)
            break;
        voice.releasing = true;
        voice.gain_target = 0.0f;
        ramp_to(voice.gain, 0.0f, command.frames, voice.gain_step, voice.ramp_left);
        if (command.frames == 0)
            finish(command.slot);
        break;
    }
    case Command::Type::StopGroup:
        for (std::uint32_t slot = 0; slot < SLOTS; ++slot)
            if (m_voices[slot].active && m_voices[slot].group == command.group)
                finish(slot);
        break;
    }
}

void Mixer::mix(Voice& voice, float* out, std::size_t frames) noexcept
{
    std::uint32_t const last = voice.frames - 1;
    std::size_t const count = std::min<std::size_t>(frames, voice.frames - voice.position);
    float const fade_in = static_cast<float>(voice.fade_in);
    float const fade_out = static_cast<float>(voice.fade_out);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t const frame = voice.position + static_cast<std::uint32_t>(i);
        float envelope = voice.gain;
        if (frame < voice.fade_in)
            envelope *= static_cast<float>(frame) / fade_in;
        if (std::uint32_t const before_last = last - frame; before_last < voice.fade_out)
            envelope *= static_cast<float>(before_last) / fade_out;
        media::PackSample const* sample = voice.samples + static_cast<std::size_t>(frame) * voice.channels;
        float const left = media::from_pack_sample(sample[0]);
        float const right = voice.channels > 1 ? media::from_pack_sample(sample[1]) : left;
        out[2 * i] += left * envelope;
        out[2 * i + 1] += right * envelope;
        if (voice.ramp_left > 0) {
            voice.gain += voice.gain_step;
            if (--voice.ramp_left == 0)
                voice.gain = voice.gain_target;
        }
    }
    voice.position += static_cast<std::uint32_t>(count);
}

void Mixer::render(float* out, std::size_t frames) noexcept
{
    while (auto command = m_commands.pop())
        apply(*command);
    std::memset(out, 0, frames * 2 * sizeof(float));
    std::uint32_t sounding = 0;
    for (std::uint32_t slot = 0; slot < SLOTS; ++slot) {
        auto& voice = m_voices[slot];
        if (!voice.active)
            continue;
        mix(voice, out, frames);
        bool const faded = voice.releasing && voice.ramp_left == 0;
        if (voice.position >= voice.frames || faded)
            finish(slot);
        else
            ++sounding;
    }
    m_sounding.store(sounding, std::memory_order_release);
}

bool Mixer::is_silent() const noexcept
{
    return m_sounding.load(std::memory_order_acquire) == 0 && m_commands.empty();
}

} // namespace libs::audio::engine
