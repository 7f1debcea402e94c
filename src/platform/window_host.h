#pragma once
// The window stack of the windowed mode, behind one small interface: the
// desktop's main loop, the undecorated main window with its web view, the
// page's custom scheme, the bridge transport, the tray icon with its menu
// and image decoding. The Linux implementation (GTK 3, WebKitGTK 4.1,
// GDBus, libdbusmenu) lives in a private module that only the windowed mode
// opens (open_window_host), so the other modes never map those libraries.
//
// Threads: post() may be called from any thread; everything else, and every
// callback of WindowEvents and TrayEvents, runs on the main-loop thread.

#include "platform/module.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// 8-bit RGBA pixels, rows top to bottom without padding.
struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

struct Header {
    std::string name;
    std::string value;
};

// One answer of the page's scheme.
struct Response {
    int status = 200;
    std::string content_type; // empty: no Content-Type header
    std::vector<Header> headers;
    std::string body;
};

enum class NavigationVerdict {
    Allow,
    Block,
};

// The work area of the monitor the window is on, in physical pixels.
struct WorkArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    double scale = 1.0; // physical pixels per logical pixel
};

struct Geometry {
    int min_width = 0;
    int min_height = 0;
    int max_width = 0;
    int max_height = 0;
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
};

// What the application answers; called on the main-loop thread.
class WindowEvents {
public:
    virtual ~WindowEvents() = default;
    // A request of the page's scheme ("app://main/...").
    virtual Response serve(std::string_view uri) = 0;
    // Every navigation of any frame and every new-window request. The
    // application opens what it lets out itself.
    virtual NavigationVerdict decide_navigation(std::string_view uri, bool user_gesture, bool new_window) = 0;
    // A bridge request: the JSON text the page posted and the address the
    // view showed when it arrived. `reply` must be called exactly once, on
    // this thread, with the reply's JSON text.
    virtual void bridge_message(std::string_view view_uri, std::string json,
        std::function<void(std::string json)> reply)
        = 0;
    virtual void focus_changed(bool focused) = 0;
    // Whether the user can see the window: mapped on the screen and not
    // minimised. Reported whenever that changes.
    virtual void shown_changed(bool shown) = 0;
    // Files dragged in from another program (a drag that offers
    // text/uri-list). The page never gets such a drag: it would hand it the
    // files. `uri_list` is the drag's text/uri-list as the source gave it.
    // The drag came over the window; true takes it (as a copy).
    virtual bool files_offered(std::string_view uri_list) = 0;
    // The drag left the window; also reported right before its drop.
    virtual void file_drag_left() = 0;
    // The drag was dropped on the window; true when the files were taken.
    virtual bool files_dropped(std::string_view uri_list) = 0;
    // The window was asked to close (its close button or the desktop's).
    virtual void close_requested() = 0;
};

// One named filter of a file dialog: files ending in "." and one of the
// extensions, in either letter case ("zip" also takes "ZIP" and "Zip").
struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};

struct FileDialog {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    std::string title;
    std::vector<FileFilter> filters;
    std::string suggested_name; // Save only: the name filled in
};

// The chosen file, or nothing when the dialog was cancelled.
using FileChosen = std::function<void(std::optional<std::filesystem::path>)>;

struct WindowSpec {
    std::string title;
    int width = 0; // logical pixels
    int height = 0;
    int min_width = 0;
    int min_height = 0;
    std::string start_uri;   // "app://main/"
    std::string scheme;      // "app"
    bool automation = false; // test builds only: hand the view to WebDriver
};

// Made realized but hidden, with its page already loading: what comes
// before show() runs while the web process starts.
class Window {
public:
    virtual ~Window() = default;
    virtual void set_icon(const IconImage& icon) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool is_visible() const = 0;
    virtual bool is_minimized() const = 0;
    virtual void minimize() = 0;
    virtual void unminimize() = 0;
    // Whether the window has the keyboard focus of the desktop.
    virtual bool is_active() const = 0;
    // Brings the window to the front and gives it the focus.
    virtual void present() = 0;
    // Starts moving the window with the mouse button last pressed on it.
    virtual void begin_move_drag() = 0;
    virtual std::optional<WorkArea> work_area() const = 0;
    virtual void apply_geometry(const Geometry& geometry) = 0;
    // window.__clackwave_push(event, data) in the page, with the data passed
    // as JSON text that the page side parses: no script is built from data.
    virtual void push(std::string_view event, std::string json) = 0;
    // Shows the desktop's own file dialog (the portal's, when GTK uses it)
    // over the window and returns at once; `chosen` runs once, later.
    // A save dialog asks before it names an existing file.
    virtual void choose_file(const FileDialog& dialog, FileChosen chosen) = 0;
    // Destroys the window (the main loop keeps running).
    virtual void destroy() = 0;
};

