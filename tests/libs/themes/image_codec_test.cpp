#include "libs/themes/image_codec.h"

#include "libs/themes/theme_fixtures.h"
#include "platform/module.h"
#include "state/theme_share.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace libs::themes;
using namespace state;
using namespace std::string_literals;

TEST(ImageType, ContentMustDecode)
{
    std::string png = test::picture("png", 8, 8);
    EXPECT_LT(png.size(), 400u) << "a few-hundred-byte PNG";
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::string_view> type;
    } cases[] = {
        { "png", png, "png" },
        { "jpeg", test::picture("jpeg", 8, 8), "jpg" },
        { "bmp", test::picture("bmp", 8, 8), "bmp" },
        { "ico of a bitmap", test::picture("ico", 16, 16), "ico" },
        { "png signature then text", "\x89PNG\r\n\x1a\n<script>alert(1)</script>"s, std::nullopt },
        { "truncated png", png.substr(0, png.size() / 2), std::nullopt },
        { "BM and nothing", "BM", std::nullopt },
        { "html", "<html><script>1</script></html>", std::nullopt },
        { "svg", "<svg xmlns='http://www.w3.org/2000/svg'/>", std::nullopt },
        { "empty", "", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decoded_image_type(c.bytes), c.type);
    }
}

namespace {

std::string be32_bytes(std::uint32_t v)
{
    return { char(v >> 24), char(v >> 16), char(v >> 8), char(v) };
}

std::string png_chunk(const std::string& type, const std::string& data)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : type + data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return be32_bytes(std::uint32_t(data.size())) + type + data + be32_bytes(~crc);
}

// An RGB PNG of `width` x `height` whose image stream, one stored deflate
// block, holds only `rows` rows: every chunk is whole and sound.
std::string png_with_rows(std::uint32_t width, std::uint32_t height, std::uint32_t rows)
{
    std::string pixels;
    for (std::uint32_t y = 0; y < rows; ++y)
        pixels += '\0' + std::string(3 * width, '\x60');
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : pixels)
        a = (a + c) % 65521, b = (b + a) % 65521;
    std::uint16_t const n = std::uint16_t(pixels.size());
    std::string stream = "\x78\x01\x01"s + char(n & 0xFF) + char(n >> 8) + char(~n & 0xFF) + char((~n >> 8) & 0xFF)
        + pixels + be32_bytes((b << 16) | a);
    return "\x89PNG\r\n\x1a\n"s + png_chunk("IHDR", be32_bytes(width) + be32_bytes(height) + "\x08\x02\0\0\0"s)
        + png_chunk("IDAT", stream) + png_chunk("IEND", "");
}

} // namespace

// A PNG whose image stream ends before its last row is no whole picture.
TEST(ImageType, APngWithRowsMissingIsRefused)
{
    EXPECT_EQ(decoded_image_type(png_with_rows(8, 6, 6)), "png");
    EXPECT_EQ(decoded_image_type(png_with_rows(8, 6, 3)), std::nullopt);
    EXPECT_EQ(decoded_image_type(png_with_rows(8, 6, 0)), std::nullopt);
}

// Pictures whose bytes stop short: the decoders draw what arrived and fill
// the rest, so a cut file would pass for a picture; only one that holds its
// whole stream is taken.
TEST(ImageType, APictureCutShortIsRefused)
{
    // 2 x 2 pixels: a GIF with a two-colour table, and a BMP of RLE8 runs.
    const std::string gif = "GIF89a\x02\0\x02\0\x80\0\0\xff\0\0\0\0\xff"
                            ",\0\0\0\0\x02\0\x02\0\0\x02\x03\x84\x1d\x05\0;"s;
    const std::string rle = "BM\x48\0\0\0\0\0\0\0\x3e\0\0\0"
                            "\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x08\0\x01\0\0\0\x0a\0\0\0"
                            "\x13\x0b\0\0\x13\x0b\0\0\x02\0\0\0\x02\0\0\0"
                            "\0\0\xff\0\xff\0\0\0"
                            "\x02\0\0\0\x02\x01\0\0\0\x01"s;
    struct Case {
        const char* name;
        std::string bytes;
        std::string_view type;
    } cases[] = {
        { "png", test::picture("png", 40, 30), "png" },
        { "png with alpha", test::picture("png", 40, 30, 200, 128), "png" },
        { "jpeg", test::picture("jpeg", 40, 30), "jpg" },
        { "noisy jpeg", test::noisy_jpeg(64, 48, 90), "jpg" },
        { "bmp", test::picture("bmp", 40, 30), "bmp" },
        { "bmp of runs", rle, "bmp" },
        { "webp", test::picture("webp", 40, 30), "webp" },
        { "gif", gif, "gif" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decoded_image_type(c.bytes), c.type) << "the whole picture";
        for (std::size_t cut = 1; cut < c.bytes.size(); ++cut)
            ASSERT_EQ(decoded_image_type(c.bytes.substr(0, cut)), std::nullopt)
                << "cut at " << cut << " of " << c.bytes.size();
    }
}

