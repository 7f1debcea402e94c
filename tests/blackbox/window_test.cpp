// The windowed program from outside: what each mode maps, the signals that
// end it, a second launch raising it, and its tray over D-Bus with a test
// StatusNotifierWatcher on a private bus.
#include "support/blackbox.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <set>

namespace {

using namespace blackbox;

// The libraries of the window stack, as they appear in a process's maps.
const char* const WINDOW_STACK[] = { "libgtk-3", "libwebkit2gtk", "libdbusmenu", "libclackwave-window" };

std::string maps_of(pid_t pid)
{
    return read_file("/proc/" + std::to_string(pid) + "/maps");
}

// A dbus-daemon of our own, so the tray and its watcher meet nobody else.
class PrivateBus {
public:
    PrivateBus() : m_daemon({ "dbus-daemon", "--session", "--nofork", "--print-address=1" })
    {
        if (!m_daemon.wait_for_line("unix:"))
            return;
        auto out = m_daemon.out();
        m_address = out.substr(0, out.find('\n'));
    }
    ~PrivateBus() { m_daemon.signal(SIGTERM); }
    const std::string& address() const { return m_address; }

private:
    test::Process m_daemon;
    std::string m_address;
};

// Runs the default main context until `done` or the limit; true when done.
template<typename Predicate>
bool pump_until(Predicate done, std::chrono::milliseconds limit = DEFAULT_WAIT)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        while (g_main_context_iteration(nullptr, FALSE)) {}
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The watcher side of the tray protocol: takes registrations.
class TestWatcher {
public:
    explicit TestWatcher(const std::string& address)
    {
        GError* error = nullptr;
        m_bus = g_dbus_connection_new_for_address_sync(address.c_str(),
            static_cast<GDBusConnectionFlags>(
                G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        EXPECT_TRUE(m_bus) << (error ? error->message : "");
        if (!m_bus)
            return;
        m_info = g_dbus_node_info_new_for_xml(R"xml(<node><interface name="org.kde.StatusNotifierWatcher">
            <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
            <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
            <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
            <property name="ProtocolVersion" type="i" access="read"/>
            </interface></node>)xml",
            nullptr);
        static const GDBusInterfaceVTable vtable { on_call, nullptr, nullptr, {} };
        g_dbus_connection_register_object(m_bus, "/StatusNotifierWatcher", m_info->interfaces[0], &vtable, this,
            nullptr, nullptr);
        g_bus_own_name_on_connection(
            m_bus, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
            [](GDBusConnection*, const char*, gpointer self) { static_cast<TestWatcher*>(self)->m_owned = true; },
            nullptr, this, nullptr);
        // The program must find the watcher there when it starts.
        EXPECT_TRUE(pump_until([this] { return m_owned; }));
    }
    ~TestWatcher()
    {
        if (m_info)
            g_dbus_node_info_unref(m_info);
        if (m_bus)
            g_object_unref(m_bus);
    }

    GDBusConnection* bus() const { return m_bus; }
    std::vector<std::string> items;

    GVariant* call(const std::string& path, const char* interface, const char* method, GVariant* args)
    {
        GError* error = nullptr;
        auto* reply = g_dbus_connection_call_sync(m_bus, items.front().c_str(), path.c_str(), interface, method, args,
            nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
        EXPECT_TRUE(reply) << method << ": " << (error ? error->message : "");
        if (error)
            g_error_free(error);
        return reply;
    }

    // The item's property, or null.
    GVariant* property(const char* name)
    {
        auto* reply = call("/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
            g_variant_new("(ss)", "org.kde.StatusNotifierItem", name));
        if (!reply)
            return nullptr;
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        g_variant_unref(reply);
        return value;
    }

    struct MenuEntry {
        int id;
        std::string type;
        std::string label;
        int toggle_state;
    };
    std::vector<MenuEntry> menu()
    {
        std::vector<MenuEntry> out;
        auto* reply = call("/MenuBar", "com.canonical.dbusmenu", "GetLayout",
            g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
        if (!reply)
            return out;
        guint revision;
        GVariant* root;
        g_variant_get(reply, "(u@(ia{sv}av))", &revision, &root);
        GVariant* children = g_variant_get_child_value(root, 2);
        for (gsize i = 0; i < g_variant_n_children(children); ++i) {
            GVariant* boxed = g_variant_get_child_value(children, i);
            GVariant* child = g_variant_get_variant(boxed);
            MenuEntry entry { 0, "standard", "", -1 };
            GVariant* props;
            g_variant_get_child(child, 0, "i", &entry.id);
            props = g_variant_get_child_value(child, 1);
            const char* text;
            if (g_variant_lookup(props, "type", "&s", &text))
                entry.type = text;
            if (g_variant_lookup(props, "label", "&s", &text))
                entry.label = text;
            g_variant_lookup(props, "toggle-state", "i", &entry.toggle_state);
            out.push_back(entry);
            g_variant_unref(props);
            g_variant_unref(child);
            g_variant_unref(boxed);
        }
        g_variant_unref(children);
        g_variant_unref(root);
        g_variant_unref(reply);
        return out;
    }

    void click(int id)
    {
        auto* reply = call("/MenuBar", "com.canonical.dbusmenu", "Event",
            g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u));
        if (reply)
            g_variant_unref(reply);
    }

    void activate()
    {
        auto* reply = call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
            g_variant_new("(ii)", 0, 0));
        if (reply)
            g_variant_unref(reply);
    }

private:
    static void on_call(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* args,
        GDBusMethodInvocation* invocation, gpointer self_ptr)
    {
        auto* self = static_cast<TestWatcher*>(self_ptr);
        if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
            const char* service;
            g_variant_get(args, "(&s)", &service);
            self->items.emplace_back(service);
        }
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    GDBusConnection* m_bus = nullptr;
    GDBusNodeInfo* m_info = nullptr;
    bool m_owned = false;
};

// Whether X has a mapped window named "Clackwave" of this process (other
// tests share the display).
bool window_on_screen(pid_t pid)
{
    return run_command(
               { "xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--name", "^Clackwave$" })
        == 0;
}

template<typename Predicate>
bool eventually(Predicate done, std::chrono::milliseconds limit = DEFAULT_WAIT)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

class Windowed : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
        ASSERT_FALSE(bus.address().empty());
        env = layout.environment();
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
        env["NO_AT_BRIDGE"] = "1";
        env["CLACKWAVE_TEST_OPENED"] = (layout.root() / "opened.txt").string();
    }

