// The JSON value, the reader on nlohmann-json's SAX interface, the writer and
// the typed readers. nlohmann stays inside this file.

#include "utils/json/json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <iterator>
#include <limits>

namespace utils::json {

// --- Value ------------------------------------------------------------------

Value Value::from_u64(std::uint64_t n)
{
    Value v;
    v.m_kind = Kind::Number;
    v.m_number_kind = NumberKind::Unsigned;
    v.m_u64 = n;
    return v;
}

Value Value::from_i64(std::int64_t n)
{
    if (n >= 0)
        return from_u64(static_cast<std::uint64_t>(n));
    Value v;
    v.m_kind = Kind::Number;
    v.m_number_kind = NumberKind::Negative;
    v.m_i64 = n;
    return v;
}

Value Value::from_f64(double n)
{
    if (!std::isfinite(n))
        return Value();
    Value v;
    v.m_kind = Kind::Number;
    v.m_number_kind = NumberKind::Float;
    v.m_f64 = n;
    return v;
}

Value Value::from_f32(float n)
{
    if (!std::isfinite(n))
        return Value();
    Value v;
    v.m_kind = Kind::Number;
    v.m_number_kind = NumberKind::Float32;
    v.m_f32 = n;
    v.m_f64 = n;
    return v;
}

Value Value::from_optional(const std::optional<std::string>& s)
{
    return s ? Value(*s) : Value();
}

Value Value::from_optional_u64(const std::optional<std::uint64_t>& n)
{
    return n ? from_u64(*n) : Value();
}

Value Value::array()
{
    Value v;
    v.m_kind = Kind::Array;
    return v;
}

Value Value::object()
{
    Value v;
    v.m_kind = Kind::Object;
    return v;
}

Value Value::string_list(const std::vector<std::string>& items)
{
    Value v = array();
    v.m_items.reserve(items.size());
    for (const auto& item : items)
        v.m_items.emplace_back(item);
    return v;
}

double Value::as_double() const
{
    switch (m_number_kind) {
    case NumberKind::Unsigned:
        return static_cast<double>(m_u64);
    case NumberKind::Negative:
        return static_cast<double>(m_i64);
    case NumberKind::Float:
        return m_f64;
    case NumberKind::Float32:
        return m_f32;
    }
    return 0;
}

Value& Value::push(Value item)
{
    m_items.push_back(std::move(item));
    return m_items.back();
}

Value& Value::set(std::string key, Value value)
{
    m_members.push_back(Member { std::move(key), std::move(value), {} });
    return m_members.back().value;
}

const Value* Value::find(std::string_view key) const
{
    for (auto it = m_members.rbegin(); it != m_members.rend(); ++it) {
        if (it->key == key)
            return &it->value;
    }
    return nullptr;
}

Value* Value::find(std::string_view key)
{
    return const_cast<Value*>(static_cast<const Value&>(*this).find(key));
}

Value Value::canonical() const
{
    if (m_kind == Kind::Array) {
        Value out = array();
        out.m_position = m_position;
        out.m_items.reserve(m_items.size());
        for (const auto& item : m_items)
            out.m_items.push_back(item.canonical());
        return out;
    }
    if (m_kind != Kind::Object)
        return *this;
    // A stable sort keeps equal keys in document order, so the last of each
    // run is the key's last occurrence.
    std::vector<const Member*> order;
    order.reserve(m_members.size());
    for (const auto& member : m_members)
        order.push_back(&member);
    std::stable_sort(order.begin(), order.end(), [](const Member* a, const Member* b) { return a->key < b->key; });
    Value out = object();
    out.m_position = m_position;
    out.m_members.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i + 1 < order.size() && order[i + 1]->key == order[i]->key)
            continue;
        out.m_members.push_back(Member { order[i]->key, order[i]->value.canonical(), order[i]->key_position });
    }
    return out;
}

