// The reference for the windowed program's figures: a bare WebKitGTK window
// of the same size showing the same built page from the same kind of custom
// scheme, with a bridge that only answers. Prints "mounted" when the page
// reports its first render, then idles until SIGTERM.
//
// --like-the-program sets GTK and WebKit up the way the program does (the
// same code: painted on the CPU, the same features left out, the same cache
// model, the RGBA visual, a clear background); without it the window keeps
// WebKit's defaults.
//
// --changes N adds a script that changes a 4 x 4 pixel dot in the corner N
// times a second: what it costs WebKit to show that many changes of the page
// (one small repaint each), the floor under the logo's key presses.
//
// For the release benchmark: SIGHUP hides the window ("hidden"; WebKit's
// JavaScript engine takes SIGUSR1 for itself); SIGWINCH then releases its web
// view, whose web process ends with its last page ("released"); SIGUSR2
// shows the window again, with a new view and page when it was released
// ("shown", then "mounted" once the page reports).
//   bare_webview [--like-the-program] [--changes N] <ui folder> <snapshot.json>
#include "platform/linux/window_host/webkit_setup.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

std::string g_ui_dir;
std::string g_snapshot;
bool g_like_the_program = false;
int g_changes = 0;
GtkWidget* g_window = nullptr;
WebKitWebContext* g_context = nullptr;
WebKitUserContentManager* g_content = nullptr;
GtkWidget* g_view = nullptr;

std::string read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void on_scheme(WebKitURISchemeRequest* request, gpointer)
{
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (path.empty() || path == "/")
        path = "/index.html";
    auto body = read(g_ui_dir + path);
    const char* type = path.ends_with(".html") ? "text/html"
        : path.ends_with(".js")                ? "text/javascript"
        : path.ends_with(".css")               ? "text/css"
        : path.ends_with(".ttf")               ? "font/ttf"
                                               : "application/octet-stream";
    auto* bytes = g_bytes_new(body.data(), body.size());
    auto* stream = g_memory_input_stream_new_from_bytes(bytes);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(body.size()), type);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer)
{
    JSCValue* id = jsc_value_object_get_property(value, "id");
    JSCValue* method = jsc_value_object_get_property(value, "method");
    char* name = jsc_value_to_string(method);
    std::string result = "null";
    if (g_strcmp0(name, "ui.snapshot") == 0)
        result = g_snapshot;
    if (g_strcmp0(name, "ui.mounted") == 0)
        say("mounted");
    std::string answer = "{\"id\":" + std::to_string(jsc_value_to_int32(id)) + ",\"ok\":true,\"result\":" + result
        + "}";
    JSCValue* out = jsc_value_new_from_json(jsc_value_get_context(value), answer.c_str());
    webkit_script_message_reply_return_value(reply, out);
    g_object_unref(out);
    g_free(name);
    g_object_unref(method);
    g_object_unref(id);
    return TRUE;
}

void make_view()
{
    g_view = GTK_WIDGET(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", g_context, "user-content-manager", g_content, nullptr));
    if (g_like_the_program) {
        auto* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(g_view));
        platform::window_host::leave_out_unused_features(settings);
        platform::window_host::paint_on_the_cpu(settings, false);
        platform::window_host::clear_background(WEBKIT_WEB_VIEW(g_view));
    }
    gtk_container_add(GTK_CONTAINER(g_window), g_view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(g_view), "app://main/");
    gtk_widget_show(g_view);
}

gboolean on_hide(gpointer)
{
    gtk_widget_hide(g_window);
    say("hidden");
    return G_SOURCE_CONTINUE;
}

gboolean on_release(gpointer)
{
    if (g_view && !gtk_widget_get_visible(g_window)) {
        gtk_widget_destroy(g_view);
        g_view = nullptr;
        say("released");
    }
    return G_SOURCE_CONTINUE;
}

gboolean on_show_again(gpointer)
{
    if (!g_view)
        make_view();
    gtk_widget_show(g_window);
    say("shown");
    return G_SOURCE_CONTINUE;
}

gboolean on_term(gpointer)
{
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

} // namespace

int main(int argc, char** argv)
{
    for (;;) {
        if (argc > 1 && std::string_view(argv[1]) == "--like-the-program") {
            g_like_the_program = true;
            --argc;
            ++argv;
        } else if (argc > 2 && std::string_view(argv[1]) == "--changes") {
            g_changes = std::atoi(argv[2]);
            argc -= 2;
            argv += 2;
        } else {
            break;
        }
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: bare_webview [--like-the-program] [--changes N] <ui folder> <snapshot.json>\n");
        return 2;
    }
    g_ui_dir = argv[1];
    g_snapshot = read(argv[2]);
    gtk_init(nullptr, nullptr);
    g_unix_signal_add(SIGTERM, on_term, nullptr);
    g_unix_signal_add(SIGHUP, on_hide, nullptr);
    g_unix_signal_add(SIGWINCH, on_release, nullptr);
    g_unix_signal_add(SIGUSR2, on_show_again, nullptr);
    g_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(g_window), "Bare");
    gtk_window_set_default_size(GTK_WINDOW(g_window), 470, 820);
    gtk_window_set_decorated(GTK_WINDOW(g_window), FALSE);
    if (g_like_the_program) {
        platform::window_host::use_rgba_visual(GTK_WINDOW(g_window));
        g_context = platform::window_host::new_context();
        webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(g_context),
            "app");
    } else {
        g_context = webkit_web_context_new_ephemeral();
    }
    webkit_web_context_register_uri_scheme(g_context, "app", on_scheme, nullptr, nullptr);
    g_content = webkit_user_content_manager_new();
    if (g_changes > 0) {
        std::string script = "addEventListener('load', () => { const dot = document.createElement('span');"
                             "dot.style.cssText = 'position: fixed; left: 2px; top: 2px; width: 4px; height: 4px;"
                             " z-index: 99999; background: blue'; document.body.appendChild(dot); let on = false;"
                             "setInterval(() => { on = !on; dot.style.background = on ? 'red' : 'blue'; }, "
            + std::to_string(1000.0 / g_changes) + "); });";
        auto* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(g_content, user_script);
        webkit_user_script_unref(user_script);
    }
    webkit_user_content_manager_register_script_message_handler_with_reply(g_content, "bridge", nullptr);
    g_signal_connect(g_content, "script-message-with-reply-received::bridge", G_CALLBACK(on_message), nullptr);
    make_view();
    gtk_widget_show(g_window);
    gtk_main();
    return 0;
}
