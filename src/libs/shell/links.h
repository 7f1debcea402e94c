#pragma once
// The pages outside the program that it opens in the browser, and where the
// page may send the user with an ordinary link.

#include <array>
#include <string_view>

namespace libs::shell {

// The repository (the tray's link).
inline constexpr std::string_view REPOSITORY = "https://github.com/quillbright/clackwave";
// The community chat's invite page: "/invite/" and the invite code.
inline constexpr std::string_view COMMUNITY = "https://discord.gg/invite/clackwave";
inline constexpr std::string_view WEBSITE = "https://clackwave.app/";

// Hosts a link of the page may open in the browser (https only).
inline constexpr std::array<std::string_view, 4> EXTERNAL_HOSTS {
    "github.com",
    "discord.gg",
    "clackwave.app",
    "www.clackwave.app",
};

} // namespace libs::shell
