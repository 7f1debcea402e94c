#pragma once
// Small routines around the data folder's files: names of its files, paths
// as display text, reading a text file, copying an image into the custom
// images and opening a folder. Plain functions; any thread.

#include "utils/result.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace state {

namespace fs = std::filesystem;

// A path as text; bytes that are not valid UTF-8 become U+FFFD.
std::string display(const fs::path& path);

bool data_dir_exists();
bool config_file_exists();
std::string data_dir_display();
std::string config_file_display();
fs::path manifest_file();
fs::path mood_sounds_dir();
fs::path custom_images_dir();
std::string soundpacks_dir_display();
std::string custom_soundpacks_dir_display();

utils::Result<std::string> read_text_file(std::string_view path);
// Stores the image's bytes (with its extension, if any) among the custom
// images and gives the web-view address of the copy.
using CustomImageSaver
    = std::function<utils::Result<std::string>(std::string bytes, std::optional<std::string> extension)>;
// Reads an image file and hands it to the saver; gives the saver's result.
utils::Result<std::string> copy_file(std::string_view path, const CustomImageSaver& save_custom_image);
// Opens a folder in the file manager without waiting for it.
utils::Result<void> reveal_in_explorer(std::string_view path);

} // namespace state