bool operator==(const Value& a, const Value& b)
{
    if (a.m_kind != b.m_kind)
        return false;
    switch (a.m_kind) {
    case Kind::Null:
        return true;
    case Kind::Bool:
        return a.m_bool == b.m_bool;
    case Kind::Number: {
        bool a_float = a.m_number_kind == NumberKind::Float || a.m_number_kind == NumberKind::Float32;
        bool b_float = b.m_number_kind == NumberKind::Float || b.m_number_kind == NumberKind::Float32;
        if (a_float || b_float)
            return a_float == b_float && a.as_double() == b.as_double();
        if (a.m_number_kind != b.m_number_kind)
            return false;
        return a.m_number_kind == NumberKind::Unsigned ? a.m_u64 == b.m_u64 : a.m_i64 == b.m_i64;
    }
    case Kind::String:
        return a.m_string == b.m_string;
    case Kind::Array:
        return a.m_items == b.m_items;
    case Kind::Object:
        if (a.m_members.size() != b.m_members.size())
            return false;
        for (std::size_t i = 0; i < a.m_members.size(); ++i) {
            if (a.m_members[i].key != b.m_members[i].key || !(a.m_members[i].value == b.m_members[i].value))
                return false;
        }
        return true;
    }
    return false;
}

// --- Reader -----------------------------------------------------------------

namespace {

constexpr std::size_t MAX_DEPTH = 128;

// An input iterator that publishes how far the parser has read, so every
// event can be given the position in the text where it ended.
struct TrackingIterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* p = nullptr;
    const char** cursor = nullptr;

    reference operator*() const { return *p; }
    TrackingIterator& operator++()
    {
        ++p;
        *cursor = p;
        return *this;
    }
    TrackingIterator operator++(int)
    {
        auto old = *this;
        ++*this;
        return old;
    }
    bool operator==(const TrackingIterator& other) const { return p == other.p; }
    bool operator!=(const TrackingIterator& other) const { return p != other.p; }
};

class LineCounter {
public:
    LineCounter(const char* begin) : m_begin(begin) {}

    Position at(std::size_t offset)
    {
        if (offset < m_offset) {
            m_offset = 0;
            m_line = 1;
            m_line_start = 0;
        }
        for (; m_offset < offset; ++m_offset) {
            if (m_begin[m_offset] == '\n') {
                ++m_line;
                m_line_start = m_offset + 1;
            }
        }
        return Position { m_line, static_cast<std::uint32_t>(offset - m_line_start) };
    }

private:
    const char* m_begin;
    std::size_t m_offset = 0;
    std::uint32_t m_line = 1;
    std::size_t m_line_start = 0;
};

std::string with_position(std::string_view message, Position position)
{
    if (!position.known())
        return std::string(message);
    return fmt::format("{} at line {} column {}", message, position.line, position.column);
}