    std::unique_ptr<Process> start(std::vector<std::string> args = {})
    {
        return std::make_unique<Process>(layout.executable(), args, env, layout.root());
    }

    Layout layout;
    PrivateBus bus;
    std::map<std::string, std::string> env;
};

TEST_F(Windowed, OnlyTheWindowedModeMapsTheWindowStack)
{
    auto console = start({ "--headless" });
    ASSERT_TRUE(console->wait_for_line("Listening."));
    std::vector<pid_t> pids { console->pid() };
    ASSERT_TRUE(eventually([&] { return !test::children_of(console->pid()).empty(); }));
    for (auto child : test::children_of(console->pid()))
        pids.push_back(child); // the input worker
    for (auto pid : pids) {
        auto maps = maps_of(pid);
        ASSERT_FALSE(maps.empty());
        for (auto* library : WINDOW_STACK)
            EXPECT_EQ(maps.find(library), std::string::npos) << library << " in process " << pid;
    }
    console->interrupt();
    EXPECT_TRUE(ended_cleanly(console->wait_exit()));

    auto windowed = start();
    ASSERT_TRUE(windowed->wait_for_line("🌍 Initializing global config context"));
    auto maps = maps_of(windowed->pid());
    for (auto* library : WINDOW_STACK)
        EXPECT_NE(maps.find(library), std::string::npos) << library;
    ::kill(windowed->pid(), SIGTERM);
    EXPECT_EQ(windowed->wait_exit(), 0);
}