TEST(ImageType, IcoWithPngEntriesIsReadByOurDirectoryReader)
{
    std::string png = test::picture("png", 32, 32);
    std::string ico = "\0\0\1\0\1\0"s;
    ico += "\x20\x20\0\0\1\0\x20\0"s;
    std::uint32_t size = std::uint32_t(png.size());
    std::uint32_t offset = 22;
    for (int i = 0; i < 4; ++i)
        ico += char((size >> (8 * i)) & 0xFF);
    for (int i = 0; i < 4; ++i)
        ico += char((offset >> (8 * i)) & 0xFF);
    ico += png;
    EXPECT_EQ(decoded_image_type(ico), "ico");
    std::string out_of_bounds = ico.substr(0, ico.size() - 10);
    EXPECT_EQ(decoded_image_type(out_of_bounds), std::nullopt);
    std::string lying = ico.substr(0, 22) + "\x89PNG\r\n\x1a\n"s + std::string(png.size() - 8, 'x');
    EXPECT_EQ(decoded_image_type(lying), std::nullopt);
    // An entry that ends before its PNG does (the directory agrees with the cut).
    std::string cut = ico.substr(0, ico.size() - 12);
    std::uint32_t const shorter = size - 12;
    std::memcpy(cut.data() + 14, &shorter, 4);
    EXPECT_EQ(decoded_image_type(cut), std::nullopt);
}

TEST(ImageHeader, DimensionsFromTheHeaderAlone)
{
    EXPECT_TRUE(image_dimensions_ok(test::picture("png", 3, 2)));
    EXPECT_TRUE(image_dimensions_ok(test::picture("jpeg", 3, 2)));
    EXPECT_TRUE(image_dimensions_ok(test::picture("bmp", 3, 2)));
    // A PNG header declaring 8000 x 6000 (48,000,000 pixels) with no data.
    std::string huge = "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x1f\x40\0\0\x17\x70\x08\x06\0\0\0"s;
    EXPECT_FALSE(image_dimensions_ok(huge));
    EXPECT_FALSE(image_dimensions_ok("GIF89a\0\0\0\0"s)) << "zero width";
    // A BMP whose info header claims to be 4 GB long, whose pixels start 4 GB
    // in, or whose colour table does not fit before its pixels (found by
    // fuzzing: the picture loader reserved that much). Only the header sizes
    // of the BMP versions, and tables and pixels inside the file, are taken.
    std::string bmp = test::picture("bmp", 3, 2);
    ASSERT_GE(bmp.size(), 18u);
    auto with = [&](std::size_t at, std::uint32_t value) {
        std::string odd = bmp;
        std::memcpy(odd.data() + at, &value, 4);
        return odd;
    };
    // The oldest header form (12 bytes) has the same offset field.
    std::string core = with(14, 12u);
    std::memcpy(core.data() + 10, "\x36\x00\x00\x84", 4);
    std::memcpy(core.data() + 18, "\x02\x00\x02\x00", 4); // 2 x 2 in 16-bit fields
    // A colour table of 0xf0801000 entries in a 55-byte file.
    std::string palette = with(46, 0xf0801000u);
    for (const std::string& odd : { with(14, 0xffff0028u), with(14, 41u), with(14, 0u), with(10, 0xfffd0036u),
             with(10, std::uint32_t(bmp.size() + 1)), core, palette, with(46, 1u) }) {
        EXPECT_FALSE(image_dimensions_ok(odd));
        EXPECT_FALSE(decoded_image_type(odd));
    }

    // WebP chunks: a lossless bitmap inside its canvas, and an animation frame
    // that reaches past it.
    std::string vp8x = "VP8X\x0a\0\0\0\x02\0\0\0\x09\0\0\x09\0\0"s; // canvas 10 x 10
    EXPECT_TRUE(webp_chunks_ok(vp8x, std::nullopt, false));
    std::string frame = "ANMF\x10\0\0\0"
                        "\0\0\0"
                        "\0\0\0"
                        "\x0a\0\0"
                        "\0\0\0"
                        "\0\0\0\0"s; // 11 wide
    EXPECT_FALSE(webp_chunks_ok(vp8x + frame, std::nullopt, false));
    EXPECT_FALSE(webp_chunks_ok(frame, std::nullopt, false)) << "a frame without a canvas";
}

