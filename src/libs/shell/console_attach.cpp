#include "libs/shell/console_attach.h"

#include <cstdio>
#include <mutex>

namespace libs::shell {

void attach_parent_console()
{
    static std::once_flag once;
    std::call_once(once, [] {
        std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
        std::setvbuf(stderr, nullptr, _IONBF, 0);
    });
}

} // namespace libs::shell