TEST_F(Windowed, EachEndingSignalQuitsWithExitCodeZero)
{
    for (int signal : { SIGTERM, SIGINT, SIGHUP }) {
        SCOPED_TRACE(signal);
        auto app = start();
        ASSERT_TRUE(app->wait_for_line("🌍 Initializing global config context"));
        ASSERT_TRUE(eventually([&] { return window_on_screen(app->pid()); }));
        auto settings = read_file(layout.data_dir() / "config.json");
        ::kill(app->pid(), signal);
        auto status = app->wait_exit();
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), 0);
        // Nothing is written at exit, and nothing is left half-written.
        EXPECT_EQ(read_file(layout.data_dir() / "config.json"), settings);
        for (auto& [name, content] : snapshot(layout.data_dir()))
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
}

TEST_F(Windowed, TheTrayShowsItsMenuAndCarriesOutEveryItem)
{
    TestWatcher watcher(bus.address());
    auto app = start({ "--minimized" });
    ASSERT_TRUE(pump_until([&] { return !watcher.items.empty(); })) << app->all_output();
    EXPECT_FALSE(window_on_screen(app->pid())); // hidden in the tray
    // Initialised once the host has taken the icon.
    EXPECT_TRUE(app->wait_for_line("✅ System tray initialized successfully")) << app->all_output();
    EXPECT_EQ(app->all_output().find("no tray host shows it"), std::string::npos);

    auto* id = watcher.property("Id");
    ASSERT_TRUE(id);
    EXPECT_STREQ(g_variant_get_string(id, nullptr), "clackwave");
    g_variant_unref(id);
    auto* tooltip = watcher.property("ToolTip");
    ASSERT_TRUE(tooltip);
    const char* title = nullptr;
    g_variant_get_child(tooltip, 2, "&s", &title);
    EXPECT_STREQ(title, "Clackwave");
    g_variant_unref(tooltip);
    auto* pixmaps = watcher.property("IconPixmap");
    ASSERT_TRUE(pixmaps);
    ASSERT_EQ(g_variant_n_children(pixmaps), 1u);
    int w, h;
    g_variant_get_child(pixmaps, 0, "(ii@ay)", &w, &h, nullptr);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 256);
    g_variant_unref(pixmaps);

    auto menu = watcher.menu();
    std::vector<std::string> shown;
    std::map<std::string, int> ids;
    for (auto& entry : menu) {
        shown.push_back(entry.type == "separator" ? "-" : entry.label);
        ids[entry.label] = entry.id;
    }
    ASSERT_EQ(shown,
        (std::vector<std::string> { "Show Clackwave", "-", "Mute sounds", "Mute Mood", "-", "GitHub Repository",
            "Discord Community", "Official Website", "-", "Exit" }));
    EXPECT_EQ(menu[2].toggle_state, 0);
    EXPECT_EQ(menu[3].toggle_state, 0);

    auto config = [&] { return read_file(layout.data_dir() / "config.json"); };
    watcher.click(ids["Mute sounds"]);
    ASSERT_TRUE(eventually([&] { return config().find("\"enable_sound\": false") != std::string::npos; }));
    ASSERT_TRUE(eventually([&] { return watcher.menu()[2].toggle_state == 1; }));
    watcher.click(ids["Mute Mood"]);
    ASSERT_TRUE(eventually([&] { return config().find("\"ambiance_is_muted\": true") != std::string::npos; }));
    ASSERT_TRUE(eventually([&] { return watcher.menu()[3].toggle_state == 1; }));

    auto opened = [&] { return read_file(layout.root() / "opened.txt"); };
    watcher.click(ids["GitHub Repository"]);
    watcher.click(ids["Discord Community"]);
    watcher.click(ids["Official Website"]);
    ASSERT_TRUE(eventually([&] {
        auto text = opened();
        return std::count(text.begin(), text.end(), '\n') == 3;
    }));
    std::set<std::string> links;
    std::istringstream lines(opened());
    for (std::string line; std::getline(lines, line);)
        links.insert(line);
    EXPECT_EQ(links,
        (std::set<std::string> { "https://github.com/quillbright/clackwave", "https://discord.gg/invite/clackwave",
            "https://clackwave.app/" }));

    watcher.click(ids["Show Clackwave"]);
    ASSERT_TRUE(eventually([&] { return window_on_screen(app->pid()); }));
    ASSERT_TRUE(app->wait_for_line("🔼 Window raised and focused"));

    watcher.click(ids["Exit"]);
    auto status = app->wait_exit();
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
}