bool is_number_char(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

class DomBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    DomBuilder(std::string_view text, const char** cursor)
        : m_begin(text.data())
        , m_end(text.data() + text.size())
        , m_cursor(cursor)
        , m_lines(text.data())
    {
    }

    bool null() override { return add(Value(), false); }
    bool boolean(bool val) override { return add(Value(val), false); }
    bool number_integer(number_integer_t val) override { return add(Value::from_i64(val), true); }
    bool number_unsigned(number_unsigned_t val) override { return add(Value::from_u64(val), true); }
    bool number_float(number_float_t val, const string_t&) override
    {
        Value v = Value::from_f64(val);
        // Keep the written kind even for values the writer would not emit.
        return add(std::move(v), true);
    }
    bool string(string_t& val) override { return add(Value(std::move(val)), false); }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override { return open(Value::object()); }
    bool start_array(std::size_t) override { return open(Value::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& val) override
    {
        m_key = std::move(val);
        m_key_position = here(false);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override
    {
        if (m_error.empty()) {
            std::string message = describe_failure(ex.what());
            m_error = with_position(message, here(message == "number out of range"));
        }
        return false;
    }

    Result<Value> result()
    {
        if (!m_error.empty())
            return Error(m_error);
        return std::move(m_root);
    }

private:
    Position here(bool after_number)
    {
        std::size_t offset = static_cast<std::size_t>(*m_cursor - m_begin);
        // A number is ended by reading the character after it.
        if (after_number && offset > 0 && !is_number_char(m_begin[offset - 1]))
            --offset;
        return m_lines.at(offset);
    }

    Value* place(Value value)
    {
        if (m_stack.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Value* top = m_stack.back();
        if (top->is_array())
            return &top->push(std::move(value));
        top->members().push_back(Member { std::move(m_key), std::move(value), m_key_position });
        m_key.clear();
        return &top->members().back().value;
    }

    bool add(Value value, bool is_number)
    {
        value.set_position(here(is_number));
        place(std::move(value));
        if (m_stack.empty())
            m_root_done = true;
        return true;
    }

    bool open(Value container)
    {
        if (m_stack.size() >= MAX_DEPTH) {
            m_error = with_position("recursion limit exceeded", here(false));
            return false;
        }
        m_stack.push_back(place(std::move(container)));
        return true;
    }

    bool close()
    {
        m_stack.back()->set_position(here(false));
        m_stack.pop_back();
        if (m_stack.empty())
            m_root_done = true;
        return true;
    }

    std::string describe_failure(std::string_view what) const
    {
        auto has = [&](std::string_view s) { return what.find(s) != std::string_view::npos; };
        if (m_root_done)
            return "trailing characters";
        if (has("number overflow"))
            return "number out of range";
        if (has("end of input") || has("missing closing quote")) {
            if (has("missing closing quote"))
                return "EOF while parsing a string";
            if (m_stack.empty())
                return "EOF while parsing a value";
            return m_stack.back()->is_object() ? "EOF while parsing an object" : "EOF while parsing a list";
        }
        if (has("control character"))
            return "control character (\\u0000-\\u001F) found while parsing a string";
        if (has("forbidden character after backslash"))
            return "invalid escape";
        if (has("surrogate") || has("\\u") || has("UTF-8"))
            return "invalid unicode code point";
        if (has("parsing object separator"))
            return "expected `:`";
        if (has("parsing object key"))
            return "key must be a string";
        if (has("parsing object -"))
            return "expected `,` or `}`";
        if (has("parsing array"))
            return "expected `,` or `]`";
        if (has("parsing value"))
            return "expected value";
        // nlohmann's own detail, without its "[json.exception...] ... : " prefix.
        auto colon = what.find(": ");
        return std::string(colon == std::string_view::npos ? what : what.substr(colon + 2));
    }

    const char* m_begin;
    const char* m_end;
    const char** m_cursor;
    LineCounter m_lines;
    Value m_root;
    std::vector<Value*> m_stack;
    std::string m_key;
    Position m_key_position;
    bool m_root_done = false;
    std::string m_error;
};

} // namespace

Result<Value> parse(std::string_view text)
{
    // nlohmann skips a byte-order mark; a store never has one.
    if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0)
        return Error("expected value at line 1 column 1");
    const char* cursor = text.data();
    TrackingIterator first { text.data(), &cursor };
    TrackingIterator last { text.data() + text.size(), &cursor };
    DomBuilder builder(text, &cursor);
    nlohmann::json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json, true, false);
    return builder.result();
}

// --- Writer -----------------------------------------------------------------

void write_escaped(std::string& out, std::string_view s)
{
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20)
                out += fmt::format("\\u{:04x}", c);
            else
                out += static_cast<char>(c);
        }
    }
    out += '"';
}

