#pragma once
// How the window module sets up GTK and WebKit for the page, in one place:
// the window module uses it, and so does the bare reference window of the
// benchmarks, which is meant to be set up exactly like the program.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace platform::window_host {

// Transparent where the page paints nothing, when the screen can.
inline void use_rgba_visual(GtkWindow* window)
{
    if (auto* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(GTK_WIDGET(window)))) {
        gtk_widget_set_visual(GTK_WIDGET(window), visual);
        gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
    }
}

// Nothing of the page is kept on disk (every store is the back end's), and
// one page from memory, never navigated away from, needs no cache.
inline WebKitWebContext* new_context()
{
    auto* context = webkit_web_context_new_ephemeral();
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    return context;
}

// The page plays no media, draws no 3D, keeps no history and is its own
// only document: what WebKit would set up for those is memory and start-up
// time spent for nothing.
inline void leave_out_unused_features(WebKitSettings* settings)
{
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    webkit_settings_set_enable_page_cache(settings, FALSE);
    webkit_settings_set_enable_webgl(settings, FALSE);
    webkit_settings_set_enable_webaudio(settings, FALSE);
    webkit_settings_set_enable_media(settings, FALSE);
    webkit_settings_set_enable_mediasource(settings, FALSE);
    webkit_settings_set_enable_media_stream(settings, FALSE);
    webkit_settings_set_enable_media_capabilities(settings, FALSE);
    webkit_settings_set_enable_encrypted_media(settings, FALSE);
    webkit_settings_set_enable_webrtc(settings, FALSE);
    webkit_settings_set_enable_html5_database(settings, FALSE);
    webkit_settings_set_enable_html5_local_storage(settings, FALSE);
    webkit_settings_set_enable_site_specific_quirks(settings, FALSE);
}

// Painted on the CPU: the page is small and mostly still, and a GL
// compositor (a software one where the desktop has no GPU driver) costs the
// web process about 100 MB and a thread per core. A WebDriver session keeps
// WebKit's compositor: its screenshots wait for a composited frame and can
// hang without one.
inline void paint_on_the_cpu(WebKitSettings* settings, bool automation)
{
    if (!automation)
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

// What the view draws where the page paints nothing: nothing.
inline void clear_background(WebKitWebView* view)
{
    GdkRGBA clear { 0, 0, 0, 0 };
    webkit_web_view_set_background_color(view, &clear);
}

} // namespace platform::window_host
