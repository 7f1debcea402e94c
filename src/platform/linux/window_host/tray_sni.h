#pragma once
// The tray icon as a StatusNotifierItem on the session bus, with its menu
// exported through libdbusmenu. Part of the window module; main-loop thread.

#include "platform/window_host.h"

namespace platform::window_host {

// The item's pixmap of an RGBA image, checked and converted once.
TrayIconHandle create_sni_icon(const IconImage& image, std::string& error);
std::unique_ptr<Tray> create_sni_tray(const TraySpec& spec, TrayEvents& events, std::string& error);

} // namespace platform::window_host