namespace {

// Digits and exponent of a shortest round-trip text in scientific form
// ("1.25e+02"), laid out as plain decimal where that stays short.
std::string layout_shortest(const char* text)
{
    std::string_view s(text);
    std::string sign;
    if (!s.empty() && s.front() == '-') {
        sign = "-";
        s.remove_prefix(1);
    }
    auto e_pos = s.find('e');
    std::string_view mantissa = s.substr(0, e_pos);
    int sci_exp = 0;
    if (e_pos != std::string_view::npos) {
        std::string_view exp = s.substr(e_pos + 1);
        if (!exp.empty() && exp.front() == '+')
            exp.remove_prefix(1);
        std::from_chars(exp.data(), exp.data() + exp.size(), sci_exp);
    }
    std::string digits;
    for (char c : mantissa) {
        if (c != '.')
            digits += c;
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    int n = static_cast<int>(digits.size());
    int kk = sci_exp + 1; // position of the decimal point after the first digit
    std::string out = sign;
    if (n <= kk && kk <= 16) {
        out += digits;
        out.append(static_cast<std::size_t>(kk - n), '0');
        out += ".0";
    } else if (0 < kk && kk <= 16) {
        out += digits.substr(0, static_cast<std::size_t>(kk));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(kk));
    } else if (-5 < kk && kk <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-kk), '0');
        out += digits;
    } else {
        out += digits[0];
        if (n > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += fmt::format("e{}", kk - 1);
    }
    return out;
}

void write_number(std::string& out, const Value& v)
{
    switch (v.number_kind()) {
    case NumberKind::Unsigned:
        out += std::to_string(v.as_u64_bits());
        break;
    case NumberKind::Negative:
        out += std::to_string(v.as_i64_bits());
        break;
    case NumberKind::Float:
        out += format_f64(v.as_double());
        break;
    case NumberKind::Float32:
        out += format_f32(static_cast<float>(v.as_double()));
        break;
    }
}

void write_pretty(std::string& out, const Value& v, std::size_t indent)
{
    switch (v.kind()) {
    case Kind::Null:
        out += "null";
        break;
    case Kind::Bool:
        out += v.as_bool() ? "true" : "false";
        break;
    case Kind::Number:
        write_number(out, v);
        break;
    case Kind::String:
        write_escaped(out, v.as_string());
        break;
    case Kind::Array: {
        if (v.items().empty()) {
            out += "[]";
            break;
        }
        out += "[\n";
        for (std::size_t i = 0; i < v.items().size(); ++i) {
            out.append((indent + 1) * 2, ' ');
            write_pretty(out, v.items()[i], indent + 1);
            if (i + 1 < v.items().size())
                out += ',';
            out += '\n';
        }
        out.append(indent * 2, ' ');
        out += ']';
        break;
    }
    case Kind::Object: {
        if (v.members().empty()) {
            out += "{}";
            break;
        }
        out += "{\n";
        for (std::size_t i = 0; i < v.members().size(); ++i) {
            const auto& m = v.members()[i];
            out.append((indent + 1) * 2, ' ');
            write_escaped(out, m.key);
            out += ": ";
            write_pretty(out, m.value, indent + 1);
            if (i + 1 < v.members().size())
                out += ',';
            out += '\n';
        }
        out.append(indent * 2, ' ');
        out += '}';
        break;
    }
    }
}

} // namespace

std::string format_f32(float value)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific);
    *r.ptr = '\0';
    return layout_shortest(buf);
}

std::string format_f64(double value)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific);
    *r.ptr = '\0';
    return layout_shortest(buf);
}

std::string to_pretty_string(const Value& value)
{
    std::string out;
    out.reserve(128);
    write_pretty(out, value, 0);
    return out;
}

// --- Error texts --------------------------------------------------------------

std::string describe(const Value& value)
{
    switch (value.kind()) {
    case Kind::Null:
        return "null";
    case Kind::Bool:
        return fmt::format("boolean `{}`", value.as_bool() ? "true" : "false");
    case Kind::Number:
        switch (value.number_kind()) {
        case NumberKind::Unsigned:
            return fmt::format("integer `{}`", value.as_u64_bits());
        case NumberKind::Negative:
            return fmt::format("integer `{}`", value.as_i64_bits());
        default:
            return fmt::format("floating point `{}`", format_f64(value.as_double()));
        }
    case Kind::String: {
        std::string out = "string ";
        write_escaped(out, value.as_string());
        return out;
    }
    case Kind::Array:
        return "sequence";
    case Kind::Object:
        return "map";
    }
    return "value";
}

