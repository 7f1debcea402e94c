#include "media/wav.h"
#include "platform/file.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace media {

using utils::Error;
using utils::Result;

namespace {

constexpr std::uint16_t TAG_PCM = 0x0001;
constexpr std::uint16_t TAG_FLOAT = 0x0003;
constexpr std::uint16_t TAG_ALAW = 0x0006;
constexpr std::uint16_t TAG_MULAW = 0x0007;
constexpr std::uint16_t TAG_EXTENSIBLE = 0xfffe;

// The tail every KSDATAFORMAT_SUBTYPE GUID of a classic format tag shares;
// the tag itself is its first two bytes.
constexpr unsigned char SUBTYPE_TAIL[14] = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38,
    0x9b, 0x71 };

// A file made of nothing but empty chunks would otherwise be walked for as
// long as it is big.
constexpr int MAX_CHUNKS = 4096;
constexpr std::uint16_t MAX_CHANNELS = 1024;
// Bytes of sample data read and converted at a time.
constexpr std::size_t BLOCK_BYTES = 64 * 1024;

std::uint16_t le16(const unsigned char* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}
std::uint32_t le32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Reads exactly `size` bytes at `offset`; false on a short read or an error.
bool read_exact(int fd, void* buffer, std::size_t size, std::uint64_t offset)
{
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        auto const n = platform::read_some_at(fd, out + done, size - done, offset + done);
        if (n && n.value() > 0) {
            done += n.value();
            continue;
        }
        if (n.is_error() && n.error().code() == EINTR)
            continue;
        return false;
    }
    return true;
}

// The same fixed scalings as the general decoder uses for each sample format.
float sample_at(const unsigned char* p, const WavLayout& layout)
{
    switch (layout.encoding) {
    case WavLayout::Encoding::Unsigned8:
        return (static_cast<float>(p[0]) - 128.0f) * 0.0078125f;
    case WavLayout::Encoding::Float32: {
        float value;
        std::uint32_t const bits = le32(p);
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    case WavLayout::Encoding::Signed:
        switch (layout.sample_bytes) {
        case 2:
            return static_cast<float>(static_cast<std::int16_t>(le16(p))) / 32767.0f;
        case 3: {
            std::uint32_t const raw = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
            std::int32_t const s24 = static_cast<std::int32_t>(raw << 8) >> 8;
            return static_cast<float>(s24) / 8388607.0f;
        }
        default: {
            auto const s32 = static_cast<std::int32_t>(le32(p));
            // 24 valid bits arrive left-aligned in 32.
            if (layout.valid_bits > 0 && layout.valid_bits <= 24)
                return static_cast<float>(s32 >> 8) / 8388607.0f;
            return static_cast<float>(s32) * (1.0f / 2147483648.0f);
        }
        }
    case WavLayout::Encoding::OtherPcm:
        break;
    }
    return 0.0f;
}

class WavSource final : public AudioSource {
public:
    WavSource(platform::Fd fd, const WavLayout& layout)
        : m_fd(std::move(fd))
        , m_layout(layout)
        , m_frame_bytes(std::size_t(layout.channels) * layout.sample_bytes)
        , m_block_frames(std::max<std::size_t>(1, BLOCK_BYTES / m_frame_bytes))
    {
    }

    std::uint16_t channels() const override { return m_layout.channels == 1 ? 1 : 2; }
    std::uint32_t sample_rate() const override { return m_layout.sample_rate; }
    std::size_t expected_samples() const override { return static_cast<std::size_t>(m_layout.frames) * channels(); }

    bool decode_more(std::vector<float>& out) override
    {
        std::uint64_t const left = m_layout.frames - m_position;
        if (left == 0)
            return false;
        std::size_t const frames = static_cast<std::size_t>(std::min<std::uint64_t>(left, m_block_frames));
        m_bytes.resize(frames * m_frame_bytes);
        // A read error inside the file counts as its end.
        if (!read_exact(m_fd.get(), m_bytes.data(), m_bytes.size(),
                m_layout.data_offset + m_position * m_frame_bytes)) {
            m_position = m_layout.frames;
            return false;
        }
        m_position += frames;
        std::size_t const right = m_layout.channels > 1 ? m_layout.sample_bytes : 0;
        std::size_t const base = out.size();
        const unsigned char* frame = m_bytes.data();
        if (channels() == 1) {
            out.resize(base + frames);
            for (std::size_t i = 0; i < frames; ++i, frame += m_frame_bytes)
                out[base + i] = sample_at(frame, m_layout);
        } else {
            out.resize(base + 2 * frames);
            for (std::size_t i = 0; i < frames; ++i, frame += m_frame_bytes) {
                out[base + 2 * i] = sample_at(frame, m_layout);
                out[base + 2 * i + 1] = sample_at(frame + right, m_layout);
            }
        }
        return true;
    }

    Result<void> rewind() override
    {
        m_position = 0;
        return utils::ok();
    }

private:
    platform::Fd m_fd;
    WavLayout m_layout;
    std::size_t m_frame_bytes;
    std::size_t m_block_frames;
    std::uint64_t m_position = 0; // in frames
    std::vector<unsigned char> m_bytes;
};

} // namespace