TEST(ImageHeader, ExifOrientationAndTurning)
{
    std::string jpeg = test::picture("jpeg", 4, 2);
    EXPECT_EQ(jpeg_exif_orientation(jpeg), 1);
    // APP1 Exif, little-endian TIFF, one entry: Orientation = 6.
    std::string exif = "Exif\0\0II\x2a\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0"s;
    std::string app1 = "\xFF\xE1"s + char(0) + char(exif.size() + 2) + exif;
    std::string with_exif = jpeg.substr(0, 2) + app1 + jpeg.substr(2);
    EXPECT_EQ(jpeg_exif_orientation(with_exif), 6);
    Picture turned = apply_exif_orientation(decode_picture(with_exif), 6);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned.width(), 2);
    EXPECT_EQ(turned.height(), 4);
    EXPECT_EQ(jpeg_exif_orientation(test::picture("png", 2, 2)), 1);
}

TEST(ImagePixels, ResizeTransparencyAndBase64)
{
    Picture opaque = decode_picture(test::picture("png", 40, 20));
    Picture half = resize_picture(opaque, 20, 10, ResizeFilter::Lanczos3);
    ASSERT_TRUE(half);
    EXPECT_EQ(half.width(), 20);
    EXPECT_FALSE(half.is_transparent()) << "a flat colour stays flat and opaque";
    EXPECT_TRUE(decode_picture(test::picture("png", 4, 4, 200, 128)).is_transparent());
    EXPECT_TRUE(is_animated_image("GIF89a......"));
    EXPECT_FALSE(is_animated_image(test::picture("png", 2, 2)));
    EXPECT_EQ(base64_encode("ab"), "YWI=");
    EXPECT_EQ(base64_encode("abc"), "YWJj");
    EXPECT_EQ(base64_encode("a"), "YQ==");
}

TEST(ImageModule, TheStagedModuleDecodesAndEncodes)
{
    auto module = platform::Module::open_path(std::string(CW_STAGE_DIR) + "/lib/clackwave/libclackwave-images.so");
    ASSERT_TRUE(module.is_ok()) << module.error().message();
    auto entry = module.value().function<const CwImageBackend*()>("cw_image_backend");
    ASSERT_TRUE(entry.is_ok()) << entry.error().message();
    const CwImageBackend* codec = entry.value()();
    std::string png = test::picture("png", 5, 3);
    CwImage image {};
    ASSERT_EQ(codec->decode("png", png.data(), png.size(), &image), 0);
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(image.height, 3);
    EXPECT_NE(codec->decode("png", "BM", 2, nullptr), 0);
    void* bytes = nullptr;
    std::size_t length = 0;
    ASSERT_EQ(codec->encode("png", &image, 0, &bytes, &length), 0);
    EXPECT_EQ(image_extension_of(std::string_view(static_cast<const char*>(bytes), length)), "png");
    codec->free_bytes(bytes);
    codec->free_image(&image);
}