Error invalid_type(const Value& found, std::string_view expected)
{
    return Error(
        with_position(fmt::format("invalid type: {}, expected {}", describe(found), expected), found.position()));
}

Error invalid_value(const Value& found, std::string_view expected)
{
    return Error(
        with_position(fmt::format("invalid value: {}, expected {}", describe(found), expected), found.position()));
}

Error missing_field(std::string_view field, const Value& at)
{
    return Error(with_position(fmt::format("missing field `{}`", field), at.position()));
}

Error duplicate_field(std::string_view field, const Member& at)
{
    return Error(with_position(fmt::format("duplicate field `{}`", field), at.key_position));
}

Error unknown_variant(std::string_view variant, const std::vector<std::string_view>& expected, const Value& at)
{
    std::string list;
    if (expected.empty()) {
        list = "there are no variants";
    } else if (expected.size() == 1) {
        list = fmt::format("`{}`", expected[0]);
    } else if (expected.size() == 2) {
        list = fmt::format("`{}` or `{}`", expected[0], expected[1]);
    } else {
        list = "one of ";
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (i)
                list += ", ";
            list += fmt::format("`{}`", expected[i]);
        }
    }
    return Error(with_position(fmt::format("unknown variant `{}`, expected {}", variant, list), at.position()));
}

Error unknown_variant(std::string_view variant, std::initializer_list<std::string_view> expected, const Value& at)
{
    return unknown_variant(variant, std::vector<std::string_view>(expected), at);
}

Error invalid_length(std::size_t length, std::string_view expected, const Value& at)
{
    return Error(with_position(fmt::format("invalid length {}, expected {}", length, expected), at.position()));
}

Error custom_error(std::string_view message, const Value& at)
{
    return Error(with_position(message, at.position()));
}

// --- Typed readers ------------------------------------------------------------

Result<std::string> read_string(const Value& value)
{
    if (!value.is_string())
        return invalid_type(value, "a string");
    return value.as_string();
}

Result<std::optional<std::string>> read_optional_string(const Value& value)
{
    if (value.is_null())
        return std::optional<std::string>();
    if (!value.is_string())
        return invalid_type(value, "a string");
    return std::optional<std::string>(value.as_string());
}

Result<bool> read_bool(const Value& value)
{
    if (!value.is_bool())
        return invalid_type(value, "a boolean");
    return value.as_bool();
}

Result<float> read_f32(const Value& value)
{
    if (!value.is_number())
        return invalid_type(value, "f32");
    // Out-of-range values become infinite, as IEEE rounding gives.
    return static_cast<float>(value.as_double());
}

Result<double> read_f64(const Value& value)
{
    if (!value.is_number())
        return invalid_type(value, "f64");
    return value.as_double();
}

Result<std::uint64_t> read_u64(const Value& value)
{
    if (!value.is_number())
        return invalid_type(value, "u64");
    switch (value.number_kind()) {
    case NumberKind::Unsigned:
        return value.as_u64_bits();
    case NumberKind::Negative:
        return invalid_value(value, "u64");
    default:
        return invalid_type(value, "u64");
    }
}

Result<std::uint32_t> read_u32(const Value& value)
{
    if (!value.is_number())
        return invalid_type(value, "u32");
    switch (value.number_kind()) {
    case NumberKind::Unsigned:
        if (value.as_u64_bits() > std::numeric_limits<std::uint32_t>::max())
            return invalid_value(value, "u32");
        return static_cast<std::uint32_t>(value.as_u64_bits());
    case NumberKind::Negative:
        return invalid_value(value, "u32");
    default:
        return invalid_type(value, "u32");
    }
}

Result<std::optional<std::uint64_t>> read_optional_u64(const Value& value)
{
    if (value.is_null())
        return std::optional<std::uint64_t>();
    return std::optional<std::uint64_t>(TRY(read_u64(value)));
}

Result<std::vector<std::string>> read_string_list(const Value& value)
{
    return read_list<std::string>(value, read_string);
}

} // namespace utils::json
