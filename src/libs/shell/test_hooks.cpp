#include "libs/shell/test_hooks.h"

#include "platform/folders.h"

#include <algorithm>

namespace libs::shell {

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

namespace {

std::optional<std::filesystem::path> file_named_by(const char* variable)
{
    if (auto file = platform::env(variable); file && !file->empty())
        return std::filesystem::path(*file);
    return std::nullopt;
}

} // namespace

std::optional<std::filesystem::path> opened_file()
{
    return file_named_by("CLACKWAVE_TEST_OPENED");
}

std::optional<std::filesystem::path> dialog_answers_file()
{
    return file_named_by("CLACKWAVE_TEST_DIALOG_ANSWERS");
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

std::optional<std::filesystem::path> dialog_answers_file()
{
    return std::nullopt;
}

#endif

} // namespace libs::shell
