#include "platform/linux/window_host/tray_sni.h"

#include "platform/linux/gobject_ref.h"

#include <gio/gio.h>
#include <libdbusmenu-glib/dbusmenu-glib.h>
#include <unistd.h>

#include <map>

namespace platform::window_host {

namespace {

constexpr const char* ITEM_PATH = "/StatusNotifierItem";
constexpr const char* MENU_PATH = "/MenuBar";
constexpr const char* WATCHER_NAME = "org.kde.StatusNotifierWatcher";
constexpr const char* WATCHER_PATH = "/StatusNotifierWatcher";

constexpr const char* ITEM_XML = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewTitle"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// The icon as the item's pixmap list: ARGB32 in network byte order. Made
// once per icon; every read of IconPixmap hands out the same value.
class SniIcon final : public TrayIcon {
public:
    explicit SniIcon(GVariant* pixmaps) : m_pixmaps(g_variant_ref_sink(pixmaps)) {}
    ~SniIcon() override { g_variant_unref(m_pixmaps); }
    SniIcon(const SniIcon&) = delete;
    SniIcon& operator=(const SniIcon&) = delete;

    GVariant* pixmaps() const { return m_pixmaps; }

private:
    GVariant* m_pixmaps;
};

GVariant* pixmap_list(const IconImage* image)
{
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
    if (image) {
        std::size_t count = static_cast<std::size_t>(image->width) * image->height;
        auto* argb = static_cast<guchar*>(g_malloc(count * 4));
        for (std::size_t i = 0; i < count; ++i) {
            argb[i * 4 + 0] = image->rgba[i * 4 + 3];
            argb[i * 4 + 1] = image->rgba[i * 4 + 0];
            argb[i * 4 + 2] = image->rgba[i * 4 + 1];
            argb[i * 4 + 3] = image->rgba[i * 4 + 2];
        }
        GVariant* bytes = g_variant_new_from_data(G_VARIANT_TYPE("ay"), argb, count * 4, TRUE, g_free, argb);
        g_variant_builder_add(&list, "(ii@ay)", image->width, image->height, bytes);
    }
    return g_variant_builder_end(&list);
}

class SniTray final : public Tray {
public:
    SniTray(const TraySpec& spec, TrayEvents& events, GDBusConnection* bus)
        : m_events(events)
        , m_bus(bus)
        , m_id(spec.id)
        , m_tooltip(spec.tooltip)
        , m_icon(spec.icon)
        , m_no_icon(g_variant_ref_sink(pixmap_list(nullptr)))
    {
        m_bus_name = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-1";

        m_root = GObjectRef<DbusmenuMenuitem>(dbusmenu_menuitem_new());
        for (auto& entry : spec.menu) {
            GObjectRef<DbusmenuMenuitem> owned(dbusmenu_menuitem_new());
            auto* item = owned.get();
            if (entry.kind == MenuItem::Kind::Separator) {
                dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_TYPE, DBUSMENU_CLIENT_TYPES_SEPARATOR);
            } else {
                dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_LABEL, entry.label.c_str());
                if (entry.kind == MenuItem::Kind::Check) {
                    dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE,
                        DBUSMENU_MENUITEM_TOGGLE_CHECK);
                    dbusmenu_menuitem_property_set_int(item, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
                        entry.checked ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED
                                      : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
                }
                m_ids[item] = entry.id;
                m_items[entry.id] = item;
                g_signal_connect(item, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(on_item_activated), this);
            }
            dbusmenu_menuitem_child_append(m_root.get(), item);
        }
        m_menu = GObjectRef<DbusmenuServer>(dbusmenu_server_new(MENU_PATH));
        dbusmenu_server_set_root(m_menu.get(), m_root.get());

        GError* error = nullptr;
        m_info = g_dbus_node_info_new_for_xml(ITEM_XML, &error);
        static const GDBusInterfaceVTable vtable { on_method, on_get_property, nullptr, {} };
        m_registration = g_dbus_connection_register_object(m_bus.get(), ITEM_PATH, m_info->interfaces[0], &vtable, this,
            nullptr, &error);
        if (error)
            g_error_free(error);
        m_owner = g_bus_own_name_on_connection(m_bus.get(), m_bus_name.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, nullptr,
            nullptr, this, nullptr);
        m_watch = g_bus_watch_name_on_connection(m_bus.get(), WATCHER_NAME, G_BUS_NAME_WATCHER_FLAGS_NONE,
            on_watcher_appeared, on_watcher_vanished, this, nullptr);
    }

    ~SniTray() override
    {
        if (m_cancel) {
            g_cancellable_cancel(m_cancel.get());
            m_cancel.reset();
        }
        g_bus_unwatch_name(m_watch);
        g_bus_unown_name(m_owner);
        if (m_registration)
            g_dbus_connection_unregister_object(m_bus.get(), m_registration);
        g_dbus_node_info_unref(m_info);
        m_menu.reset();
        m_root.reset();
        // The name's release must reach the bus before the process ends.
        g_dbus_connection_flush_sync(m_bus.get(), nullptr, nullptr);
        m_bus.reset();
        g_variant_unref(m_no_icon);
    }

