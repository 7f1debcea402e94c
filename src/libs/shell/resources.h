#pragma once
// What the web view loads from "app://main/": the page bundle from its
// folder and the images under "/soundpack-images/", "/custom-images/" and
// "/starter-themes/". Every path segment is percent-decoded, checked and the
// file's canonical path kept inside its folder before anything is read.
// Every response carries the page's Content-Security-Policy and nosniff.
// Images are served with the type their content shows, never as markup or
// script. A pack image asked for with "?size=N" is the cover at N px
// (libs/shell/covers.h), kept in the roots' cover cache. Called on the
// interface thread.

#include "libs/shell/covers.h"
#include "platform/window_host.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace libs::shell {

using platform::Response;

inline constexpr std::string_view ORIGIN = "app://main";

// The policy of every resource: our own scripts only, no frames, no plugins.
extern const std::string_view CONTENT_SECURITY_POLICY;

struct StarterImage {
    std::string bytes;
    std::string content_type;
};

struct Roots {
    std::filesystem::path ui_dir;
    // The folder of a pack identifier ("keyboard/name").
    std::function<std::filesystem::path(std::string_view pack_id)> soundpack_dir;
    std::filesystem::path custom_images_dir;
    // An image of an embedded starter theme; none when unknown.
    std::function<std::optional<StarterImage>(std::string_view theme, std::string_view image)> starter_image;
    // The program's icon, served as "/icon.ico".
    std::string icon;
    // Pack covers scaled to the size the page asked for; none: not kept.
    std::shared_ptr<CoverCache> covers;
};

// The program's own roots (the stage's ui/ folder, the pack folders, the
// custom images folder).
Roots program_roots();

Response serve(std::string_view uri, const Roots& roots);

// The image type that a file's first bytes show ("image/png", "image/jpeg",
// "image/gif", "image/webp", "image/bmp", "image/x-icon"), or none.
std::optional<std::string_view> sniff_image_type(std::string_view bytes);

// Percent-decodes one path segment; none for a malformed escape or NUL.
std::optional<std::string> decode_segment(std::string_view segment);

} // namespace libs::shell