// The tray menu, in display order.
struct MenuItem {
    enum class Kind { Plain, Check, Separator };
    Kind kind = Kind::Plain;
    std::string id; // empty for a separator
    std::string label;
    bool checked = false;
};

// An icon made for the tray from an Image: its pixels as the tray host
// takes them, prepared once and shown as often as asked.
class TrayIcon {
public:
    virtual ~TrayIcon() = default;
};
using TrayIconHandle = std::shared_ptr<const TrayIcon>;

struct TraySpec {
    std::string id;      // the item's Id property
    std::string tooltip; // "Clackwave"
    TrayIconHandle icon;
    std::vector<MenuItem> menu;
};

class TrayEvents {
public:
    virtual ~TrayEvents() = default;
    // One primary activation of the icon (a left-button click).
    virtual void activated() = 0;
    // A menu item was chosen.
    virtual void menu_clicked(std::string_view id) = 0;
    // A tray host took the icon (true) or there is none (false); reported
    // once the bus has answered, and again on every change.
    virtual void status_changed(bool shown) = 0;
};

class Tray {
public:
    // Removes the icon from the tray.
    virtual ~Tray() = default;
    virtual void set_checked(std::string_view id, bool checked) = 0;
    // Shows another icon (one of this host's); the error text when the tray
    // host could not be told.
    virtual std::optional<std::string> set_icon(const TrayIconHandle& icon) = 0;
    // True while a tray host shows the icon (a StatusNotifierWatcher took it).
    virtual bool is_shown() const = 0;
};

class Host {
public:
    virtual ~Host() = default;
    // Connects to the display; an error when there is none.
    virtual std::optional<std::string> init() = 0;
    // Runs the main loop until quit().
    virtual void run() = 0;
    virtual void quit() = 0;
    // Runs `task` once on the main-loop thread, soon. Any thread.
    virtual void post(std::function<void()> task) = 0;
    // Runs `task` once on the main-loop thread when nothing else waits there.
    virtual void when_idle(std::function<void()> task) = 0;
    // Runs `task` on the main-loop thread after `milliseconds`; once.
    virtual void after(unsigned milliseconds, std::function<void()> task) = 0;
    // SIGINT, SIGTERM and SIGHUP run `handler` on the main-loop thread.
    virtual void on_quit_signals(std::function<void()> handler) = 0;
    // Decodes an image file (ICO: its largest image) into RGBA.
    virtual std::optional<IconImage> decode_image(std::string_view bytes, std::string& error) = 0;
    virtual std::unique_ptr<Window> create_window(const WindowSpec& spec, WindowEvents& events) = 0;
    // A tray icon from RGBA pixels; none, with the error text, when the
    // image cannot be one (no pixels, or fewer or more bytes than its size).
    virtual TrayIconHandle create_tray_icon(const IconImage& image, std::string& error) = 0;
    // The icon with its menu on the session bus; an error text when the
    // bus cannot be reached. Without a tray host the item still exists and
    // shows up when one appears; is_shown() tells.
    virtual std::unique_ptr<Tray> create_tray(const TraySpec& spec, TrayEvents& events, std::string& error) = 0;
};

// The module's one export.
inline constexpr const char* WINDOW_MODULE_FILE = "libclackwave-window.so";
inline constexpr const char* CREATE_SYMBOL = "clackwave_create_window_host";
using CreateHost = Host*();

// The host with the module that holds its code; the module outlives it.
struct LoadedHost {
    Module module;
    std::unique_ptr<Host> host;

    LoadedHost(Module m, std::unique_ptr<Host> h) : module(std::move(m)), host(std::move(h)) {}
    LoadedHost(LoadedHost&&) = default;
    ~LoadedHost() { host.reset(); }
};

// Opens the window module beside the executable and creates its host.
inline utils::Result<LoadedHost> open_window_host()
{
    auto module = Module::open(WINDOW_MODULE_FILE);
    if (module.is_error())
        return module.release_error();
    auto create = module->function<CreateHost>(CREATE_SYMBOL);
    if (create.is_error())
        return create.release_error();
    std::unique_ptr<Host> host(create.value()());
    return LoadedHost(module.release_value(), std::move(host));
}

} // namespace platform
