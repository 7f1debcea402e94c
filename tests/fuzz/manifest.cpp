// The app manifest: any text. What reads must write out and read back the same.

#include "state/manifest.h"
#include "fuzz_support.h"

using namespace state;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto manifest = from_json_text(fuzz::text_of(data, size));
    if (manifest.is_error())
        return 0;
    auto again = from_json_text(to_json_text(*manifest));
    fuzz::check(!again.is_error() && *again == *manifest, "a read manifest writes out and reads back the same");
    return 0;
}
