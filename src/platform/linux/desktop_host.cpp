// The program's side of the desktop module, opened by the first request.
#include "platform/linux/desktop_module/desktop_module.h"
#include "platform/module.h"

namespace platform {

namespace {

utils::Result<const desktop_module::Functions*> functions()
{
    return module_table<desktop_module::Functions>(desktop_module::MODULE_FILE, desktop_module::ENTRY);
}

} // namespace

utils::Result<void> open_path(const std::filesystem::path& path)
{
    return TRY(functions())->open_path(path);
}

utils::Result<void> open_uri(std::string_view uri)
{
    return TRY(functions())->open_uri(uri);
}

utils::Result<void> show_file(const std::filesystem::path& file)
{
    return TRY(functions())->show_file(file);
}

std::string file_uri(const std::filesystem::path& path)
{
    auto loaded = functions();
    return loaded.is_ok() ? loaded.value()->file_uri(path) : std::string();
}

} // namespace platform
