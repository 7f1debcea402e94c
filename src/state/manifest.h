#pragma once
// manifest.json in the data folder: what the application is, what it runs on,
// where its main files lie and when the record was made. Loaded (or made
// afresh when missing, unreadable or invalid) once at start-up; a valid file
// is never rewritten. Start-up thread only.

#include "utils/result.h"
#include "utils/rfc3339.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace state {

struct AppInfo {
    std::string name;
    std::string version;
    std::string description;
    utils::UtcTime build_date;
    std::optional<std::string> git_commit;
    std::string git_branch;
    std::string build_type;
    bool operator==(const AppInfo&) const = default;
};

struct CompatibilityInfo {
    std::string min_os_version;
    std::vector<std::string> supported_architectures;
    bool operator==(const CompatibilityInfo&) const = default;
};

struct AppPaths {
    std::string config;
    std::string themes;
    std::string soundpack_cache;
    std::string soundpacks_dir;
    std::string data_dir;
    bool operator==(const AppPaths&) const = default;
};

struct Metadata {
    utils::UtcTime created_at;
    utils::UtcTime last_updated;
    std::string platform;
    bool operator==(const Metadata&) const = default;
};

std::vector<std::string> supported_architectures();

struct AppManifest {
    AppInfo app;
    CompatibilityInfo compatibility;
    AppPaths paths;
    Metadata metadata;
    bool operator==(const AppManifest&) const = default;

    // A fresh record for the process's data and built-in pack folders.
    static AppManifest create();
    // The same for given folders.
    static AppManifest create_for(const std::filesystem::path& data_dir, const std::filesystem::path& soundpacks_dir);
    // Loads manifest.json, or makes and saves a fresh record; never fails.
    static AppManifest load_or_create();
    static AppManifest load_or_create_at(const std::filesystem::path& file, AppManifest (*fresh)());

    utils::Result<void> save() const;
    utils::Result<void> save_to(const std::filesystem::path& file) const;
};

// The file's text form, and its strict reading.
std::string to_json_text(const AppManifest& manifest);
utils::Result<AppManifest> from_json_text(std::string_view text);

} // namespace state
