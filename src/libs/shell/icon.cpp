#include "libs/shell/icon.h"

#include "utils/ico.h"
#include "utils/image_resize.h"
#include "utils/log.h"

namespace libs::shell {

extern const unsigned char ICON_ICO[];
extern const std::size_t ICON_ICO_SIZE;

std::string_view icon_ico()
{
    return { reinterpret_cast<const char*>(ICON_ICO), ICON_ICO_SIZE };
}

std::optional<platform::IconImage> decode_icon(platform::Host& host, std::string& error)
{
    // The largest image is the PNG one, which image decoders of ICO files
    // tend to skip: it is decoded on its own.
    auto entry = utils::largest(icon_ico());
    if (entry && entry->png)
        return host.decode_image(entry->bytes, error);
    return host.decode_image(icon_ico(), error);
}

std::optional<platform::IconImage> prepare_window_icon(platform::Host& host)
{
    constexpr int SIZE = 32;
    std::string error;
    auto image = decode_icon(host, error);
    if (!image) {
        utils::warn("❌ Failed to load embedded ICO data: {}", error);
        utils::warn("⚠️ Warning: Failed to load window icon - taskbar icon may not appear");
        return std::nullopt;
    }
    utils::debug("📐 Loaded icon: {}x{}", image->width, image->height);
    if (image->width != SIZE || image->height != SIZE) {
        utils::debug("🔄 Resizing icon from {}x{} to {}x{}", image->width, image->height, SIZE, SIZE);
        image->rgba = utils::lanczos3(image->rgba, image->width, image->height, SIZE, SIZE);
        image->width = SIZE;
        image->height = SIZE;
    } else {
        utils::debug("✅ Icon already at optimal size ({}x{})", SIZE, SIZE);
    }
    if (image->rgba.size() != static_cast<std::size_t>(SIZE) * SIZE * 4) {
        utils::warn("❌ Failed to create window icon from RGBA data: {}", "the resized image is empty");
        utils::warn("⚠️ Warning: Failed to load window icon - taskbar icon may not appear");
        return std::nullopt;
    }
    utils::debug("✅ Successfully created window icon ({}x{})", SIZE, SIZE);
    return image;
}

} // namespace libs::shell
