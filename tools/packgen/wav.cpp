#include "wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tools::packgen {

namespace {

void put16(std::string& out, std::uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint32_t get32(const std::string& in, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(in[at + i]);
    return v;
}

std::uint16_t get16(const std::string& in, std::size_t at)
{
    return static_cast<std::uint16_t>(
        static_cast<unsigned char>(in[at]) | (static_cast<unsigned char>(in[at + 1]) << 8));
}

} // namespace

std::string encode_wav(const Buffer& samples, int sample_rate)
{
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + data_bytes);
    out += "RIFF";
    put32(out, 36 + data_bytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, static_cast<std::uint32_t>(sample_rate));
    put32(out, static_cast<std::uint32_t>(sample_rate * 2));
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, data_bytes);
    for (float s : samples) {
        const double v = std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0;
        put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v))));
    }
    return out;
}

std::optional<WavData> read_wav(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    const std::string in((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (in.size() < 12 || in.compare(0, 4, "RIFF") != 0 || in.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    WavData wav;
    std::size_t at = 12;
    while (at + 8 <= in.size()) {
        const std::string id = in.substr(at, 4);
        const std::uint32_t size = get32(in, at + 4);
        const std::size_t body = at + 8;
        if (body + size > in.size())
            return std::nullopt;
        if (id == "fmt " && size >= 16) {
            if (get16(in, body) != 1)
                return std::nullopt;
            wav.channels = get16(in, body + 2);
            wav.sample_rate = static_cast<int>(get32(in, body + 4));
            wav.bits = get16(in, body + 14);
        } else if (id == "data") {
            if (wav.bits != 16 || wav.channels < 1)
                return std::nullopt;
            const std::size_t frame = 2 * static_cast<std::size_t>(wav.channels);
            for (std::size_t i = body; i + frame <= body + size; i += frame)
                wav.samples.push_back(static_cast<float>(static_cast<std::int16_t>(get16(in, i)) / 32767.0));
            return wav;
        }
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

} // namespace tools::packgen
