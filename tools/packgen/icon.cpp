#include "icon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace tools::packgen {

namespace {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;
};

Rgba colour(std::uint32_t rgb, double alpha = 1.0)
{
    return { ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha };
}

// Signed distance to a rounded rectangle (negative inside).
double rounded_rect(double x, double y, double x0, double y0, double x1, double y1, double radius)
{
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const double hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    const double qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

double circle(double x, double y, double cx, double cy, double radius)
{
    return std::hypot(x - cx, y - cy) - radius;
}

class Canvas {
public:
    Canvas() : m_pixels(ICON_SIZE * ICON_SIZE) {}

    // Paints `fill` where the distance is negative, 4x4 samples per pixel.
    void shape(const std::function<double(double, double)>& distance, Rgba fill)
    {
        for (int py = 0; py < ICON_SIZE; ++py) {
            for (int px = 0; px < ICON_SIZE; ++px) {
                int inside = 0;
                for (int sy = 0; sy < 4; ++sy) {
                    for (int sx = 0; sx < 4; ++sx)
                        inside += distance(px + (sx + 0.5) / 4, py + (sy + 0.5) / 4) < 0 ? 1 : 0;
                }
                if (inside)
                    blend(m_pixels[py * ICON_SIZE + px], fill, inside / 16.0);
            }
        }
    }

    const std::vector<Rgba>& pixels() const { return m_pixels; }

private:
    static void blend(Rgba& dst, Rgba src, double coverage)
    {
        const double a = src.a * coverage;
        const double out = a + dst.a * (1 - a);
        if (out <= 0)
            return;
        dst.r = (src.r * a + dst.r * dst.a * (1 - a)) / out;
        dst.g = (src.g * a + dst.g * dst.a * (1 - a)) / out;
        dst.b = (src.b * a + dst.b * dst.a * (1 - a)) / out;
        dst.a = out;
    }

    std::vector<Rgba> m_pixels;
};

void draw_keycap(Canvas& c, const IconStyle& s)
{
    c.shape([](double x, double y) { return rounded_rect(x, y, 14, 22, 118, 122, 22); }, colour(0, 0.22));
    c.shape([](double x, double y) { return rounded_rect(x, y, 10, 12, 118, 116, 22); }, colour(s.body));
    c.shape([](double x, double y) { return rounded_rect(x, y, 26, 20, 102, 92, 18); }, colour(s.top));
    if (s.shape == IconShape::DomeKeycap) {
        c.shape([](double x, double y) { return circle(x, y, 64, 56, 13); }, colour(s.accent));
        return;
    }
    // The cross-shaped stem of the switch, in the switch's colour.
    c.shape([](double x, double y) { return rounded_rect(x, y, 60, 42, 68, 70, 2); }, colour(s.accent));
    c.shape([](double x, double y) { return rounded_rect(x, y, 50, 52, 78, 60, 2); }, colour(s.accent));
}

void draw_mouse(Canvas& c, const IconStyle& s)
{
    c.shape([](double x, double y) { return rounded_rect(x, y, 36, 14, 98, 124, 31); }, colour(0, 0.22));
    c.shape([](double x, double y) { return rounded_rect(x, y, 32, 8, 96, 118, 32); }, colour(s.body));
    c.shape([](double x, double y) { return rounded_rect(x, y, 36, 12, 62, 52, 4); }, colour(s.top, 0.35));
    c.shape([](double x, double y) { return rounded_rect(x, y, 66, 12, 92, 52, 4); }, colour(s.top, 0.35));
    c.shape([](double x, double y) { return rounded_rect(x, y, 59, 20, 69, 42, 5); }, colour(s.accent));
    c.shape([](double x, double y) { return circle(x, y, 64, 84, 11); }, colour(s.accent));
}

std::uint32_t crc32(const std::string& data, std::size_t from)
{
    static const auto table = [] {
        std::array<std::uint32_t, 256> t {};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = from; i < data.size(); ++i)
        c = table[(c ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void put_be32(std::string& out, std::uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void chunk(std::string& png, const char* type, const std::string& body)
{
    put_be32(png, static_cast<std::uint32_t>(body.size()));
    const std::size_t start = png.size();
    png += type;
    png += body;
    put_be32(png, crc32(png, start));
}

// A zlib stream of stored (uncompressed) blocks: no compression library
// needed, and 64 KiB per icon is nothing.
std::string zlib_stored(const std::string& raw)
{
    std::string out = "\x78\x01";
    std::size_t at = 0;
    do {
        const std::size_t len = std::min<std::size_t>(raw.size() - at, 65535);
        const bool last = at + len == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<char>(len & 0xFF));
        out.push_back(static_cast<char>(len >> 8));
        out.push_back(static_cast<char>(~len & 0xFF));
        out.push_back(static_cast<char>((~len >> 8) & 0xFF));
        out.append(raw, at, len);
        at += len;
    } while (at < raw.size());
    std::uint32_t a = 1, b = 0;
    for (unsigned char ch : raw) {
        a = (a + ch) % 65521;
        b = (b + a) % 65521;
    }
    put_be32(out, (b << 16) | a);
    return out;
}

} // namespace

std::string encode_icon_png(const IconStyle& style)
{
    Canvas canvas;
    if (style.shape == IconShape::Mouse)
        draw_mouse(canvas, style);
    else
        draw_keycap(canvas, style);

    std::string raw;
    for (int y = 0; y < ICON_SIZE; ++y) {
        raw.push_back(0); // no filter
        for (int x = 0; x < ICON_SIZE; ++x) {
            const Rgba& p = canvas.pixels()[y * ICON_SIZE + x];
            for (double v : { p.r, p.g, p.b, p.a })
                raw.push_back(static_cast<char>(std::lround(std::clamp(v, 0.0, 1.0) * 255)));
        }
    }
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    put_be32(header, ICON_SIZE);
    put_be32(header, ICON_SIZE);
    header += std::string("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlib_stored(raw));
    chunk(png, "IEND", "");
    return png;
}

} // namespace tools::packgen
