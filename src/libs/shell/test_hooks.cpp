#include "libs/shell/test_hooks.h"

#include "platform/folders.h"

#include <algorithm>

namespace libs::shell::test_hooks {

#ifdef CLACKWAVE_TEST_HOOKS

bool available()
{
    return true;
}

bool take_automation_flag(std::vector<std::string>& args)
{
    auto end = std::remove(args.begin() + (args.empty() ? 0 : 1), args.end(), std::string("--automation"));
    bool found = end != args.end();
    args.erase(end, args.end());
    return found;
}

std::optional<std::filesystem::path> opened_file()
{
    if (auto file = platform::env("CLACKWAVE_TEST_OPENED"); file && !file->empty())
        return std::filesystem::path(*file);
    return std::nullopt;
}

#else

bool available()
{
    return false;
}

bool take_automation_flag(std::vector<std::string>&)
{
    return false;
}

std::optional<std::filesystem::path> opened_file()
{
    return std::nullopt;
}

#endif

} // namespace libs::shell::test_hooks
