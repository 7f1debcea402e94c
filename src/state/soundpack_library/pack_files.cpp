#include "state/soundpack_library/pack_files.h"

#include "platform/file.h"
#include "state/json_store.h"
#include "state/paths.h"

#include <fmt/format.h>

#include <cerrno>

namespace state::soundpack_library {

namespace fs = std::filesystem;

utils::Result<void> write_file_atomic(const fs::path& path, std::string_view content)
{
    return state::write_bytes_atomic(content, path);
}

utils::Result<void> copy_file_atomic(const fs::path& from, const fs::path& to)
{
    auto bytes = platform::read_file(from);
    if (bytes.is_error())
        return utils::Error::from_errno("open", bytes.error().code());
    return write_file_atomic(to, *bytes);
}

utils::Result<std::string> read_text(const fs::path& path)
{
    return state::read_text_file(path.string());
}

utils::Result<utils::json::Value> read_json_file(const fs::path& path)
{
    auto text = TRY(read_text(path));
    return utils::json::parse(text);
}

void remove_all_quietly(const fs::path& path)
{
    std::error_code error;
    fs::remove_all(path, error);
}

bool path_exists(const fs::path& path)
{
    std::error_code error;
    auto status = fs::symlink_status(path, error);
    return !error && status.type() != fs::file_type::not_found;
}

bool resolves_inside(const fs::path& folder, const fs::path& candidate)
{
    std::error_code error;
    auto base = fs::canonical(folder, error);
    if (error)
        return false;
    auto target = fs::canonical(candidate, error);
    if (error)
        return false;
    auto b = base.begin();
    auto t = target.begin();
    for (; b != base.end(); ++b, ++t) {
        if (b->empty())
            break; // a trailing separator of the folder
        if (t == target.end() || *b != *t)
            return false;
    }
    return t != target.end() && !t->empty();
}

const std::string* string_member(const utils::json::Value& value, std::string_view key)
{
    if (!value.is_object())
        return nullptr;
    const auto* member = value.find(key);
    return member && member->is_string() ? &member->as_string() : nullptr;
}

bool has_member(const utils::json::Value& value, std::string_view key)
{
    return value.is_object() && value.find(key) != nullptr;
}

} // namespace state::soundpack_library
