#include "support/wav.h"

#include "support/temp_dir.h"

#include <cmath>

namespace test {

namespace {

void put16(std::string& out, std::uint16_t v)
{
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}

void put32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

} // namespace

std::string wav_header(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
    std::uint32_t data_bytes)
{
    std::uint16_t const block = std::uint16_t(channels * (bits / 8));
    std::string out = "RIFF";
    put32(out, 36 + data_bytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, format);
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * block);
    put16(out, block);
    put16(out, bits);
    out += "data";
    put32(out, data_bytes);
    return out;
}

std::string wav_pcm16(const std::vector<std::int16_t>& samples, std::uint16_t channels, std::uint32_t rate)
{
    std::string out = wav_header(1, channels, rate, 16, std::uint32_t(samples.size() * 2));
    for (std::int16_t s : samples)
        put16(out, std::uint16_t(s));
    return out;
}

void write_wav_pcm16(const std::filesystem::path& path, const std::vector<std::int16_t>& samples,
    std::uint16_t channels, std::uint32_t rate)
{
    write_file(path, wav_pcm16(samples, channels, rate));
}

std::vector<std::int16_t> sine16(double frequency, double amplitude, std::uint32_t rate, std::uint32_t frames,
    std::uint16_t channels)
{
    std::vector<std::int16_t> samples;
    samples.reserve(std::size_t(frames) * channels);
    for (std::uint32_t i = 0; i < frames; ++i) {
        auto const value = std::int16_t(std::lround(amplitude * 32767.0 * std::sin(2 * M_PI * frequency * i / rate)));
        for (std::uint16_t c = 0; c < channels; ++c)
            samples.push_back(value);
    }
    return samples;
}

} // namespace test
