#pragma once
// Reads one record from a JSON object (by key) or a JSON array (by position).
//
//   SoundpackOptions options;                        // defaults first
//   RecordReader reader("struct SoundpackOptions");
//   reader.field("recommended_volume", Presence::Defaulted,
//       [&](const Value& v) -> Result<void> { options.recommended_volume = TRY(read_f32(v)); return {}; });
//   TRY(reader.read(value));
//
// Object form: members are visited in document order; a key naming no field
// is skipped (or handed to `other_keys`); a field given twice fails with
// "duplicate field `x`"; after the last member the first missing Required
// field (declaration order) fails with "missing field `x`".
// Array form: elements in declaration order; an Optional field's element must
// be there (it may be null); trailing Defaulted fields may be left out; too
// few or too many elements fail with "invalid length N, expected struct X
// with M elements".
// Any other JSON value fails with "invalid type: ..., expected struct X".
// A field reader's error ends the reading at once.

#include "utils/json/json.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace utils::json {

enum class Presence {
    Required,  // missing key: "missing field"; array element needed
    Optional,  // missing key: left as it was (none); array element needed
    Defaulted, // missing key or trailing array element: left as it was
};

class RecordReader {
public:
    using FieldReader = std::function<Result<void>(const Value&)>;
    using OtherKeyReader = std::function<Result<void>(const Member&)>;

    // `expected` names the record in type errors, e.g. "struct SoundPack".
    explicit RecordReader(std::string expected) : m_expected(std::move(expected)) {}

    RecordReader& field(std::string_view name, Presence presence, FieldReader reader);
    // Stores `read(value)` (a Result<T>) into `target`, which must outlive read().
    template<typename T, typename F>
    RecordReader& bind(std::string_view name, Presence presence, T& target, F read)
    {
        return field(name, presence, [&target, read](const Value& v) -> Result<void> {
            target = TRY(read(v));
            return {};
        });
    }
    // Keys that name no field go here instead of being skipped.
    RecordReader& other_keys(OtherKeyReader reader);
    // Refuses the array form (a record that has none).
    RecordReader& object_only();

    Result<void> read(const Value& value);

private:
    struct Field {
        std::string name;
        Presence presence;
        FieldReader reader;
    };
    Result<void> read_object(const Value& value);
    Result<void> read_array(const Value& value);
    std::string length_expectation() const;

    std::string m_expected;
    std::vector<Field> m_fields;
    OtherKeyReader m_other_keys;
    bool m_object_only = false;
};

} // namespace utils::json
