#include "utils/log_buffer.h"

#include "utils/change_signal.h"
#include "utils/log.h"
#include "utils/text.h"

#include <unicode/utf8.h>

#include <fmt/format.h>

#include <ctime>
#include <mutex>
#include <optional>

namespace utils {

std::atomic<std::uint64_t> LOG_GENERATION { 0 };
std::atomic<bool> DEBUG_LOGGING { false };
std::atomic<bool> VERBOSE_LOGGING { false };

namespace {

// A fixed ring of CAPACITY slots, allocated once, so pushing never grows it.
class Ring {
public:
    Ring() : m_slots(LOG_CAPACITY) {}

    void push(std::string line)
    {
        if (m_size == LOG_CAPACITY) {
            m_slots[m_head] = std::move(line);
            m_head = (m_head + 1) % LOG_CAPACITY;
        } else {
            m_slots[(m_head + m_size) % LOG_CAPACITY] = std::move(line);
            ++m_size;
        }
    }

    std::size_t size() const { return m_size; }

    std::vector<std::string> last(std::size_t count) const
    {
        if (count > m_size)
            count = m_size;
        std::vector<std::string> lines;
        lines.reserve(count);
        for (std::size_t i = m_size - count; i < m_size; ++i)
            lines.push_back(m_slots[(m_head + i) % LOG_CAPACITY]);
        return lines;
    }

private:
    std::vector<std::string> m_slots;
    std::size_t m_head = 0;
    std::size_t m_size = 0;
};

struct Shared {
    std::mutex mutex;
    Ring ring;
};

Shared& shared()
{
    static Shared instance;
    return instance;
}

// Reads one code point at `offset`; invalid bytes read as U+FFFD, one byte long.
UChar32 code_point_at(std::string_view text, std::size_t offset, std::size_t& next)
{
    auto length = static_cast<int32_t>(text.size());
    auto index = static_cast<int32_t>(offset);
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), index, length, c);
    next = static_cast<std::size_t>(index);
    return c < 0 ? 0xFFFD : c;
}

// The code point ending right before `offset`, or -1 at the start.
UChar32 code_point_before(std::string_view text, std::size_t offset)
{
    if (offset == 0)
        return -1;
    return UChar32(char_before(text, offset));
}

} // namespace

std::string time_stamp_now()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local {};
    localtime_r(&now.tv_sec, &local);
    return fmt::format("{:02}:{:02}:{:02}.{:03}", local.tm_hour, local.tm_min, local.tm_sec, now.tv_nsec / 1'000'000);
}

void push_log(std::string_view text)
{
    {
        auto& state = shared();
        std::lock_guard lock(state.mutex);
        std::size_t start = 0;
        while (true) {
            auto end = text.find('\n', start);
            auto piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
            while (!piece.empty() && piece.back() == '\r')
                piece.remove_suffix(1);
            std::string line = time_stamp_now();
            line += ' ';
            line += piece;
            state.ring.push(std::move(line));
            if (end == std::string_view::npos)
                break;
            start = end + 1;
        }
    }
    LOG_GENERATION.fetch_add(1);
    notify();
}

std::string mask_key_identities(std::string_view text)
{
    static constexpr std::string_view MARK = "key=";
    std::string result;
    result.reserve(text.size());
    std::size_t position = 0;
    while (true) {
        auto found = text.find(MARK, position);
        if (found == std::string_view::npos) {
            result += text.substr(position);
            break;
        }
        result += text.substr(position, found + MARK.size() - position);
        position = found + MARK.size();
        UChar32 before = code_point_before(text, found);
        bool standalone = before < 0 || !(is_alphanumeric(static_cast<char32_t>(before)) || before == '_');
        if (!standalone)
            continue;
        result += "***";
        while (position < text.size()) {
            std::size_t next = position;
            UChar32 c = code_point_at(text, position, next);
            if (is_white_space(static_cast<char32_t>(c)))
                break;
            position = next;
        }
    }
    return result;
}

void push_verbose_masked(std::string_view text)
{
    if (!VERBOSE_LOGGING.load(std::memory_order_relaxed))
        return;
    push_log(mask_key_identities(text));
}

std::size_t line_count()
{
    auto& state = shared();
    std::lock_guard lock(state.mutex);
    return state.ring.size();
}

std::vector<std::string> lines_from(std::size_t count)
{
    auto& state = shared();
    std::lock_guard lock(state.mutex);
    return state.ring.last(count);
}

void log_startup_notices()
{
    DEBUG_LOGGING.store(true);
    info("🐛 Debug logging enabled");
}

} // namespace utils

// Masking.

namespace utils {

namespace {

struct Char {
    UChar32 code;
    std::size_t begin;
    std::size_t end;
};

std::vector<Char> decode(std::string_view text)
{
    std::vector<Char> chars;
    std::size_t offset = 0;
    while (offset < text.size()) {
        std::size_t next = offset;
        UChar32 c = code_point_at(text, offset, next);
        chars.push_back({ c, offset, next });
        offset = next;
    }
    return chars;
}

bool is_separator(UChar32 c)
{
    return c == '/' || c == '\\';
}

} // namespace

std::string redact_user_name(std::string_view text, std::string_view name)
{
    if (name.empty())
        return std::string(text);
    std::vector<char32_t> wanted;
    for (auto& c : decode(name))
        wanted.push_back(to_lower(static_cast<char32_t>(c.code)));
    auto chars = decode(text);
    std::string result;
    result.reserve(text.size());
    std::size_t copied = 0; // bytes of `text` already in `result`
    std::size_t i = 0;
    while (i + wanted.size() <= chars.size()) {
        bool match = true;
        for (std::size_t k = 0; k < wanted.size() && match; ++k)
            match = to_lower(static_cast<char32_t>(chars[i + k].code)) == wanted[k];
        if (!match) {
            ++i;
            continue;
        }
        std::size_t after = i + wanted.size();
        bool starts = i == 0 || is_separator(chars[i - 1].code);
        bool ends = after == chars.size() || is_separator(chars[after].code);
        if (starts && ends) {
            result += text.substr(copied, chars[i].begin - copied);
            result += "[username]";
            copied = chars[after - 1].end;
        }
        i = after;
    }
    result += text.substr(copied);
    return result;
}

} // namespace utils
