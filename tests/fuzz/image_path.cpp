// libFuzzer: image references turned into paths. A path must stay one plain
// name inside the image folder, and a reference the look check accepts as a
// custom image must resolve.
#include "libs/themes/custom_images.h"
#include "state/theme_look.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string reference(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path folder = "/images";
    auto path = libs::themes::custom_image_path(folder, reference);
    if (path && (path->parent_path() != folder || path->filename() == ".." || path->filename() == "."))
        __builtin_trap();
    bool usable = state::is_usable_image_ref(reference, true);
    if (usable && !reference.empty() && !path)
        __builtin_trap();
    return 0;
}
