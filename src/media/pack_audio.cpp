#include "media/pack_audio.h"

#include "media/resampler.h"

#include <algorithm>

namespace media {

std::vector<PackSample> to_pack_samples(std::span<const float> samples)
{
    std::vector<PackSample> converted(samples.size());
    std::transform(samples.begin(), samples.end(), converted.begin(), to_pack_sample);
    return converted;
}

std::vector<float> from_pack_samples(std::span<const PackSample> samples)
{
    std::vector<float> converted(samples.size());
    std::transform(samples.begin(), samples.end(), converted.begin(), from_pack_sample);
    return converted;
}

PackAudio make_pack_audio(std::span<const float> samples, std::uint16_t channels, std::uint32_t sample_rate)
{
    return { std::make_shared<const std::vector<PackSample>>(to_pack_samples(samples)), channels, sample_rate };
}

std::vector<float> convert_audio_format(std::span<const float> samples, std::uint16_t source_channels,
    std::uint32_t source_rate, std::uint16_t target_channels, std::uint32_t target_rate)
{
    if (source_channels == target_channels && source_rate == target_rate)
        return { samples.begin(), samples.end() };
    std::size_t const from = std::max<std::uint16_t>(source_channels, 1);
    std::size_t const to = std::max<std::uint16_t>(target_channels, 1);
    std::vector<float> converted;
    if (from == to) {
        converted.assign(samples.begin(), samples.end());
    } else if (source_channels < 2 && target_channels == 2) {
        converted.reserve(samples.size() * 2);
        for (float s : samples) {
            converted.push_back(s);
            converted.push_back(s);
        }
    } else if (source_channels == 2 && target_channels < 2) {
        converted.reserve(samples.size() / 2 + 1);
        std::size_t i = 0;
        for (; i + 1 < samples.size(); i += 2)
            converted.push_back((samples[i] + samples[i + 1]) * 0.5f);
        if (i < samples.size())
            converted.push_back(samples[i]);
    } else {
        for (std::size_t i = 0; i < samples.size(); i += from) {
            std::size_t const size = std::min(from, samples.size() - i);
            float sum = 0.0f;
            for (std::size_t k = 0; k < size; ++k)
                sum += samples[i + k];
            converted.insert(converted.end(), to, sum / static_cast<float>(size));
        }
    }
    if (source_rate == target_rate)
        return converted;
    return resample(converted, static_cast<std::uint16_t>(to), source_rate, target_rate);
}

} // namespace media
