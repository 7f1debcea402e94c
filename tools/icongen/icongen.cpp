// Draws the program's icon (a key cap with a sound wave) and writes it as an
// ICO file with 16, 32, 48, 64 and 128 pixel 32-bit bitmaps and a 256 pixel
// PNG, plus a C++ source that carries the same bytes; with a third argument,
// also each size as <size>.png in that folder (the desktop's icon theme).
//   icongen <icon.ico> <icon_data.cpp> [<png folder>]
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Rgba {
    double r, g, b, a;
};

// Signed distance to a rounded square of half-size `h` and corner radius `r`.
double rounded_box(double x, double y, double h, double r)
{
    double qx = std::abs(x) - h + r;
    double qy = std::abs(y) - h + r;
    double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - r;
}

Rgba over(Rgba top, Rgba bottom)
{
    double a = top.a + bottom.a * (1 - top.a);
    if (a <= 0)
        return { 0, 0, 0, 0 };
    auto mix = [&](double t, double b) { return (t * top.a + b * bottom.a * (1 - top.a)) / a; };
    return { mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), a };
}

// One sample in [-1, 1]²: the cap's body, its top face, then three arcs.
Rgba sample(double x, double y)
{
    Rgba out { 0, 0, 0, 0 };
    if (rounded_box(x, y, 0.94, 0.28) < 0)
        out = over({ 0.14, 0.13, 0.24, 1 }, out);
    double top = rounded_box(x, y + 0.06, 0.74, 0.2);
    if (top < 0) {
        double t = (y + 0.8) / 1.6;
        out = over({ 0.36 + 0.2 * (1 - t), 0.32 + 0.15 * (1 - t), 0.78, 1 }, out);
    }
    double cx = -0.38, cy = -0.06;
    double d = std::hypot(x - cx, y - cy);
    double angle = std::atan2(y - cy, x - cx);
    if (std::abs(angle) < 0.85) {
        for (double radius : { 0.3, 0.55, 0.8 })
            if (std::abs(d - radius) < 0.065)
                out = over({ 1.0, 0.72, 0.35, 1 }, out);
    }
    if (d < 0.13)
        out = over({ 1.0, 0.72, 0.35, 1 }, out);
    return out;
}

// RGBA rows, top first, 4×4 samples per pixel.
Bytes draw(int size)
{
    Bytes pixels(static_cast<std::size_t>(size) * size * 4);
    constexpr int N = 4;
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < N; ++sy)
                for (int sx = 0; sx < N; ++sx) {
                    double x = ((px + (sx + 0.5) / N) / size) * 2 - 1;
                    double y = ((py + (sy + 0.5) / N) / size) * 2 - 1;
                    auto s = sample(x, y);
                    r += s.r * s.a;
                    g += s.g * s.a;
                    b += s.b * s.a;
                    a += s.a;
                }
            auto* p = &pixels[(static_cast<std::size_t>(py) * size + px) * 4];
            double alpha = a / (N * N);
            auto channel = [&](double c) { return static_cast<std::uint8_t>(std::lround(a > 0 ? c / a * 255 : 0)); };
            p[0] = channel(r);
            p[1] = channel(g);
            p[2] = channel(b);
            p[3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
        }
    return pixels;
}

void put16(Bytes& out, unsigned v)
{
    out.push_back(v & 0xff);
    out.push_back((v >> 8) & 0xff);
}
void put32(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back((v >> (8 * i)) & 0xff);
}
void put32_be(Bytes& out, std::uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        out.push_back((v >> (8 * i)) & 0xff);
}

Bytes bitmap_entry(const Bytes& rgba, int size)
{
    Bytes out;
    put32(out, 40);
    put32(out, size);
    put32(out, size * 2); // colour rows and mask rows
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) {
            auto* p = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            out.insert(out.end(), { p[2], p[1], p[0], p[3] });
        }
    int mask_row = ((size + 31) / 32) * 4;
    out.insert(out.end(), static_cast<std::size_t>(mask_row) * size, 0);
    return out;
}

void png_chunk(Bytes& out, const char* type, const Bytes& data)
{
    put32_be(out, static_cast<std::uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32_be(out, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

Bytes png(const Bytes& rgba, int size)
{
    Bytes raw;
    for (int y = 0; y < size; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgba.begin() + static_cast<std::ptrdiff_t>(y) * size * 4,
            rgba.begin() + static_cast<std::ptrdiff_t>(y + 1) * size * 4);
    }
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(packed_size);
    compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 9);
    packed.resize(packed_size);
    Bytes out { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    Bytes header;
    put32_be(header, size);
    put32_be(header, size);
    header.insert(header.end(), { 8, 6, 0, 0, 0 });
    png_chunk(out, "IHDR", header);
    png_chunk(out, "IDAT", packed);
    png_chunk(out, "IEND", {});
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: icongen <icon.ico> <icon_data.cpp> [<png folder>]\n");
        return 2;
    }
    constexpr std::array<int, 6> sizes { 16, 32, 48, 64, 128, 256 };
    std::vector<Bytes> images;
    for (int size : sizes) {
        auto pixels = draw(size);
        images.push_back(size == 256 ? png(pixels, size) : bitmap_entry(pixels, size));
        if (argc == 4) {
            auto file = png(pixels, size);
            std::string path = std::string(argv[3]) + "/" + std::to_string(size) + ".png";
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
            if (!out) {
                std::fprintf(stderr, "icongen: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    Bytes ico;
    put16(ico, 0);
    put16(ico, 1);
    put16(ico, sizes.size());
    std::uint32_t offset = 6 + 16 * sizes.size();
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        ico.push_back(sizes[i] == 256 ? 0 : sizes[i]);
        ico.push_back(sizes[i] == 256 ? 0 : sizes[i]);
        ico.push_back(0);
        ico.push_back(0);
        put16(ico, 1);
        put16(ico, 32);
        put32(ico, static_cast<std::uint32_t>(images[i].size()));
        put32(ico, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (auto& image : images)
        ico.insert(ico.end(), image.begin(), image.end());

    std::ofstream(argv[1], std::ios::binary)
        .write(reinterpret_cast<const char*>(ico.data()), static_cast<std::streamsize>(ico.size()));
    std::ofstream source(argv[2]);
    source << "// Generated by tools/icongen: the program's icon.ico.\n#include <cstddef>\n\n"
              "namespace libs::shell {\nextern const unsigned char ICON_ICO[];\nextern const std::size_t "
              "ICON_ICO_SIZE;\nconst unsigned char ICON_ICO[] = {";
    for (std::size_t i = 0; i < ico.size(); ++i)
        source << (i % 20 == 0 ? "\n" : "") << static_cast<int>(ico[i]) << ',';
    source << "\n};\nconst std::size_t ICON_ICO_SIZE = " << ico.size() << ";\n}\n";
    return source ? 0 : 1;
}