bool looks_like_wav(int fd)
{
    unsigned char head[12];
    return read_exact(fd, head, sizeof head, 0) && std::memcmp(head, "RIFF", 4) == 0
        && std::memcmp(head + 8, "WAVE", 4) == 0;
}

Result<WavLayout> read_wav_layout(int fd, std::uint64_t file_size, const std::filesystem::path& path)
{
    auto damaged = [&](std::string_view why) {
        return Error(fmt::format("Failed to probe format for '{}': damaged WAV header: {} (file size: {} bytes)",
            path.string(), why, file_size));
    };

    unsigned char format[40] = {};
    std::uint32_t format_size = 0;
    bool have_format = false;
    std::uint64_t offset = 12;
    std::uint64_t data_offset = 0;
    std::uint64_t data_bytes = 0;
    bool have_data = false;
    for (int chunk = 0; chunk < MAX_CHUNKS && offset + 8 <= file_size; ++chunk) {
        unsigned char header[8];
        if (!read_exact(fd, header, sizeof header, offset))
            return damaged("cannot read a chunk header");
        std::uint32_t const size = le32(header + 4);
        std::uint64_t const body = offset + 8;
        if (std::memcmp(header, "fmt ", 4) == 0) {
            if (size < 16)
                return damaged("format chunk too short");
            format_size = std::min<std::uint32_t>(size, sizeof format);
            if (body + format_size > file_size || !read_exact(fd, format, format_size, body))
                return damaged("format chunk cut short");
            have_format = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            if (!have_format)
                return damaged("data before the format chunk");
            data_offset = body;
            // The size may claim more than is there (a file cut short, or the
            // "unknown length" of a stream): only what the file holds counts.
            data_bytes = std::min<std::uint64_t>(size, file_size - body);
            have_data = true;
            break;
        }
        offset = body + size + (size & 1);
    }
    if (!have_format)
        return damaged("no format chunk");
    if (!have_data)
        return damaged("no data chunk");

    std::uint16_t tag = le16(format);
    WavLayout layout;
    layout.channels = le16(format + 2);
    layout.sample_rate = le32(format + 4);
    std::uint16_t const bits = le16(format + 14);
    layout.valid_bits = bits;
    if (tag == TAG_EXTENSIBLE) {
        if (format_size < 40 || le16(format + 16) < 22)
            return damaged("extensible format chunk too short");
        layout.valid_bits = le16(format + 18);
        if (std::memcmp(format + 26, SUBTYPE_TAIL, sizeof SUBTYPE_TAIL) == 0)
            tag = le16(format + 24);
        if (layout.valid_bits == 0 || layout.valid_bits > bits)
            layout.valid_bits = bits;
    }
    if (layout.channels == 0)
        return damaged("no channels");
    if (layout.channels > MAX_CHANNELS)
        return damaged(fmt::format("{} channels", layout.channels));
    if (layout.sample_rate == 0)
        return damaged("sample rate 0");

    auto unsupported = [&] {
        return Error(fmt::format("Failed to create decoder: unsupported WAV encoding (format tag 0x{:04x}, {} bits)",
            tag, bits));
    };
    if (tag == TAG_PCM && bits >= 1 && bits <= 32) {
        layout.sample_bytes = static_cast<std::uint16_t>((bits + 7) / 8);
        layout.encoding = layout.sample_bytes == 1 ? WavLayout::Encoding::Unsigned8 : WavLayout::Encoding::Signed;
    } else if (tag == TAG_FLOAT && bits == 32) {
        layout.sample_bytes = 4;
        layout.encoding = WavLayout::Encoding::Float32;
    } else if ((tag == TAG_PCM || tag == TAG_FLOAT) && bits == 64) {
        layout.sample_bytes = 8;
        layout.encoding = WavLayout::Encoding::OtherPcm;
    } else if ((tag == TAG_ALAW || tag == TAG_MULAW) && bits == 8) {
        layout.sample_bytes = 1;
        layout.encoding = WavLayout::Encoding::OtherPcm;
    } else {
        return unsupported();
    }
    layout.data_offset = data_offset;
    layout.frames = data_bytes / (std::uint64_t(layout.channels) * layout.sample_bytes);
    return layout;
}

std::unique_ptr<AudioSource> open_wav_source(platform::Fd fd, const WavLayout& layout)
{
    return std::make_unique<WavSource>(std::move(fd), layout);
}

} // namespace media
