#include "utils/rfc3339.h"

#include <fmt/format.h>

#include <cctype>
#include <ctime>

namespace utils {

namespace {

// Days since the epoch of a proleptic Gregorian date, and back.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

bool is_leap(std::int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned days_in_month(std::int64_t y, unsigned m)
{
    static const unsigned days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return m == 2 && is_leap(y) ? 29 : days[m - 1];
}

class Cursor {
public:
    explicit Cursor(std::string_view text) : m_text(text) {}

    bool digits(std::size_t count, unsigned& out)
    {
        if (m_pos + count > m_text.size())
            return false;
        out = 0;
        for (std::size_t i = 0; i < count; ++i) {
            char c = m_text[m_pos + i];
            if (c < '0' || c > '9')
                return false;
            out = out * 10 + static_cast<unsigned>(c - '0');
        }
        m_pos += count;
        return true;
    }
    bool eat(char c)
    {
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool at_end() const { return m_pos == m_text.size(); }
    char peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }
    void skip() { ++m_pos; }
    std::string_view rest() const { return m_text.substr(m_pos); }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

} // namespace

UtcTime utc_now()
{
    timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return UtcTime { static_cast<std::int64_t>(ts.tv_sec), static_cast<std::uint32_t>(ts.tv_nsec) };
}

std::string format_rfc3339(UtcTime time)
{
    std::int64_t days = time.seconds / 86400;
    std::int64_t secs = time.seconds % 86400;
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    std::int64_t y;
    unsigned m, d;
    civil_from_days(days, y, m, d);
    std::string out = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", y, m, d, secs / 3600, secs / 60 % 60,
        secs % 60);
    std::uint32_t ns = time.nanoseconds;
    if (ns != 0) {
        if (ns % 1000000 == 0)
            out += fmt::format(".{:03}", ns / 1000000);
        else if (ns % 1000 == 0)
            out += fmt::format(".{:06}", ns / 1000);
        else
            out += fmt::format(".{:09}", ns);
    }
    out += 'Z';
    return out;
}

Result<UtcTime> parse_rfc3339(std::string_view text)
{
    auto bad = [&] { return Error(fmt::format("input is not a valid RFC 3339 date and time: \"{}\"", text)); };
    Cursor c(text);
    unsigned year, month, day, hour, minute, second;
    if (!c.digits(4, year) || !c.eat('-') || !c.digits(2, month) || !c.eat('-') || !c.digits(2, day))
        return bad();
    if (!(c.eat('T') || c.eat('t') || c.eat(' ')))
        return bad();
    if (!c.digits(2, hour) || !c.eat(':') || !c.digits(2, minute) || !c.eat(':') || !c.digits(2, second))
        return bad();
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) || hour > 23 || minute > 59
        || second > 59)
        return bad();
    std::uint32_t nanos = 0;
    if (c.eat('.')) {
        std::size_t count = 0;
        while (c.peek() >= '0' && c.peek() <= '9') {
            if (count < 9)
                nanos = nanos * 10 + static_cast<std::uint32_t>(c.peek() - '0');
            ++count;
            c.skip();
        }
        if (count == 0)
            return bad();
        for (std::size_t i = count; i < 9; ++i)
            nanos *= 10;
    }
    std::int64_t offset = 0;
    if (c.eat('Z') || c.eat('z')) {
    } else if (c.peek() == '+' || c.peek() == '-') {
        int sign = c.peek() == '-' ? -1 : 1;
        c.skip();
        unsigned oh, om;
        if (!c.digits(2, oh) || !c.eat(':') || !c.digits(2, om) || oh > 23 || om > 59)
            return bad();
        offset = sign * static_cast<std::int64_t>(oh * 3600 + om * 60);
    } else {
        std::string_view rest = c.rest();
        if (rest.size() != 3 || std::tolower(static_cast<unsigned char>(rest[0])) != 'u'
            || std::tolower(static_cast<unsigned char>(rest[1])) != 't'
            || std::tolower(static_cast<unsigned char>(rest[2])) != 'c')
            return bad();
        c.skip();
        c.skip();
        c.skip();
    }
    if (!c.at_end())
        return bad();
    std::int64_t seconds = days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
    return UtcTime { seconds, nanos };
}

} // namespace utils
