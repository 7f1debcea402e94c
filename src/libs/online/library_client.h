#pragma once
// The pack and theme library of the product's web service: descriptions of
// packs and themes by library identifier, their checks, a pack's archive
// downloaded to a file and a theme file into memory, each verified against
// its checksum. Every failure is one sentence for the user. A build without
// a web-service address sends nothing and says so. Blocking, on the
// caller's thread; nothing is shared between calls.

#include "libs/online/services.h"
#include "utils/result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace libs::online {

inline constexpr std::uint64_t DESCRIPTION_MAX_BYTES = 65'536;
inline constexpr std::uint64_t PACK_MAX_BYTES = 52'428'800;
inline constexpr std::uint64_t THEME_MAX_BYTES = 31'719'424;

struct LibraryPack {
    std::string id;
    std::string name;
    std::optional<std::string> author;
    std::optional<std::string> type;
    std::string category;
    std::uint64_t revision = 0;
    std::string checksum;
    std::uint64_t zip_size = 0;

    // "type" when present, else "category".
    const std::string& kind() const { return type ? *type : category; }
};

struct LibraryTheme {
    std::string id;
    std::string name;
    std::optional<std::string> author;
    std::optional<std::string> description;
    std::string colors_label;
    bool has_logo = false;
    bool has_background = false;
    std::uint64_t size = 0;
    std::string checksum;
};

// {"pack": LibraryPack} and {"theme": LibraryTheme}, camelCase keys.
utils::Result<LibraryPack> read_pack_response(std::string_view text);
utils::Result<LibraryTheme> read_theme_response(std::string_view text);

struct LibraryContext {
    Services services;
    // Downloaded archives go to "downloads" in it.
    std::filesystem::path data_dir;
    static LibraryContext process();
};

utils::Result<LibraryPack> fetch_pack(const LibraryContext& context, std::string_view id);
utils::Result<LibraryTheme> fetch_theme(const LibraryContext& context, std::string_view id);

utils::Result<LibraryPack> check_pack_response(std::string_view asked_id, LibraryPack pack);
// The theme with its texts cleaned.
utils::Result<LibraryTheme> check_theme_response(std::string_view asked_id, LibraryTheme theme);

// The archive's path; it is the caller's to delete.
utils::Result<std::filesystem::path> download_pack(const LibraryContext& context, const LibraryPack& pack);
utils::Result<std::string> download_theme(const LibraryContext& context, const LibraryTheme& theme);

} // namespace libs::online
