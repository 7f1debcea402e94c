#include "platform/linux/desktop_module/desktop_module.h"

#include "platform/linux/gobject_ref.h"

#include <gio/gio.h>

namespace platform::desktop_module {

namespace {

std::string take_error(GError* error)
{
    std::string text = error ? error->message : "unknown error";
    if (error)
        g_error_free(error);
    return text;
}

} // namespace

std::string file_uri(const std::filesystem::path& path)
{
    gchar* uri = g_filename_to_uri(std::filesystem::absolute(path).c_str(), nullptr, nullptr);
    if (!uri)
        return {};
    std::string text = uri;
    g_free(uri);
    return text;
}

utils::Result<void> open_uri(std::string_view uri)
{
    std::string text(uri);
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(text.c_str(), nullptr, &error))
        return utils::Error(take_error(error));
    return utils::ok();
}

utils::Result<void> open_path(const std::filesystem::path& path)
{
    std::string uri = file_uri(path);
    if (uri.empty())
        return utils::Error("not a usable path: " + path.string());
    return open_uri(uri);
}

utils::Result<void> show_file(const std::filesystem::path& file)
{
    std::string uri = file_uri(file);
    if (uri.empty())
        return utils::Error("not a usable path: " + file.string());
    GError* error = nullptr;
    GObjectRef<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    if (bus) {
        const gchar* uris[] = { uri.c_str(), nullptr };
        GVariant* reply = g_dbus_connection_call_sync(bus.get(), "org.freedesktop.FileManager1",
            "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", "ShowItems",
            g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, &error);
        bus.reset();
        if (reply) {
            g_variant_unref(reply);
            return utils::ok();
        }
    }
    if (error)
        g_error_free(error);
    // No file manager that takes the request: open the folder instead.
    return open_path(std::filesystem::absolute(file).parent_path());
}

} // namespace platform::desktop_module

extern "C" __attribute__((visibility("default"))) const platform::desktop_module::Functions* clackwave_desktop_module()
{
    using namespace platform::desktop_module;
    static constexpr Functions functions { &open_path, &open_uri, &show_file, &file_uri };
    return &functions;
}
