#pragma once
// Opening addresses and folders goes through GIO, in a private module, so
// that only a process that opens something maps GLib, GObject and GIO.

#include "platform/desktop.h"

namespace platform::desktop_module {

inline constexpr char MODULE_FILE[] = "libclackwave-desktop.so";
inline constexpr char ENTRY[] = "clackwave_desktop_module";

struct Functions {
    utils::Result<void> (*open_path)(const std::filesystem::path& path);
    utils::Result<void> (*open_uri)(std::string_view uri);
    utils::Result<void> (*show_file)(const std::filesystem::path& file);
    std::string (*file_uri)(const std::filesystem::path& path);
};

// Inside the module: the functions of platform/desktop.h.
utils::Result<void> open_path(const std::filesystem::path& path);
utils::Result<void> open_uri(std::string_view uri);
utils::Result<void> show_file(const std::filesystem::path& file);
std::string file_uri(const std::filesystem::path& path);

} // namespace platform::desktop_module

extern "C" const platform::desktop_module::Functions* clackwave_desktop_module();
