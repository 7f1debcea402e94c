#pragma once
// Opaque tokens for the paths the page may act on but never sees: a dialog
// or the theme-file queue issues one, a later command names it. A new token
// of a purpose replaces that purpose's older one. Interface thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace libs::shell {

enum class Purpose { PackZip, Image, MoodSound, ThemeFile };

std::string issue(Purpose purpose, std::filesystem::path path);
// The path of the purpose's current token; none for any other text.
std::optional<std::filesystem::path> find(Purpose purpose, std::string_view token);

} // namespace libs::shell
