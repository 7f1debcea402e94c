// libFuzzer: the manifest's version check and reader, and the writer's round
// trip for whatever the reader accepts.
#include "state/theme_manifest.h"
#include "state/theme_share.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)state::manifest_version(text);
    auto manifest = state::ManifestV1::deserialize(text);
    if (manifest.is_ok()) {
        auto again = state::ManifestV1::deserialize(manifest.value().serialize());
        if (!again.is_ok() || !(again.value() == manifest.value()))
            __builtin_trap();
    }
    (void)state::tidy_css(text);
    (void)state::check_css_color(text);
    (void)state::clean_name(text, 64);
    return 0;
}
