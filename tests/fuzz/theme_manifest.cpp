// libFuzzer: the manifest's version check and reader, and the writer's round
// trip for whatever the reader accepts.
#include "utils/theme_manifest.h"
#include "utils/theme_share.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)utils::theme_share::manifest_version(text);
    auto manifest = utils::theme_share::ManifestV1::deserialize(text);
    if (manifest.is_ok()) {
        auto again = utils::theme_share::ManifestV1::deserialize(manifest.value().serialize());
        if (!again.is_ok() || !(again.value() == manifest.value()))
            __builtin_trap();
    }
    (void)utils::theme_share::tidy_css(text);
    (void)utils::theme_share::check_css_color(text);
    (void)utils::theme_share::clean_name(text, 64);
    return 0;
}
