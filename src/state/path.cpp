#include "state/path.h"

#include "platform/desktop.h"
#include "platform/file.h"
#include "state/json_store.h"
#include "state/paths.h"
#include "utils/text.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

namespace state {

std::string display(const fs::path& path)
{
    return utils::lossy_utf8(path.native());
}

bool data_dir_exists()
{
    std::error_code error;
    return fs::exists((data_dir() / "config.json").parent_path(), error);
}

bool config_file_exists()
{
    std::error_code error;
    return fs::exists(data_dir() / "config.json", error);
}

std::string data_dir_display()
{
    return display(data_dir());
}

std::string config_file_display()
{
    return display(data_dir() / "config.json");
}

fs::path manifest_file()
{
    return data_dir() / "manifest.json";
}

fs::path mood_sounds_dir()
{
    return data_dir() / "mood_sounds";
}

fs::path custom_images_dir()
{
    return user_data_root() / "custom_images";
}

std::string soundpacks_dir_display()
{
    return display(soundpacks_dir());
}

std::string custom_soundpacks_dir_display()
{
    return display(custom_soundpacks_dir());
}

namespace {

utils::Result<std::string> read_bytes(const fs::path& path)
{
    auto bytes = platform::read_file(path);
    if (bytes.is_error())
        return utils::Error(std::strerror(bytes.error().code()));
    return bytes;
}

} // namespace

utils::Result<std::string> read_text_file(std::string_view path)
{
    auto bytes = read_bytes(fs::path(std::string(path)));
    if (bytes.is_error())
        return utils::Error(fmt::format("Failed to read file '{}': {}", path, bytes.error().message()));
    if (!utils::is_valid_utf8(*bytes))
        return utils::Error(fmt::format("Failed to read file '{}': {}", path, "stream did not contain valid UTF-8"));
    return bytes.release_value();
}

utils::Result<std::string> copy_file(std::string_view path, const CustomImageSaver& save_custom_image)
{
    fs::path source(std::string { path });
    std::error_code error;
    if (!fs::exists(source, error))
        return utils::Error(fmt::format("Source file does not exist: {}", path));
    auto bytes = read_bytes(source);
    if (bytes.is_error())
        return utils::Error(fmt::format("Failed to read file: {}", bytes.error().message()));
    std::optional<std::string> extension;
    auto name = source.filename().string();
    auto dot = name.rfind('.');
    if (dot != std::string::npos && dot != 0) {
        auto ext = name.substr(dot + 1);
        if (utils::is_valid_utf8(ext))
            extension = ext;
    }
    return save_custom_image(bytes.release_value(), std::move(extension));
}

utils::Result<void> reveal_in_explorer(std::string_view path)
{
    auto opened = platform::open_path(fs::path(std::string(path)));
    if (opened.is_error())
        return utils::Error(fmt::format("Failed to open path: {}", opened.error().message()));
    return utils::ok();
}

} // namespace state