    void set_checked(std::string_view id, bool checked) override
    {
        auto found = m_items.find(std::string(id));
        if (found == m_items.end())
            return;
        dbusmenu_menuitem_property_set_int(found->second, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
            checked ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
    }

    std::optional<std::string> set_icon(const TrayIconHandle& icon) override
    {
        m_icon = icon;
        GError* failure = nullptr;
        if (g_dbus_connection_emit_signal(m_bus.get(), nullptr, ITEM_PATH, "org.kde.StatusNotifierItem", "NewIcon",
                nullptr, &failure))
            return std::nullopt;
        std::string error = failure ? failure->message : "the tray host could not be told";
        if (failure)
            g_error_free(failure);
        return error;
    }

    bool is_shown() const override { return m_registered; }

private:
    static void on_item_activated(DbusmenuMenuitem* item, guint, gpointer self_ptr)
    {
        auto* self = static_cast<SniTray*>(self_ptr);
        auto found = self->m_ids.find(item);
        if (found != self->m_ids.end())
            self->m_events.menu_clicked(found->second);
    }

    static void on_method(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant*,
        GDBusMethodInvocation* invocation, gpointer self_ptr)
    {
        auto* self = static_cast<SniTray*>(self_ptr);
        g_dbus_method_invocation_return_value(invocation, nullptr);
        if (g_strcmp0(method, "Activate") == 0)
            self->m_events.activated();
    }

    static GVariant* on_get_property(GDBusConnection*, const char*, const char*, const char*, const char* name,
        GError**, gpointer self_ptr)
    {
        auto* self = static_cast<SniTray*>(self_ptr);
        std::string_view property = name;
        if (property == "Category")
            return g_variant_new_string("ApplicationStatus");
        if (property == "Id")
            return g_variant_new_string(self->m_id.c_str());
        if (property == "Title")
            return g_variant_new_string(self->m_tooltip.c_str());
        if (property == "Status")
            return g_variant_new_string("Active");
        if (property == "WindowId")
            return g_variant_new_int32(0);
        if (property == "IconName")
            return g_variant_new_string("");
        if (property == "IconPixmap") {
            // Every icon this tray is given was made by create_sni_icon.
            auto* icon = static_cast<const SniIcon*>(self->m_icon.get());
            return g_variant_ref(icon ? icon->pixmaps() : self->m_no_icon);
        }
        if (property == "ToolTip")
            return g_variant_new("(s@a(iiay)ss)", "", self->m_no_icon, self->m_tooltip.c_str(), "");
        if (property == "ItemIsMenu")
            return g_variant_new_boolean(FALSE);
        if (property == "Menu")
            return g_variant_new_object_path(MENU_PATH);
        return nullptr;
    }

    static void on_registered(GObject* source, GAsyncResult* result, gpointer self_ptr)
    {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            g_error_free(error);
            return;
        }
        auto* self = static_cast<SniTray*>(self_ptr);
        self->m_registered = reply != nullptr;
        self->m_events.status_changed(self->m_registered);
        if (reply)
            g_variant_unref(reply);
        if (error)
            g_error_free(error);
    }

    static void on_watcher_appeared(GDBusConnection*, const char*, const char*, gpointer self_ptr)
    {
        auto* self = static_cast<SniTray*>(self_ptr);
        if (self->m_cancel)
            g_cancellable_cancel(self->m_cancel.get());
        self->m_cancel = GObjectRef<GCancellable>(g_cancellable_new());
        g_dbus_connection_call(self->m_bus.get(), WATCHER_NAME, WATCHER_PATH, WATCHER_NAME,
            "RegisterStatusNotifierItem", g_variant_new("(s)", self->m_bus_name.c_str()), nullptr,
            G_DBUS_CALL_FLAGS_NONE, 5000, self->m_cancel.get(), on_registered, self);
    }

    static void on_watcher_vanished(GDBusConnection*, const char*, gpointer self_ptr)
    {
        auto* self = static_cast<SniTray*>(self_ptr);
        self->m_registered = false;
        self->m_events.status_changed(false);
    }

    TrayEvents& m_events;
    GObjectRef<GDBusConnection> m_bus;
    std::string m_id;
    std::string m_tooltip;
    TrayIconHandle m_icon;
    GVariant* m_no_icon;
    std::string m_bus_name;
    GObjectRef<DbusmenuMenuitem> m_root;
    GObjectRef<DbusmenuServer> m_menu;
    std::map<DbusmenuMenuitem*, std::string> m_ids;
    std::map<std::string, DbusmenuMenuitem*> m_items;
    GDBusNodeInfo* m_info = nullptr;
    guint m_registration = 0;
    guint m_owner = 0;
    guint m_watch = 0;
    GObjectRef<GCancellable> m_cancel;
    bool m_registered = false;
};

} // namespace

TrayIconHandle create_sni_icon(const IconImage& image, std::string& error)
{
    std::size_t expected = image.width > 0 && image.height > 0
        ? static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4
        : 0;
    if (expected == 0 || image.rgba.size() != expected) {
        error = "an icon of " + std::to_string(image.width) + "x" + std::to_string(image.height) + " pixels needs "
            + std::to_string(expected) + " bytes of RGBA, not " + std::to_string(image.rgba.size());
        return nullptr;
    }
    return std::make_shared<const SniIcon>(pixmap_list(&image));
}

std::unique_ptr<Tray> create_sni_tray(const TraySpec& spec, TrayEvents& events, std::string& error)
{
    GError* failure = nullptr;
    // The shared session connection: libdbusmenu exports the menu on it too,
    // so the menu lives under the item's bus name.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &failure);
    if (!bus) {
        error = failure ? failure->message : "no session bus";
        if (failure)
            g_error_free(failure);
        return nullptr;
    }
    return std::make_unique<SniTray>(spec, events, bus);
}

} // namespace platform::window_host
