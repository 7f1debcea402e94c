// The window module's host: GTK's main loop, the main window with its
// WebKitGTK view, the page's scheme and the bridge transport. Built into
// lib/clackwave/libclackwave-window.so; nothing else of the program links
// GTK or WebKit.
#include "platform/ending.h"
#include "platform/linux/gobject_ref.h"
#include "platform/linux/window_host/tray_sni.h"
#include "platform/linux/window_host/webkit_setup.h"
#include "platform/window_host.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstring>

namespace platform::window_host {

namespace {

// A std::function carried through a GLib callback.
struct Task {
    std::function<void()> run;
};

gboolean run_task_once(gpointer data)
{
    static_cast<Task*>(data)->run();
    return G_SOURCE_REMOVE;
}

void delete_task(gpointer data)
{
    delete static_cast<Task*>(data);
}

GdkPixbuf* pixbuf_from_image(const IconImage& image)
{
    auto* bytes = g_bytes_new(image.rgba.data(), image.rgba.size());
    auto* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height,
        image.width * 4);
    g_bytes_unref(bytes);
    return pixbuf;
}

// "*.[zZ][iI][pP]": GTK's patterns match letters in one case only.
std::string either_case_pattern(std::string_view extension)
{
    std::string pattern = "*.";
    for (char c : extension) {
        char lower = g_ascii_tolower(c);
        char upper = g_ascii_toupper(c);
        if (lower == upper) {
            pattern += c;
        } else {
            pattern += '[';
            pattern += lower;
            pattern += upper;
            pattern += ']';
        }
    }
    return pattern;
}

// One native dialog on its way; owns the dialog until its answer.
struct PendingDialog {
    GObjectRef<GtkFileChooserNative> dialog;
    FileChosen chosen;
};

void on_dialog_response(GtkNativeDialog* native, gint response, gpointer data)
{
    auto* pending = static_cast<PendingDialog*>(data);
    std::optional<std::filesystem::path> path;
    if (response == GTK_RESPONSE_ACCEPT) {
        // A file the portal hands over is still a local path (its document
        // store's mount); a remote location without one counts as none.
        if (GObjectRef<GFile> file(gtk_file_chooser_get_file(GTK_FILE_CHOOSER(native))); file) {
            if (char* local = g_file_get_path(file.get())) {
                path = std::filesystem::path(local);
                g_free(local);
            }
        }
    }
    auto chosen = std::move(pending->chosen);
    delete pending;
    chosen(std::move(path));
}

class GtkWindowImpl final : public Window {
public:
    GtkWindowImpl(const WindowSpec& spec, WindowEvents& events) : m_events(events), m_scheme(spec.scheme)
    {
        m_window = GObjectRef<GtkWindow>::sink(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL)));
        gtk_window_set_title(m_window.get(), spec.title.c_str());
        gtk_window_set_default_size(m_window.get(), spec.width, spec.height);
        GdkGeometry hints {};
        hints.min_width = spec.min_width;
        hints.min_height = spec.min_height;
        gtk_window_set_geometry_hints(m_window.get(), nullptr, &hints, GDK_HINT_MIN_SIZE);
        gtk_window_set_decorated(m_window.get(), FALSE);
        gtk_window_set_resizable(m_window.get(), TRUE);
        use_rgba_visual(m_window.get());
        m_context = GObjectRef<WebKitWebContext>(new_context());
        auto* security = webkit_web_context_get_security_manager(m_context.get());
        webkit_security_manager_register_uri_scheme_as_secure(security, spec.scheme.c_str());
        webkit_web_context_register_uri_scheme(m_context.get(), spec.scheme.c_str(), on_scheme_request, this, nullptr);
        if (spec.automation) {
            webkit_web_context_set_automation_allowed(m_context.get(), TRUE);
            g_signal_connect(m_context.get(), "automation-started", G_CALLBACK(on_automation_started), this);
        }

        m_content = GObjectRef<WebKitUserContentManager>(webkit_user_content_manager_new());
        webkit_user_content_manager_register_script_message_handler_with_reply(m_content.get(), "bridge", nullptr);
        g_signal_connect(m_content.get(), "script-message-with-reply-received::bridge", G_CALLBACK(on_bridge_message),
            this);

