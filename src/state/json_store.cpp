#include "state/json_store.h"

#include "platform/file.h"
#include "state/path.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace state {

namespace {

std::string text_of(const fs::path& path)
{
    return display(path);
}

std::string os_message(int code)
{
    return std::strerror(code);
}

utils::Result<void> ensure_parent(const fs::path& target)
{
    fs::path parent = target.parent_path();
    if (parent.empty())
        return {};
    return ensure_dir(parent);
}

// Through a temporary file beside the target; any failure removes it and
// leaves the target whole. `write_label` names the file in a write failure.
utils::Result<void> replace_with(std::string_view bytes, const fs::path& target, const fs::path* write_label)
{
    auto failed = [&](const fs::path& label, const utils::Error& error) {
        return utils::Error(fmt::format("Failed to write file '{}': {}", text_of(label), os_message(error.code())));
    };
    fs::path tried;
    auto writer = platform::ReplacingWriter::create(target, 0644, &tried);
    if (writer.is_error())
        return failed(write_label ? *write_label : tried, writer.error());
    const fs::path& label = write_label ? *write_label : writer->temp_path();
    if (auto written = writer->write(bytes); written.is_error())
        return failed(label, written.error());
    if (auto finished = writer->finish(); finished.is_error())
        return failed(label, finished.error());
    if (auto renamed = writer->commit(); renamed.is_error()) {
        if (write_label)
            return failed(target, renamed.error());
        return utils::Error(
            fmt::format("Failed to replace file '{}': {}", text_of(target), os_message(renamed.error().code())));
    }
    return {};
}

} // namespace

utils::Result<void> write_atomic(const Value& value, const fs::path& target)
{
    return write_bytes_atomic(utils::json::to_pretty_string(value), target);
}

utils::Result<void> write_bytes_atomic(std::string_view bytes, const fs::path& target)
{
    TRY(ensure_parent(target));
    return replace_with(bytes, target, nullptr);
}

utils::Result<void> write(const Value& value, const fs::path& target)
{
    TRY(ensure_parent(target));
    std::string bytes = utils::json::to_pretty_string(value);
    // Replaced through a temporary file as well, so a failed write never
    // leaves the store cut short; failures name the target.
    return replace_with(bytes, target, &target);
}

std::string parse_failure(const fs::path& path, std::string_view message)
{
    return fmt::format("Failed to parse JSON from '{}': {}", text_of(path), message);
}

utils::Result<Value> read(const fs::path& path)
{
    auto bytes = platform::read_file(path);
    if (bytes.is_error())
        return utils::Error(
            fmt::format("Failed to read file '{}': {}", text_of(path), os_message(bytes.error().code())));
    auto value = utils::json::parse(*bytes);
    if (value.is_error())
        return utils::Error(parse_failure(path, value.error().message()));
    return value;
}

bool file_missing(const fs::path& path)
{
    auto status = platform::file_status(path);
    return status.is_error() && status.error().code() == ENOENT;
}

SetAsideOutcome set_aside_damaged_file(const fs::path& path)
{
    if (auto status = platform::file_status(path); status.is_error()) {
        int code = status.error().code();
        if (code == ENOENT || code == ENOTDIR)
            return SetAsideNoFile {};
        return SetAsideFailed { os_message(code) };
    }
    fs::path base = path;
    base += ".corrupt";
    for (int n = 0; n < 100; ++n) {
        fs::path candidate = base;
        if (n > 0)
            candidate += fmt::format(".{}", n);
        if (platform::link_status(candidate))
            continue;
        // Never replaces a copy that appeared since the check.
        auto renamed = platform::rename_no_replace(path, candidate);
        if (renamed) {
            platform::sync_folder(path.parent_path());
            return SetAsideMoved { candidate };
        }
        int code = renamed.error().code();
        if (code == EEXIST)
            continue;
        if (code == EINVAL || code == ENOSYS) {
            // File systems without RENAME_NOREPLACE: a hard link also refuses
            // an existing name.
            auto linked = platform::link_file(path, candidate);
            if (linked) {
                (void)platform::remove_file(path);
                platform::sync_folder(path.parent_path());
                return SetAsideMoved { candidate };
            }
            code = linked.error().code();
            if (code == EEXIST)
                continue;
        }
        return SetAsideFailed { os_message(code) };
    }
    return SetAsideFailed { "too many saved copies of a damaged config already exist" };
}

utils::Result<void> ensure_dir(const std::filesystem::path& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return utils::Error(fmt::format("Failed to create directory '{}': {}", display(folder), ec.message()));
    if (!std::filesystem::is_directory(folder, ec))
        return utils::Error(
            fmt::format("Failed to create directory '{}': {}", display(folder), std::strerror(ENOTDIR)));
    return {};
}

} // namespace state
