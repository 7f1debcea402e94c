#include "platform/image_codec.h"

#include "platform/module.h"
#include "utils/log.h"

#include <cstring>
#include <mutex>

namespace platform {

namespace {

std::mutex BACKEND_LOCK;
const CwImageBackend* BACKEND = nullptr;
bool OPEN_TRIED = false;

const CwImageBackend* backend()
{
    std::lock_guard lock(BACKEND_LOCK);
    if (BACKEND || OPEN_TRIED)
        return BACKEND;
    OPEN_TRIED = true;
    auto module = Module::open("libclackwave-images.so");
    if (module.is_error()) {
        utils::warn("❌ Could not load the image codec: {}", module.error().message());
        return nullptr;
    }
    auto entry = module.value().function<const CwImageBackend*()>("cw_image_backend");
    if (entry.is_error()) {
        utils::warn("❌ Could not load the image codec: {}", entry.error().message());
        return nullptr;
    }
    // The module stays mapped for the rest of the process.
    static Module kept = module.release_value();
    BACKEND = entry.value()();
    return BACKEND;
}

} // namespace

void use_backend(const CwImageBackend* table)
{
    std::lock_guard lock(BACKEND_LOCK);
    BACKEND = table;
}

std::optional<Image> decode(std::string_view type, std::string_view bytes)
{
    const CwImageBackend* codec = backend();
    if (!codec)
        return std::nullopt;
    CwImage raw {};
    std::string name(type);
    if (codec->decode(name.c_str(), bytes.data(), bytes.size(), &raw) != 0)
        return std::nullopt;
    Image image { raw.width, raw.height, raw.channels, {} };
    image.pixels.assign(raw.pixels,
        raw.pixels + std::size_t(raw.width) * std::size_t(raw.height) * std::size_t(raw.channels));
    codec->free_image(&raw);
    return image;
}

bool decodes(std::string_view type, std::string_view bytes)
{
    const CwImageBackend* codec = backend();
    std::string name(type);
    return codec && codec->decode(name.c_str(), bytes.data(), bytes.size(), nullptr) == 0;
}

std::optional<std::string> encode(std::string_view type, const Image& image, int quality)
{
    const CwImageBackend* codec = backend();
    if (!codec)
        return std::nullopt;
    CwImage raw { image.width, image.height, image.channels, const_cast<unsigned char*>(image.pixels.data()) };
    void* bytes = nullptr;
    std::size_t length = 0;
    std::string name(type);
    if (codec->encode(name.c_str(), &raw, quality, &bytes, &length) != 0)
        return std::nullopt;
    std::string out(static_cast<const char*>(bytes), length);
    codec->free_bytes(bytes);
    return out;
}

} // namespace platform
