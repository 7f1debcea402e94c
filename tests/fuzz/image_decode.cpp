// A picture: any bytes, through the real-type check, the header size check,
// the orientation and animation readers, and decoding. A type is named only
// for content that decodes, within the pixel cap.

#include "fuzz_support.h"
#include "libs/themes/image_codec.h"

using namespace libs::themes;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view bytes = fuzz::text_of(data, size);
    (void)image_dimensions_ok(bytes);
    (void)is_animated_image(bytes);
    int const orientation = jpeg_exif_orientation(bytes);
    fuzz::check(orientation >= 1 && orientation <= 8, "an orientation is 1 to 8");

    auto type = decoded_image_type(bytes);
    if (!type)
        return 0;
    Picture picture = decode_picture(bytes);
    if (*type != "ico") // ICO directories of PNG entries are checked by our own reader only
        fuzz::check(bool(picture), "a named image type decodes");
    if (picture) {
        fuzz::check(std::uint64_t(picture.width()) * std::uint64_t(picture.height()) <= MAX_PIXELS,
            "a named image type is within the pixel cap");
        (void)apply_exif_orientation(picture, orientation);
    }
    return 0;
}
