#pragma once
// The program's JSON value, its reader and its writer.
//
// `parse` reads one JSON text into a `Value` (strict: no byte-order mark, no
// comments, nothing but white space after the value, at most 128 levels of
// nesting). Every parsed value remembers where it ended in the text, so a
// decoding error can say "at line L column C". Objects keep their members in
// document order, a key written twice included; `find` gives the last one,
// and `RecordReader` (record_reader.h) refuses a record field given twice.
//
// `to_pretty_string` writes two-space indented JSON without a final line
// break; 32-bit floats in the shortest form that reads back as the same
// value, always with a fraction or an exponent ("1.0", "0.1"); a number
// that is not finite is written as null.
//
// The decode helpers give the error texts of the typed readers:
//   missing field `x`                      duplicate field `x`
//   unknown variant `x`, expected `A` or `B`
//   invalid length 3, expected struct X with 5 elements
//   invalid type: string "abc", expected f32
// each followed by " at line L column C" when the value came from a text.
//
// Plain values: any thread, no shared state.

#include "utils/result.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace utils::json {

// Where a parsed value ended in its text; line 0 when it was built in code.
struct Position {
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    bool known() const { return line != 0; }
};

enum class Kind { Null, Bool, Number, String, Array, Object };

// How a number was written (parsed) or is to be written (built).
enum class NumberKind {
    Unsigned, // a whole number without sign, fraction or exponent that fits 64 bits
    Negative, // a whole negative number that fits 64 bits
    Float,    // anything else: fraction, exponent, or too large for 64 bits
    Float32,  // built only: written in the shortest form of a 32-bit float
};

struct Member;

class Value {
public:
    // Defined after Member: a constructor destroys its members when it
    // throws, and the member list may only be destroyed once Member is
    // complete.
    Value(); // null
    Value(std::nullptr_t);
    Value(bool b);
    Value(std::string s);
    Value(std::string_view s);
    Value(const char* s);
    // Numbers go through the named factories (from_u64, from_f32, ...), so
    // an int never turns into a boolean.
    template<typename T>
        requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
    Value(T) = delete;

    static Value from_u64(std::uint64_t n);
    static Value from_i64(std::int64_t n); // non-negative values are stored as Unsigned
    static Value from_f64(double n);       // non-finite: null
    static Value from_f32(float n);        // non-finite: null
    static Value from_optional(const std::optional<std::string>& s);
    static Value from_optional_u64(const std::optional<std::uint64_t>& n);
    static Value array();
    static Value object();
    static Value string_list(const std::vector<std::string>& items);

    Kind kind() const { return m_kind; }
    bool is_null() const { return m_kind == Kind::Null; }
    bool is_bool() const { return m_kind == Kind::Bool; }
    bool is_number() const { return m_kind == Kind::Number; }
    bool is_string() const { return m_kind == Kind::String; }
    bool is_array() const { return m_kind == Kind::Array; }
    bool is_object() const { return m_kind == Kind::Object; }

    // Unchecked accessors: call only after testing the kind.
    bool as_bool() const { return m_bool; }
    NumberKind number_kind() const { return m_number_kind; }
    std::uint64_t as_u64_bits() const { return m_u64; } // Unsigned
    std::int64_t as_i64_bits() const { return m_i64; }  // Negative
    double as_double() const;                           // any number kind
    const std::string& as_string() const { return m_string; }
    std::string& as_string() { return m_string; }
    const std::vector<Value>& items() const { return m_items; }
    std::vector<Value>& items() { return m_items; }
    const std::vector<Member>& members() const { return m_members; }
    std::vector<Member>& members() { return m_members; }

    // Building: appends (an object's `set` does not look for an earlier key).
    Value& push(Value item);
    Value& set(std::string key, Value value);

    // Objects: the last member with this key, or null when there is none.
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);

    // A copy whose objects hold each key once (its last value) in ascending
    // byte order, at every level: the form of a generic JSON document.
    Value canonical() const;

    Position position() const { return m_position; }
    void set_position(Position position) { m_position = position; }

    // Structural equality (members in order, numbers by kind and value).
    friend bool operator==(const Value& a, const Value& b);