        m_view = WEBKIT_WEB_VIEW(
            g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context.get(), "user-content-manager", m_content.get(),
                "is-controlled-by-automation", spec.automation ? TRUE : FALSE, nullptr));
        auto* settings = webkit_web_view_get_settings(m_view);
        leave_out_unused_features(settings);
        paint_on_the_cpu(settings, spec.automation);
        clear_background(m_view);
        g_signal_connect(m_view, "decide-policy", G_CALLBACK(on_decide_policy), this);
        g_signal_connect(m_view, "button-press-event", G_CALLBACK(on_button_press), this);
        g_signal_connect(m_view, "context-menu", G_CALLBACK(on_context_menu), this);
        // Ahead of WebKit's own handlers, which never see a drag of files.
        g_signal_connect(m_view, "drag-motion", G_CALLBACK(on_drag_motion), this);
        g_signal_connect(m_view, "drag-leave", G_CALLBACK(on_drag_leave), this);
        g_signal_connect(m_view, "drag-drop", G_CALLBACK(on_drag_drop), this);
        g_signal_connect(m_view, "drag-data-received", G_CALLBACK(on_drag_data_received), this);
        gtk_container_add(GTK_CONTAINER(m_window.get()), GTK_WIDGET(m_view));

        g_signal_connect(m_window.get(), "delete-event", G_CALLBACK(on_delete), this);
        g_signal_connect(m_window.get(), "notify::is-active", G_CALLBACK(on_active_changed), this);
        g_signal_connect(m_window.get(), "map", G_CALLBACK(on_map), this);
        g_signal_connect(m_window.get(), "unmap", G_CALLBACK(on_unmap), this);
        g_signal_connect(m_window.get(), "window-state-event", G_CALLBACK(on_window_state), this);

        webkit_web_view_load_uri(m_view, spec.start_uri.c_str());
        gtk_widget_show(GTK_WIDGET(m_view));
        gtk_widget_realize(GTK_WIDGET(m_window.get()));
    }

    ~GtkWindowImpl() override
    {
        destroy();
        m_content.reset();
        m_context.reset();
    }

    void set_icon(const IconImage& icon) override
    {
        if (!m_window)
            return;
        GObjectRef<GdkPixbuf> pixbuf(pixbuf_from_image(icon));
        gtk_window_set_icon(m_window.get(), pixbuf.get());
    }
    void show() override
    {
        if (m_window)
            gtk_widget_show(GTK_WIDGET(m_window.get()));
    }
    void hide() override
    {
        if (m_window)
            gtk_widget_hide(GTK_WIDGET(m_window.get()));
    }
    bool is_visible() const override { return m_window && gtk_widget_get_visible(GTK_WIDGET(m_window.get())); }
    bool is_minimized() const override
    {
        auto* gdk = m_window ? gtk_widget_get_window(GTK_WIDGET(m_window.get())) : nullptr;
        return gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED);
    }
    void minimize() override
    {
        if (m_window)
            gtk_window_iconify(m_window.get());
    }
    void unminimize() override
    {
        if (m_window)
            gtk_window_deiconify(m_window.get());
    }
    bool is_active() const override { return m_window && gtk_window_is_active(m_window.get()); }
    void present() override
    {
        if (!m_window)
            return;
        guint32 time = gtk_get_current_event_time();
        auto* gdk = gtk_widget_get_window(GTK_WIDGET(m_window.get()));
        // A request from outside (tray, second launch) carries no event of
        // ours; the X server's time lets the window manager accept it.
        if (time == GDK_CURRENT_TIME && gdk && GDK_IS_X11_WINDOW(gdk))
            time = gdk_x11_get_server_time(gdk);
        gtk_window_present_with_time(m_window.get(), time);
    }
    void begin_move_drag() override
    {
        if (!m_window || m_press_button == 0)
            return;
        gtk_window_begin_move_drag(m_window.get(), static_cast<int>(m_press_button), m_press_x, m_press_y,
            m_press_time);
    }
    std::optional<WorkArea> work_area() const override
    {
        if (!m_window)
            return std::nullopt;
        auto* gdk = gtk_widget_get_window(GTK_WIDGET(m_window.get()));
        auto* display = gtk_widget_get_display(GTK_WIDGET(m_window.get()));
        GdkMonitor* monitor = gdk ? gdk_display_get_monitor_at_window(display, gdk) : nullptr;
        if (!monitor)
            monitor = gdk_display_get_primary_monitor(display);
        if (!monitor)
            return std::nullopt;
        GdkRectangle area {};
        gdk_monitor_get_workarea(monitor, &area);
        int factor = gdk_monitor_get_scale_factor(monitor);
        if (factor < 1)
            factor = 1;
        m_factor = factor;
        return WorkArea { area.x * factor, area.y * factor, area.width * factor, area.height * factor,
            static_cast<double>(factor) };
    }
    void apply_geometry(const Geometry& g) override
    {
        if (!m_window)
            return;
        // GTK counts in logical pixels; the figures come in physical ones.
        int f = m_factor;
        GdkGeometry hints {};
        hints.min_width = g.min_width / f;
        hints.min_height = g.min_height / f;
        hints.max_width = g.max_width / f;
        hints.max_height = g.max_height / f;
        gtk_window_unmaximize(m_window.get());
        gtk_window_set_geometry_hints(m_window.get(), nullptr, &hints,
            static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
        gtk_window_resize(m_window.get(), g.width / f, g.height / f);
        gtk_window_move(m_window.get(), g.x / f, g.y / f);
    }
    void push(std::string_view event, std::string json) override
    {
        if (!m_view)
            return;
        GVariantBuilder args;
        g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&args, "{sv}", "event", g_variant_new_take_string(g_strndup(event.data(), event.size())));
        g_variant_builder_add(&args, "{sv}", "data", g_variant_new_take_string(g_strndup(json.data(), json.size())));
        // No callback: WebKit then sends no result back, which a push never
        // needs (a key press is one of these, several times a second).
        webkit_web_view_call_async_javascript_function(m_view,
            "if (typeof window.__clackwave_push === 'function') window.__clackwave_push(event, JSON.parse(data));", -1,
            g_variant_builder_end(&args), nullptr, "app://main/push", nullptr, nullptr, nullptr);
    }
    void choose_file(const FileDialog& spec, FileChosen chosen) override
    {
        bool save = spec.kind == FileDialog::Kind::Save;
        auto* dialog = gtk_file_chooser_native_new(spec.title.c_str(), m_window.get(),
            save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, save ? "_Save" : "_Open", "_Cancel");
        auto* chooser = GTK_FILE_CHOOSER(dialog);
        gtk_file_chooser_set_local_only(chooser, TRUE);
        for (const auto& filter : spec.filters) {
            auto* gtk_filter = gtk_file_filter_new();
            gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
            for (const auto& extension : filter.extensions)
                gtk_file_filter_add_pattern(gtk_filter, either_case_pattern(extension).c_str());
            gtk_file_chooser_add_filter(chooser, gtk_filter); // takes the floating ref
        }
        if (save) {
            gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
            if (!spec.suggested_name.empty())
                gtk_file_chooser_set_current_name(chooser, spec.suggested_name.c_str());
        }
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
        auto* pending = new PendingDialog { GObjectRef<GtkFileChooserNative>(dialog), std::move(chosen) };
        g_signal_connect(dialog, "response", G_CALLBACK(on_dialog_response), pending);
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    }
    void destroy() override
    {
        if (!m_window)
            return;
        auto window = std::move(m_window);
        m_view = nullptr;
        gtk_widget_destroy(GTK_WIDGET(window.get()));
    }

