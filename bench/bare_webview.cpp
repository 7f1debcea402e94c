// The reference for the windowed program's figures: a bare WebKitGTK window
// of the same size showing the same built page from the same kind of custom
// scheme, with a bridge that only answers. Prints "mounted" when the page
// reports its first render, then idles until SIGTERM.
//   bare_webview <ui folder> <snapshot.json>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string g_ui_dir;
std::string g_snapshot;

std::string read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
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
    if (g_strcmp0(name, "ui.mounted") == 0) {
        std::printf("mounted\n");
        std::fflush(stdout);
    }
    std::string answer = "{\"id\":" + std::to_string(jsc_value_to_int32(id)) + ",\"ok\":true,\"result\":" + result + "}";
    JSCValue* out = jsc_value_new_from_json(jsc_value_get_context(value), answer.c_str());
    webkit_script_message_reply_return_value(reply, out);
    g_object_unref(out);
    g_free(name);
    g_object_unref(method);
    g_object_unref(id);
    return TRUE;
}

gboolean on_term(gpointer)
{
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: bare_webview <ui folder> <snapshot.json>\n");
        return 2;
    }
    g_ui_dir = argv[1];
    g_snapshot = read(argv[2]);
    gtk_init(nullptr, nullptr);
    g_unix_signal_add(SIGTERM, on_term, nullptr);
    auto* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Bare");
    gtk_window_set_default_size(GTK_WINDOW(window), 470, 820);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    auto* context = webkit_web_context_new_ephemeral();
    webkit_web_context_register_uri_scheme(context, "app", on_scheme, nullptr, nullptr);
    auto* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "bridge", nullptr);
    g_signal_connect(content, "script-message-with-reply-received::bridge", G_CALLBACK(on_message), nullptr);
    auto* view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    webkit_web_view_load_uri(view, "app://main/");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
