// libFuzzer: the theme-file reader over arbitrary bytes (ZIP, manifest,
// images). Nothing it is given may crash it or make it hold more than its caps.
#include "libs/themes/theme_file.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto theme = libs::themes::import_theme_file(std::string_view(reinterpret_cast<const char*>(data), size));
    if (theme.is_ok()) {
        // Whatever was accepted must hold only entries of the cap and known images.
        for (const auto& [name, bytes] : theme.value().images) {
            if (bytes.size() > libs::themes::MAX_IMAGE)
                __builtin_trap();
        }
    }
    return 0;
}