TEST_F(Windowed, ADoubleClickOnTheIconShowsTheWindow)
{
    TestWatcher watcher(bus.address());
    auto app = start({ "--minimized" });
    ASSERT_TRUE(pump_until([&] { return !watcher.items.empty(); }));
    watcher.activate();
    watcher.activate();
    ASSERT_TRUE(app->wait_for_line("🔼 Tray icon double-clicked - showing window"));
    EXPECT_TRUE(eventually([&] { return window_on_screen(app->pid()); }));
    ::kill(app->pid(), SIGTERM);
    EXPECT_EQ(app->wait_exit(), 0);
}

TEST_F(Windowed, ASecondLaunchRaisesTheRunningWindow)
{
    TestWatcher watcher(bus.address());
    auto first = start({ "--minimized" });
    ASSERT_TRUE(pump_until([&] { return !watcher.items.empty(); }));
    ASSERT_FALSE(window_on_screen(first->pid()));
    auto second = start();
    EXPECT_EQ(second->wait_exit(), 0);
    EXPECT_NE(second->err().find("⚠️ Clackwave is already running - raising its window instead"), std::string::npos);
    ASSERT_TRUE(first->wait_for_line("🔼 Window show requested from internal action"));
    EXPECT_TRUE(eventually([&] { return window_on_screen(first->pid()); }));
    ::kill(first->pid(), SIGTERM);
    EXPECT_EQ(first->wait_exit(), 0);
}

TEST_F(Windowed, WithoutATrayHostAHiddenStartWaitsMinimised)
{
    auto app = start({ "--minimized" });
    ASSERT_TRUE(app->wait_for_line("🔽 No tray host: starting minimised instead of hidden"));
    // The icon exists, but nothing shows it: the log says so, not that the tray is up.
    EXPECT_TRUE(app->wait_for_line("⚠️ System tray icon created, but no tray host shows it")) << app->all_output();
    EXPECT_EQ(app->all_output().find("System tray initialized successfully"), std::string::npos);
    // A second launch still brings it back.
    auto second = start();
    EXPECT_EQ(second->wait_exit(), 0);
    ASSERT_TRUE(app->wait_for_line("🔼 Window raised and focused"));
    EXPECT_TRUE(eventually([&] { return window_on_screen(app->pid()); }));
    ::kill(app->pid(), SIGTERM);
    EXPECT_EQ(app->wait_exit(), 0);
}

} // namespace

TEST_F(Windowed, TheStartupCheckRunsOnceThePageIsUpAndOnlyThenMapsTheHttpClient)
{
    // A release host on this machine: a file where the release list is asked for.
    auto host = layout.root() / "release-host";
    write_file(host / "repos/quillbright/clackwave/releases",
        R"([{"tag_name":"v3.6.0","name":"v3.6.0","body":"","published_at":"2026-11-02T08:00:00Z","prerelease":false,)"
        R"("assets":[{"name":"Clackwave-3.6.0-x64.AppImage","browser_download_url":"https://dl.example/a.AppImage",)"
        R"("content_type":"application/octet-stream","size":1}]}])");
    test::Process server(
        { "python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", host.string() });
    ASSERT_TRUE(server.wait_for_line("Serving HTTP on 127.0.0.1 port ")) << server.all_output();
    auto out = server.out();
    auto at = out.find(" port ") + 6;
    std::string base = "http://127.0.0.1:" + out.substr(at, out.find(' ', at) - at);
    env["CLACKWAVE_TEST_RELEASES_API_BASE"] = base;
    env["CLACKWAVE_TEST_RELEASES_SITE_BASE"] = base;

    auto app = start();
    ASSERT_TRUE(app->wait_for_line("🌍 Initializing global config context"));
    ASSERT_TRUE(app->wait_for_line("🆕 Startup check: Update available 3.5.11 -> 3.6.0")) << app->all_output();
    EXPECT_NE(maps_of(app->pid()).find("libclackwave-http.so"), std::string::npos);
    ASSERT_TRUE(eventually([&] {
        return read_file(layout.data_dir() / "config.json").find("\"available_version\": \"3.6.0\"")
            != std::string::npos;
    }));
    ::kill(app->pid(), SIGTERM);
    EXPECT_EQ(app->wait_exit(), 0);
}