private:
    static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self_ptr)
    {
        auto* self = static_cast<GtkWindowImpl*>(self_ptr);
        const char* uri = webkit_uri_scheme_request_get_uri(request);
        Response response = self->m_events.serve(uri ? uri : "");
        auto size = static_cast<gint64>(response.body.size());
        auto* bytes = g_bytes_new(response.body.data(), response.body.size());
        GObjectRef<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
        g_bytes_unref(bytes);
        GObjectRef<WebKitURISchemeResponse> reply(webkit_uri_scheme_response_new(stream.get(), size));
        stream.reset();
        webkit_uri_scheme_response_set_status(reply.get(), static_cast<guint>(response.status), nullptr);
        if (!response.content_type.empty())
            webkit_uri_scheme_response_set_content_type(reply.get(), response.content_type.c_str());
        auto* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        if (!response.content_type.empty())
            soup_message_headers_replace(headers, "Content-Type", response.content_type.c_str());
        for (auto& header : response.headers)
            soup_message_headers_append(headers, header.name.c_str(), header.value.c_str());
        webkit_uri_scheme_response_set_http_headers(reply.get(), headers);
        webkit_uri_scheme_request_finish_with_response(request, reply.get());
    }

    static gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
        gpointer self_ptr)
    {
        auto* self = static_cast<GtkWindowImpl*>(self_ptr);
        char* text = jsc_value_to_json(value, 0);
        std::string json = text ? text : "";
        g_free(text);
        const char* view_uri = self->m_view ? webkit_web_view_get_uri(self->m_view) : nullptr;
        auto context = GObjectRef<JSCContext>::share(jsc_value_get_context(value));
        webkit_script_message_reply_ref(reply);
        self->m_events.bridge_message(view_uri ? view_uri : "", std::move(json),
            [context, reply](std::string answer) mutable {
                {
                    GObjectRef<JSCValue> result(jsc_value_new_from_json(context.get(), answer.c_str()));
                    if (!result)
                        result = GObjectRef<JSCValue>(jsc_value_new_null(context.get()));
                    webkit_script_message_reply_return_value(reply, result.get());
                }
                webkit_script_message_reply_unref(reply);
                context.reset();
            });
        return TRUE;
    }

    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
        gpointer self_ptr)
    {
        auto* self = static_cast<GtkWindowImpl*>(self_ptr);
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            // Nothing is ever downloaded or shown that the engine cannot render.
            auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
                webkit_policy_decision_ignore(decision);
                return TRUE;
            }
            return FALSE;
        }
        auto* navigation = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        auto* request = webkit_navigation_action_get_request(navigation);
        const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
        bool gesture = webkit_navigation_action_is_user_gesture(navigation);
        bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
        auto verdict = self->m_events.decide_navigation(uri ? uri : "", gesture, new_window);
        if (verdict == NavigationVerdict::Allow && !new_window)
            webkit_policy_decision_use(decision);
        else
            webkit_policy_decision_ignore(decision);
        return TRUE;
    }

    static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self_ptr)
    {
        auto* self = static_cast<GtkWindowImpl*>(self_ptr);
        if (event->type == GDK_BUTTON_PRESS) {
            self->m_press_button = event->button;
            self->m_press_x = static_cast<int>(event->x_root);
            self->m_press_y = static_cast<int>(event->y_root);
            self->m_press_time = event->time;
        }
        return FALSE;
    }

    // The engine's own menu (reload, inspect, back) has no place here.
    static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer)
    {
        return TRUE;
    }

    // A drag of files from another program, kept on its drag context (GTK
    // makes a new one each time a drag enters the window).
    struct FileDrag {
        enum class State { Fetching, Taken, Refused };
        State state = State::Fetching;
        bool dropping = false;
        bool finished = false;
    };
    static constexpr const char* FILE_DRAG_KEY = "clackwave-file-drag";

    static GdkAtom uri_list_target() { return gdk_atom_intern_static_string("text/uri-list"); }

    static FileDrag* file_drag_of(GdkDragContext* context)
    {
        return static_cast<FileDrag*>(g_object_get_data(G_OBJECT(context), FILE_DRAG_KEY));
    }

    // A drag that starts inside the program is the page's own and WebKit's.
    static FileDrag* take_file_drag(GdkDragContext* context)
    {
        if (auto* known = file_drag_of(context))
            return known;
        if (gtk_drag_get_source_widget(context))
            return nullptr;
        bool files = false;
        for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next)
            files = files || GDK_POINTER_TO_ATOM(target->data) == uri_list_target();
        if (!files)
            return nullptr;
        auto* drag = new FileDrag;
        g_object_set_data_full(G_OBJECT(context), FILE_DRAG_KEY, drag,
            [](gpointer data) { delete static_cast<FileDrag*>(data); });
        return drag;
    }

    // A copy; never a move, which would let the source delete the file.
    static GdkDragAction copy_action(GdkDragContext* context)
    {
        GdkDragAction offered = gdk_drag_context_get_actions(context);
        if (offered & GDK_ACTION_COPY)
            return GDK_ACTION_COPY;
        if (offered & GDK_ACTION_LINK)
            return GDK_ACTION_LINK;
        return static_cast<GdkDragAction>(0);
    }

    // Until the list has come, the drag is not taken.
    static void answer_drag(GdkDragContext* context, const FileDrag& drag, guint time)
    {
        bool taken = drag.state == FileDrag::State::Taken;
        gdk_drag_status(context, taken ? copy_action(context) : static_cast<GdkDragAction>(0), time);
    }

    static gboolean on_drag_motion(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer)
    {
        bool known = file_drag_of(context) != nullptr;
        auto* drag = take_file_drag(context);
        if (!drag)
            return FALSE;
        if (!known) {
            if (copy_action(context) == 0)
                drag->state = FileDrag::State::Refused;
            else
                gtk_drag_get_data(widget, context, uri_list_target(), time);
        }
        answer_drag(context, *drag, time);
        return TRUE;
    }

    static void on_drag_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer self_ptr)
    {
        auto* drag = file_drag_of(context);
        if (!drag)
            return;
        g_signal_stop_emission_by_name(widget, "drag-leave");
        if (!drag->finished)
            static_cast<GtkWindowImpl*>(self_ptr)->m_events.file_drag_left();
    }

    static gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer)
    {
        auto* drag = take_file_drag(context);
        if (!drag)
            return FALSE;
        drag->dropping = true;
        if (copy_action(context) == 0) {
            drag->finished = true;
            gtk_drag_finish(context, FALSE, FALSE, time);
            return TRUE;
        }
        gtk_drag_get_data(widget, context, uri_list_target(), time);
        return TRUE;
    }

    static void on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* data,
        guint, guint time, gpointer self_ptr)
    {
        auto* drag = file_drag_of(context);
        if (!drag)
            return;
        g_signal_stop_emission_by_name(widget, "drag-data-received");
        auto* self = static_cast<GtkWindowImpl*>(self_ptr);
        const guchar* bytes = gtk_selection_data_get_data(data);
        gint length = gtk_selection_data_get_length(data);
        std::string_view list;
        if (bytes && length > 0)
            list = std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
        // A list asked for while moving may come after the drop asked again:
        // whichever comes first finishes the drop.
        if (drag->dropping) {
            if (drag->finished)
                return;
            drag->finished = true;
            bool taken = self->m_events.files_dropped(list);
            gtk_drag_finish(context, taken ? TRUE : FALSE, FALSE, time);
            return;
        }
        if (drag->state != FileDrag::State::Fetching)
            return;
        drag->state = self->m_events.files_offered(list) ? FileDrag::State::Taken : FileDrag::State::Refused;
        answer_drag(context, *drag, time);
    }

    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self_ptr)
    {
        static_cast<GtkWindowImpl*>(self_ptr)->m_events.close_requested();
        return TRUE;
    }

    // Every call is finished, so its result (undefined) is let go at once.
    // Shown: mapped and not minimised (as WebKit counts its page visible:
    // a hide unmaps at once, a window manager's minimise only sets the state).
    void report_shown()
    {
        bool shown = m_mapped && !m_iconified;
        if (m_reported_shown && *m_reported_shown == shown)
            return;
        m_reported_shown = shown;
        m_events.shown_changed(shown);
    }

    static void on_map(GtkWidget*, gpointer self_ptr)
    {
        auto* self = static_cast<GtkWindowImpl*>(self_ptr);
        self->m_mapped = true;
        self->report_shown();
    }

    static void on_unmap(GtkWidget*, gpointer self_ptr)
    {
        auto* self = static_cast<GtkWindowImpl*>(self_ptr);
        self->m_mapped = false;
        self->report_shown();
    }

    static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self_ptr)
    {
        auto* self = static_cast<GtkWindowImpl*>(self_ptr);
        self->m_iconified = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
        self->report_shown();
        return FALSE;
    }

    static void on_active_changed(GObject*, GParamSpec*, gpointer self_ptr)
    {
        auto* self = static_cast<GtkWindowImpl*>(self_ptr);
        self->m_events.focus_changed(self->is_active());
    }

    static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer self_ptr)
    {
        return static_cast<GtkWindowImpl*>(self_ptr)->m_view;
    }

    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self_ptr)
    {
        auto* info = webkit_application_info_new();
        webkit_application_info_set_name(info, "Clackwave");
        webkit_automation_session_set_application_info(session, info);
        webkit_application_info_unref(info);
        g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), self_ptr);
    }

    WindowEvents& m_events;
    std::string m_scheme;
    GObjectRef<GtkWindow> m_window;
    GObjectRef<WebKitWebContext> m_context;
    GObjectRef<WebKitUserContentManager> m_content;
    WebKitWebView* m_view = nullptr;
    guint m_press_button = 0;
    int m_press_x = 0;
    int m_press_y = 0;
    guint32 m_press_time = GDK_CURRENT_TIME;
    mutable int m_factor = 1;
    bool m_mapped = false;
    bool m_iconified = false;
    std::optional<bool> m_reported_shown;
};

