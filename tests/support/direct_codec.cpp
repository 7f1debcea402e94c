// Programs that are not the installed program (tests, fuzzers, benchmarks)
// link the image codec directly instead of opening its module.
#include "platform/image_codec.h"

extern "C" const CwImageBackend* cw_image_backend();

namespace {

const bool REGISTERED = [] {
    platform::use_backend(cw_image_backend());
    return true;
}();

} // namespace