private:
    Kind m_kind = Kind::Null;
    bool m_bool = false;
    NumberKind m_number_kind = NumberKind::Unsigned;
    std::uint64_t m_u64 = 0;
    std::int64_t m_i64 = 0;
    double m_f64 = 0;
    float m_f32 = 0;
    std::string m_string;
    std::vector<Value> m_items;
    std::vector<Member> m_members;
    Position m_position;
};

struct Member {
    std::string key;
    Value value;
    Position key_position; // where the key's closing quote ended
};

inline Value::Value() = default;
inline Value::Value(std::nullptr_t)
{
}
inline Value::Value(bool b) : m_kind(Kind::Bool), m_bool(b)
{
}
inline Value::Value(std::string s) : m_kind(Kind::String), m_string(std::move(s))
{
}
inline Value::Value(std::string_view s) : Value(std::string(s))
{
}
inline Value::Value(const char* s) : Value(std::string(s))
{
}

// Reads one JSON text. Errors: "EOF while parsing a value", "trailing
// characters", "number out of range", "recursion limit exceeded", "expected
// value" and the like, each followed by " at line L column C".
Result<Value> parse(std::string_view text);

// Appends `text` as a JSON string: quoted, with `"`, `\\` and the control
// characters escaped, everything else as it is.
void write_escaped(std::string& out, std::string_view text);

// Two-space pretty print, LF line ends, no final line break.
std::string to_pretty_string(const Value& value);

// Shortest text that reads back as the same float, with ".0" added to a
// whole number ("1.0", "50.0", "0.1", "1e-7"). Finite values only.
std::string format_f32(float value);
std::string format_f64(double value);

// --- Error texts ------------------------------------------------------------
// `at` supplies the position suffix (none for values built in code).

// "invalid type: <what value is>, expected <expected>"
Error invalid_type(const Value& found, std::string_view expected);
// "invalid value: <what value is>, expected <expected>"
Error invalid_value(const Value& found, std::string_view expected);
Error missing_field(std::string_view field, const Value& at);
Error duplicate_field(std::string_view field, const Member& at);
// "unknown variant `x`, expected `A`" / "`A` or `B`" / "one of `A`, `B`, `C`"
Error unknown_variant(std::string_view variant, std::initializer_list<std::string_view> expected, const Value& at);
Error unknown_variant(std::string_view variant, const std::vector<std::string_view>& expected, const Value& at);
// "invalid length N, expected <expected>"
Error invalid_length(std::size_t length, std::string_view expected, const Value& at);
// Any other message, with the value's position.
Error custom_error(std::string_view message, const Value& at);
// Serde-style description of a value for invalid-type texts: null,
// boolean `true`, integer `5`, floating point `1.5`, string "x", sequence, map.
std::string describe(const Value& value);

// --- Typed readers (type-strict: no value is converted between JSON types) --

Result<std::string> read_string(const Value& value);
Result<std::optional<std::string>> read_optional_string(const Value& value); // null: none
Result<bool> read_bool(const Value& value);
Result<float> read_f32(const Value& value);         // any number, nearest 32-bit float
Result<double> read_f64(const Value& value);        // any number
Result<std::uint64_t> read_u64(const Value& value); // whole, no fraction/exponent
Result<std::uint32_t> read_u32(const Value& value);
Result<std::optional<std::uint64_t>> read_optional_u64(const Value& value);
Result<std::vector<std::string>> read_string_list(const Value& value);

// A list whose elements are read by `read_element(const Value&) -> Result<T>`.
template<typename T, typename F>
Result<std::vector<T>> read_list(const Value& value, F&& read_element)
{
    if (!value.is_array())
        return invalid_type(value, "a sequence");
    std::vector<T> out;
    out.reserve(value.items().size());
    for (const auto& item : value.items())
        out.push_back(TRY(read_element(item)));
    return out;
}

// A map from text to T; a key written twice keeps its last value.
template<typename Map, typename F>
Result<Map> read_map(const Value& value, F&& read_element)
{
    if (!value.is_object())
        return invalid_type(value, "a map");
    Map out;
    for (const auto& member : value.members())
        out.insert_or_assign(member.key, TRY(read_element(member.value)));
    return out;
}

} // namespace utils::json
