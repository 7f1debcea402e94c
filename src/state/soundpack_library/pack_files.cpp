#include "state/soundpack_library/pack_files.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace state::soundpack_library {

namespace fs = std::filesystem;

namespace {

// Collects only the first parse error; the value itself comes from a DOM parse.
struct ErrorSax : nlohmann::json_sax<nlohmann::json> {
    std::string message;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override
    {
        message = error.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: ..."
        if (auto close = message.find("] "); message.starts_with("[json.exception") && close != std::string::npos)
            message.erase(0, close + 2);
        return false;
    }
};

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    int release()
    {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

} // namespace

bool is_valid_utf8(std::string_view text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        uint32_t cp;
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n)
            return false;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

utils::Result<std::string> read_text_file(const fs::path& path)
{
    auto fail = [&](std::string_view why) {
        return utils::Error(fmt::format("Failed to read file '{}': {}", path.string(), why));
    };
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return fail(std::strerror(errno));
    std::string content;
    char buffer[65536];
    for (;;) {
        auto got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return fail(std::strerror(errno));
        }
        if (got == 0)
            break;
        content.append(buffer, size_t(got));
    }
    if (!is_valid_utf8(content))
        return fail("stream did not contain valid UTF-8");
    return content;
}

utils::Result<void> write_file_atomic(const fs::path& path, std::string_view content)
{
    auto folder = path.parent_path();
    auto temp = path;
    temp += fmt::format(".{}.tmp", ::getpid());
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (fd.get() < 0)
        return utils::Error::from_errno("open");
    auto remove_temp = [&] { ::unlink(temp.c_str()); };
    size_t written = 0;
    while (written < content.size()) {
        auto n = ::write(fd.get(), content.data() + written, content.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            auto error = utils::Error::from_errno("write");
            remove_temp();
            return error;
        }
        written += size_t(n);
    }
    if (::fsync(fd.get()) != 0) {
        auto error = utils::Error::from_errno("fsync");
        remove_temp();
        return error;
    }
    ::close(fd.release());
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        auto error = utils::Error::from_errno("rename");
        remove_temp();
        return error;
    }
    Fd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
    return utils::ok();
}

utils::Result<void> copy_file_atomic(const fs::path& from, const fs::path& to)
{
    Fd fd(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return utils::Error::from_errno("open");
    std::string content;
    char buffer[65536];
    for (;;) {
        auto got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return utils::Error::from_errno("read");
        }
        if (got == 0)
            break;
        content.append(buffer, size_t(got));
    }
    return write_file_atomic(to, content);
}

utils::Result<nlohmann::json> parse_json_value(std::string_view text)
{
    // A byte-order mark is not JSON here, whatever the library would skip.
    if (text.starts_with("\xEF\xBB\xBF"))
        return utils::Error("expected value at line 1 column 1");
    auto value = nlohmann::json::parse(text, nullptr, false);
    if (!value.is_discarded())
        return value;
    ErrorSax sax;
    nlohmann::json::sax_parse(text, &sax);
    return utils::Error(sax.message.empty() ? std::string("invalid JSON") : sax.message);
}

std::string dump_pretty(const nlohmann::json& value)
{
    return value.dump(2, ' ', false, nlohmann::json::error_handler_t::strict);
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
    auto base = fs::weakly_canonical(folder, error);
    if (error)
        return false;
    auto target = fs::weakly_canonical(candidate, error);
    if (error)
        return false;
    auto b = base.begin();
    auto t = target.begin();
    for (; b != base.end(); ++b, ++t) {
        if (t == target.end() || *b != *t)
            return false;
    }
    return t != target.end(); // strictly inside, not the folder itself
}

} // namespace state::soundpack_library