class GtkHost final : public Host {
public:
    std::optional<std::string> init() override
    {
        if (!gtk_init_check(nullptr, nullptr))
            return std::string("cannot open the display");
        m_loop = g_main_loop_new(nullptr, FALSE);
        return std::nullopt;
    }

    void run() override { g_main_loop_run(m_loop); }
    void quit() override { g_main_loop_quit(m_loop); }

    void post(std::function<void()> task) override
    {
        g_idle_add_full(G_PRIORITY_DEFAULT, run_task_once, new Task { std::move(task) }, delete_task);
    }

    void when_idle(std::function<void()> task) override
    {
        g_idle_add_full(G_PRIORITY_LOW, run_task_once, new Task { std::move(task) }, delete_task);
    }

    void after(unsigned milliseconds, std::function<void()> task) override
    {
        g_timeout_add_full(G_PRIORITY_DEFAULT, milliseconds, run_task_once, new Task { std::move(task) }, delete_task);
    }

    void on_quit_signals(std::function<void()> handler) override
    {
        m_quit_handler = std::move(handler);
        for (int signal : platform::ENDING_SIGNALS)
            g_unix_signal_add(signal, on_signal, this);
    }

    std::optional<IconImage> decode_image(std::string_view bytes, std::string& error) override
    {
        GError* failure = nullptr;
        GObjectRef<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
        bool written = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data()),
                           bytes.size(), &failure)
            && gdk_pixbuf_loader_close(loader.get(), &failure);
        if (!written) {
            error = failure ? failure->message : "the image could not be decoded";
            if (failure)
                g_error_free(failure);
            gdk_pixbuf_loader_close(loader.get(), nullptr);
            return std::nullopt;
        }
        GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
        if (!pixbuf) {
            error = "the image could not be decoded";
            return std::nullopt;
        }
        GObjectRef<GdkPixbuf> rgba(gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0));
        IconImage image;
        image.width = gdk_pixbuf_get_width(rgba.get());
        image.height = gdk_pixbuf_get_height(rgba.get());
        int stride = gdk_pixbuf_get_rowstride(rgba.get());
        const guchar* pixels = gdk_pixbuf_read_pixels(rgba.get());
        image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
        for (int y = 0; y < image.height; ++y)
            std::memcpy(&image.rgba[static_cast<std::size_t>(y) * image.width * 4],
                pixels + static_cast<std::ptrdiff_t>(y) * stride, static_cast<std::size_t>(image.width) * 4);
        return image;
    }

    std::unique_ptr<Window> create_window(const WindowSpec& spec, WindowEvents& events) override
    {
        return std::make_unique<GtkWindowImpl>(spec, events);
    }

    TrayIconHandle create_tray_icon(const IconImage& image, std::string& error) override
    {
        return create_sni_icon(image, error);
    }

    std::unique_ptr<Tray> create_tray(const TraySpec& spec, TrayEvents& events, std::string& error) override
    {
        return create_sni_tray(spec, events, error);
    }

private:
    static gboolean on_signal(gpointer self_ptr)
    {
        auto* self = static_cast<GtkHost*>(self_ptr);
        if (self->m_quit_handler)
            self->m_quit_handler();
        return G_SOURCE_CONTINUE;
    }

    GMainLoop* m_loop = nullptr;
    std::function<void()> m_quit_handler;
};

} // namespace

} // namespace platform::window_host

extern "C" __attribute__((visibility("default"))) platform::Host* clackwave_create_window_host()
{
    return new platform::window_host::GtkHost();
}
