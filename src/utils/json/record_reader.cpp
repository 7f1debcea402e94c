#include "utils/json/record_reader.h"

#include <fmt/format.h>

namespace utils::json {

RecordReader& RecordReader::field(std::string_view name, Presence presence, FieldReader reader)
{
    m_fields.push_back(Field { std::string(name), presence, std::move(reader) });
    return *this;
}

RecordReader& RecordReader::other_keys(OtherKeyReader reader)
{
    m_other_keys = std::move(reader);
    return *this;
}

RecordReader& RecordReader::object_only()
{
    m_object_only = true;
    return *this;
}

Result<void> RecordReader::read(const Value& value)
{
    if (value.is_object())
        return read_object(value);
    if (value.is_array() && !m_object_only)
        return read_array(value);
    return invalid_type(value, m_expected);
}

Result<void> RecordReader::read_object(const Value& value)
{
    std::vector<bool> seen(m_fields.size(), false);
    for (const auto& member : value.members()) {
        std::size_t index = 0;
        while (index < m_fields.size() && m_fields[index].name != member.key)
            ++index;
        if (index == m_fields.size()) {
            if (m_other_keys)
                TRY(m_other_keys(member));
            continue;
        }
        if (seen[index])
            return duplicate_field(member.key, member);
        seen[index] = true;
        TRY(m_fields[index].reader(member.value));
    }
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (!seen[i] && m_fields[i].presence == Presence::Required)
            return missing_field(m_fields[i].name, value);
    }
    return {};
}

std::string RecordReader::length_expectation() const
{
    return fmt::format("{} with {} elements", m_expected, m_fields.size());
}

Result<void> RecordReader::read_array(const Value& value)
{
    const auto& items = value.items();
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (i < items.size()) {
            TRY(m_fields[i].reader(items[i]));
            continue;
        }
        // Only trailing defaulted fields may be left out.
        for (std::size_t j = i; j < m_fields.size(); ++j) {
            if (m_fields[j].presence != Presence::Defaulted)
                return invalid_length(items.size(), length_expectation(), value);
        }
        break;
    }
    if (items.size() > m_fields.size())
        return invalid_length(items.size(), length_expectation(), value);
    return {};
}

} // namespace utils::json
