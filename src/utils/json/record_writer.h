#pragma once
// Writes a record as a JSON object from one list of its fields, and says
// what each field is on the page: the same list gives the object's keys, in
// its order, the writing of each value and its TypeScript type
// (tools/bridgegen writes the page's interface from it).
//
//   struct CustomMoodSound {
//       std::string id;
//       std::string name;
//       static constexpr std::string_view PAGE_NAME = "CustomMoodSound";
//       static const std::array<OutField<CustomMoodSound>, 2> JSON_FIELDS;
//   };
//   const std::array<OutField<CustomMoodSound>, 2> CustomMoodSound::JSON_FIELDS {
//       out_field<&CustomMoodSound::id>("id"), out_field<&CustomMoodSound::name>("name") };
//   Value value = record_value(CustomMoodSound::JSON_FIELDS, sound);
//
// A member's C++ type gives its writing and its page type: bool "boolean";
// std::string and a time (RFC 3339) "string"; an unsigned number "number"; float
// "number | null" (a value that is not finite is written null); an optional
// "T | null" (null when empty); a reference what it refers to; a vector
// "T[]"; a map by text "Record<string, T>", its keys in ascending order; a
// record with a PAGE_NAME that name, written from its JSON_FIELDS or else by
// its serialize(); a Value as it is, its page type given with the field.

#include "utils/json/json.h"
#include "utils/rfc3339.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace utils::json {

// A written field as the page sees it.
struct PageField {
    std::string_view name;
    // Its TypeScript type: `page_type` when given, else what `derived` gives.
    std::string_view page_type;
    std::string (*derived)() = nullptr;
    // What the field means, for the page's documentation; may be empty.
    std::string_view doc;

    std::string type() const { return page_type.empty() ? derived() : std::string(page_type); }
};

// One field of `Record`: the page's view of it and how it is written.
template<typename Record>
struct OutField {
    PageField page;
    Value (*write)(const Record& record);

    // The same field with what it means.
    constexpr OutField doc(std::string_view text) const
    {
        OutField out = *this;
        out.page.doc = text;
        return out;
    }
    // The same field with a narrower page type than its C++ type says (a
    // union of texts, a named type of the contract).
    constexpr OutField page_type(std::string_view type) const
    {
        OutField out = *this;
        out.page.page_type = type;
        return out;
    }
};

// The record as a JSON object: its fields in their order.
template<typename Record, std::size_t N>
Value record_value(const std::array<OutField<Record>, N>& fields, const Record& record)
{
    auto out = Value::object();
    for (const auto& field : fields)
        out.set(std::string(field.page.name), field.write(record));
    return out;
}

// The record and the type of a pointer to one of its members.
template<typename T>
struct MemberOf;
template<typename Record, typename T>
struct MemberOf<T Record::*> {
    using record = Record;
    using type = T;
};

namespace writer_detail {

template<typename T>
struct IsOptional : std::false_type {};
template<typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template<typename T>
struct IsVector : std::false_type {};
template<typename T>
struct IsVector<std::vector<T>> : std::true_type {};
template<typename T>
struct IsReference : std::false_type {};
template<typename T>
struct IsReference<std::reference_wrapper<T>> : std::true_type {};
template<typename T>
struct IsTextMap : std::false_type {};
template<typename T>
struct IsTextMap<std::unordered_map<std::string, T>> : std::true_type {};
template<typename T>
struct IsTextMap<std::map<std::string, T>> : std::true_type {};

template<typename T>
Value write(const T& value);

template<typename T>
std::string page_type()
{
    if constexpr (std::is_same_v<T, bool>)
        return "boolean";
    else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, utils::UtcTime>)
        return "string";
    else if constexpr (std::is_same_v<T, std::uint64_t> || std::is_same_v<T, std::uint32_t>)
        return "number";
    else if constexpr (std::is_same_v<T, float>)
        return "number | null";
    else if constexpr (std::is_same_v<T, Value>)
        return "unknown";
    else if constexpr (IsReference<T>::value)
        return page_type<std::remove_const_t<typename T::type>>();
    else if constexpr (IsOptional<T>::value) {
        std::string inner = page_type<typename T::value_type>();
        return inner.ends_with(" | null") ? inner : inner + " | null";
    } else if constexpr (IsVector<T>::value) {
        std::string inner = page_type<typename T::value_type>();
        return inner.find(' ') == std::string::npos ? inner + "[]" : "(" + inner + ")[]";
    } else if constexpr (IsTextMap<T>::value)
        return "Record<string, " + page_type<typename T::mapped_type>() + ">";
    else
        return std::string(T::PAGE_NAME);
}

template<typename T>
Value write(const T& value)
{
    if constexpr (std::is_same_v<T, bool>)
        return Value(value);
    else if constexpr (std::is_same_v<T, std::string>)
        return Value(value);
    else if constexpr (std::is_same_v<T, utils::UtcTime>)
        return Value(utils::format_rfc3339(value));
    else if constexpr (std::is_same_v<T, std::uint64_t> || std::is_same_v<T, std::uint32_t>)
        return Value::from_u64(value);
    else if constexpr (std::is_same_v<T, float>)
        return Value::from_f32(value);
    else if constexpr (std::is_same_v<T, Value>)
        return value;
    else if constexpr (IsReference<T>::value)
        return write(value.get());
    else if constexpr (IsOptional<T>::value)
        return value ? write(*value) : Value();
    else if constexpr (IsVector<T>::value) {
        auto out = Value::array();
        for (const auto& item : value)
            out.push(write(item));
        return out;
    } else if constexpr (IsTextMap<T>::value) {
        // Sorted, so an unchanged record is written byte for byte the same.
        std::vector<const typename T::value_type*> entries;
        entries.reserve(value.size());
        for (const auto& entry : value)
            entries.push_back(&entry);
        std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
        auto out = Value::object();
        for (auto* entry : entries)
            out.set(entry->first, write(entry->second));
        return out;
    } else if constexpr (requires { T::JSON_FIELDS; })
        return record_value(T::JSON_FIELDS, value);
    else
        return value.serialize();
}

template<auto Member>
Value write_member(const typename MemberOf<decltype(Member)>::record& record)
{
    return write(record.*Member);
}

} // namespace writer_detail

// The member `Member` written under `name`.
template<auto Member>
constexpr auto out_field(std::string_view name)
{
    using Info = MemberOf<decltype(Member)>;
    return OutField<typename Info::record> { { name, {}, &writer_detail::page_type<typename Info::type>, {} },
        &writer_detail::write_member<Member> };
}

// A field written by `write`, of the page type `page_type`.
template<typename Record>
constexpr OutField<Record> custom_field(std::string_view name, std::string_view page_type,
    Value (*write)(const Record& record))
{
    return OutField<Record> { { name, page_type, nullptr, {} }, write };
}

template<typename Record>
Value record_value(const Record& record)
{
    return record_value(Record::JSON_FIELDS, record);
}

// The page's view of the fields.
template<typename Record, std::size_t N>
std::vector<PageField> page_fields(const std::array<OutField<Record>, N>& fields)
{
    std::vector<PageField> out;
    for (const auto& field : fields)
        out.push_back(field.page);
    return out;
}

} // namespace utils::json
