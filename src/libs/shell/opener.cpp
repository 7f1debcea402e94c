#include "libs/shell/opener.h"

#include "libs/shell/test_hooks.h"
#include "platform/desktop.h"

#include <fstream>
#include <string>

namespace libs::shell {

namespace {

std::optional<std::string> recording_file()
{
    if (auto file = opened_file())
        return file->string();
    return std::nullopt;
}

utils::Result<void> record(const std::string& file, std::string_view line)
{
    std::ofstream out(file, std::ios::app);
    out << line << '\n';
    out.flush();
    if (!out)
        return utils::Error("could not write " + file);
    return utils::ok();
}

} // namespace

utils::Result<void> open_uri(std::string_view uri)
{
    if (auto file = recording_file())
        return record(*file, uri);
    return platform::open_uri(uri);
}

utils::Result<void> open_folder(const std::filesystem::path& folder)
{
    if (auto file = recording_file())
        return record(*file, folder.string());
    return platform::open_path(folder);
}

utils::Result<void> show_file(const std::filesystem::path& file)
{
    if (auto recording = recording_file())
        return record(*recording, file.string());
    return platform::show_file(file);
}

} // namespace libs::shell
