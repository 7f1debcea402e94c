// A StatusNotifierWatcher for tests: owns the watcher's name on the session
// bus, takes registrations and prints each item's service name, one a line,
// after "ready". Ends on SIGTERM.
#include <gio/gio.h>
#include <glib-unix.h>

#include <cstdio>

namespace {

const char* XML = R"xml(<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
</interface></node>)xml";

void on_call(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* args,
    GDBusMethodInvocation* invocation, gpointer)
{
    if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
        const char* service;
        g_variant_get(args, "(&s)", &service);
        std::printf("%s\n", service);
        std::fflush(stdout);
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* on_property(GDBusConnection*, const char*, const char*, const char*, const char* name, GError**, gpointer)
{
    if (g_strcmp0(name, "ProtocolVersion") == 0)
        return g_variant_new_int32(0);
    return g_variant_new_boolean(TRUE);
}

void on_bus(GDBusConnection* bus, const char*, gpointer info)
{
    static const GDBusInterfaceVTable vtable { on_call, on_property, nullptr, {} };
    g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", static_cast<GDBusNodeInfo*>(info)->interfaces[0],
        &vtable, nullptr, nullptr, nullptr);
}

void on_name(GDBusConnection*, const char*, gpointer)
{
    std::printf("ready\n");
    std::fflush(stdout);
}

gboolean on_term(gpointer loop)
{
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

} // namespace

int main()
{
    auto* info = g_dbus_node_info_new_for_xml(XML, nullptr);
    auto* loop = g_main_loop_new(nullptr, FALSE);
    g_unix_signal_add(SIGTERM, on_term, loop);
    g_bus_own_name(G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE, on_bus, on_name,
        nullptr, info, nullptr);
    g_main_loop_run(loop);
    return 0;
}
