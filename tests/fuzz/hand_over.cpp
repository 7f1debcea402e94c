// The hand-over file of a second launch: any bytes as pending-deep-link, at
// any age, or a folder in its place. Taking it always removes the file; only
// a fresh file of valid text comes back, as it was. A handed-over text comes
// back the same.

#include "fuzz_support.h"
#include "libs/shell/deep_link.h"
#include "utils/text.h"

#include <sys/stat.h>

using namespace libs::shell;
using namespace std::chrono;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    std::uint8_t const form = data[0] % 3; // file, folder, none
    seconds const age { static_cast<std::int8_t>(data[1]) * 2 };
    std::string_view bytes = fuzz::text_of(data + 2, size - 2);

    auto work = fuzz::fresh_folder("hand-over");
    auto folder = work / "data";
    auto pending = folder / PENDING_FILE_NAME;
    fuzz::fs::create_directories(folder);
    if (form == 0)
        test::write_file(pending, bytes);
    else if (form == 1)
        fuzz::fs::create_directories(pending);

    struct stat info {};
    system_clock::time_point modified = system_clock::now();
    if (::lstat(pending.c_str(), &info) == 0)
        modified = system_clock::time_point(
            duration_cast<system_clock::duration>(seconds(info.st_mtim.tv_sec) + nanoseconds(info.st_mtim.tv_nsec)));
    auto const now = modified + age;

    auto taken = take_pending_deep_link_in(folder, now);
    fuzz::check(form == 1 || !fuzz::fs::exists(pending), "taking removes the hand-over file");
    bool const expected = form == 0 && age >= seconds(0) && age <= PENDING_MAX_AGE && utils::is_valid_utf8(bytes);
    fuzz::check(taken.has_value() == expected, "only a fresh hand-over file of valid text is taken");
    fuzz::check(!taken || *taken == bytes, "a taken link is the text handed over");

    if (form != 1 && utils::is_valid_utf8(bytes)) {
        fuzz::check(hand_over_deep_link_in(folder, bytes).is_ok(), "a link can be handed over");
        auto back = take_pending_deep_link_in(folder, system_clock::now() + seconds(1));
        fuzz::check(back && *back == bytes, "a handed-over link comes back the same");
    }
    return 0;
}
