#pragma once
// The parameter records of the commands: one struct per record, each field
// declared once with its name, its type on the wire and on the page, and
// its check. A request's params are checked against the record's fields
// (decode, in dispatch.cpp) and read into the struct before the command's
// body runs; the body gets the typed record.
//
// A field of an enum type takes one text of its `Choices`; any other text is
// refused with the choices' sentence before the body runs. Texts that the
// owning subsystem checks itself, after work of its own, stay std::string
// with their page type named (a union of the contract, see table.cpp).

#include "libs/shell/settings_switches.h"
#include "utils/json/json.h"
#include "utils/json/record_writer.h"
#include "utils/result.h"

#include <fmt/format.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace bridge {

using utils::json::Value;

enum class FieldType { Bool, String, OptionalString, Number };

// One field of a parameter record as the request carries it.
struct Field {
    std::string_view name;
    FieldType type;
    // Its type on the page, when narrower than the wire type: a type of the
    // contract ("PackKind") or a union of literals.
    std::string_view page_type;
};

// The texts an enum field takes, in the order of its enum; `refusal` is the
// sentence for any other, "{}" being the text as sent.
struct Choices {
    std::string_view page_type;
    std::span<const std::string_view> names;
    std::string_view refusal;
};

// Specialised for each enum a field may have: `static constexpr Choices value`.
template<typename Enum>
struct ChoicesOf;

// The volume of a request: a finite number within 0..max.
utils::Result<float> checked_volume(const Value& value, double max);

namespace params_detail {

using utils::json::MemberOf;

template<typename T>
constexpr FieldType wire_type()
{
    if constexpr (std::is_same_v<T, bool>)
        return FieldType::Bool;
    else if constexpr (std::is_same_v<T, std::string> || std::is_enum_v<T>)
        return FieldType::String;
    else if constexpr (std::is_same_v<T, std::optional<std::string>>)
        return FieldType::OptionalString;
    else {
        static_assert(std::is_same_v<T, double> || std::is_same_v<T, std::optional<std::uint64_t>>,
            "a parameter is a bool, a text, an optional text, an enum of Choices or a number");
        return FieldType::Number;
    }
}

template<typename T>
constexpr std::string_view page_type()
{
    if constexpr (std::is_enum_v<T>)
        return ChoicesOf<T>::value.page_type;
    else
        return {};
}

template<typename T>
utils::Result<T> read(const Value& value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value.as_bool();
    else if constexpr (std::is_same_v<T, std::string>)
        return value.as_string();
    else if constexpr (std::is_same_v<T, std::optional<std::string>>)
        return value.is_null() ? T() : T(value.as_string());
    else if constexpr (std::is_same_v<T, double>)
        return value.as_double();
    else if constexpr (std::is_same_v<T, std::optional<std::uint64_t>>)
        // A whole number as it was written; none for any other number.
        return value.number_kind() == utils::json::NumberKind::Unsigned ? T(value.as_u64_bits()) : T();
    else {
        const Choices& choices = ChoicesOf<T>::value;
        const std::string& text = value.as_string();
        for (std::size_t i = 0; i < choices.names.size(); ++i)
            if (choices.names[i] == text)
                return T(i);
        return utils::Error(fmt::format(fmt::runtime(choices.refusal), text));
    }
}

} // namespace params_detail

// One field of `Record` and how it is read into it.
template<typename Record>
struct RecordField {
    Field field;
    utils::Result<void> (*read)(const Value& value, Record& record);
};

template<auto Member>
utils::Result<void> read_member(const Value& value, typename params_detail::MemberOf<decltype(Member)>::record& record)
{
    using T = typename params_detail::MemberOf<decltype(Member)>::type;
    record.*Member = TRY(params_detail::read<T>(value));
    return utils::ok();
}

template<auto Member, int Max>
utils::Result<void> read_volume(const Value& value, typename params_detail::MemberOf<decltype(Member)>::record& record)
{
    record.*Member = TRY(checked_volume(value, Max));
    return utils::ok();
}

// The field `name` read into `Member`; its page type is its enum's, or
// `page_type` when given.
template<auto Member>
constexpr auto field(std::string_view name, std::string_view page_type = {})
{
    using Info = params_detail::MemberOf<decltype(Member)>;
    using T = typename Info::type;
    return RecordField<typename Info::record> { { name, params_detail::wire_type<T>(),
                                                    page_type.empty() ? params_detail::page_type<T>() : page_type },
        &read_member<Member> };
}

// A volume: a finite number from 0 to Max, read into a float.
template<auto Member, int Max>
constexpr auto volume_field(std::string_view name)
{
    using Info = params_detail::MemberOf<decltype(Member)>;
    static_assert(std::is_same_v<typename Info::type, float>);
    return RecordField<typename Info::record> { { name, FieldType::Number, {} }, &read_volume<Member, Max> };
}

// The wire fields of a record, for the table.
template<typename Record>
inline constexpr auto FIELDS_OF = [] {
    std::array<Field, Record::FIELDS.size()> out {};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = Record::FIELDS[i].field;
    return out;
}();

// Reads params that passed decode (every field there, of its type) into the
// record, field by field in their order; the first refusal ends it.
template<typename Record>
utils::Result<Record> read_record(const Value& params)
{
    Record record {};
    for (const auto& entry : Record::FIELDS)
        TRY(entry.read(*params.find(entry.field.name), record));
    return record;
}

// --- Choices -----------------------------------------------------------------

// The on/off rows of the Settings page (libs/shell/settings_switches.h).
using libs::shell::SWITCH_NAMES;
using libs::shell::SwitchKey;
template<>
struct ChoicesOf<SwitchKey> {
    static constexpr Choices value { "SwitchKey", SWITCH_NAMES, "There is no setting \"{}\" to switch." };
};

enum class PackKind { Keyboard, Mouse };
inline constexpr std::array<std::string_view, 2> PACK_KIND_NAMES { "keyboard", "mouse" };
template<>
struct ChoicesOf<PackKind> {
    static constexpr Choices value { "PackKind", PACK_KIND_NAMES, "There is no sound kind \"{}\"." };
};
constexpr std::string_view kind_name(PackKind kind)
{
    return PACK_KIND_NAMES[std::size_t(kind)];
}

enum class LogLevel { Info, Debug, Error };
inline constexpr std::array<std::string_view, 3> LOG_LEVEL_NAMES { "info", "debug", "error" };
template<>
struct ChoicesOf<LogLevel> {
    static constexpr Choices value { "LogLevel", LOG_LEVEL_NAMES, "There is no log level \"{}\"." };
};

// What a native open-file dialog is for.
enum class FilePurpose { PackZip, Image, MoodSound };
inline constexpr std::array<std::string_view, 3> FILE_PURPOSE_NAMES { "pack_zip", "image", "mood_sound" };
template<>
struct ChoicesOf<FilePurpose> {
    static constexpr Choices value { "FilePurpose", FILE_PURPOSE_NAMES, "There is no file purpose \"{}\"." };
};

// --- Records -----------------------------------------------------------------

struct NoParams {
    static constexpr std::array<RecordField<NoParams>, 0> FIELDS {};
};

struct SwitchParams {
    SwitchKey key;
    bool value;
    static constexpr std::array FIELDS { field<&SwitchParams::key>("key"), field<&SwitchParams::value>("value") };
};

struct ValueParams {
    bool value;
    static constexpr std::array FIELDS { field<&ValueParams::value>("value") };
};

struct LogLineParams {
    LogLevel level;
    std::string text;
    static constexpr std::array FIELDS { field<&LogLineParams::level>("level"), field<&LogLineParams::text>("text") };
};

struct CountParams {
    double count;
    static constexpr std::array FIELDS { field<&CountParams::count>("count") };
};

struct IdParams {
    std::string id;
    static constexpr std::array FIELDS { field<&IdParams::id>("id") };
};

struct TokenParams {
    std::string token;
    static constexpr std::array FIELDS { field<&TokenParams::token>("token") };
};

struct PurposeParams {
    FilePurpose purpose;
    static constexpr std::array FIELDS { field<&PurposeParams::purpose>("purpose") };
};

struct PackIdParams {
    std::string pack_id;
    static constexpr std::array FIELDS { field<&PackIdParams::pack_id>("pack_id") };
};

struct ThemeIdParams {
    std::string theme_id;
    static constexpr std::array FIELDS { field<&ThemeIdParams::theme_id>("theme_id") };
};

struct VersionParams {
    std::string latest_version;
    static constexpr std::array FIELDS { field<&VersionParams::latest_version>("latest_version") };
};

struct PercentParams {
    float percent;
    static constexpr std::array FIELDS { volume_field<&PercentParams::percent, 100>("percent") };
};

struct PackChoiceParams {
    PackKind kind;
    std::string id;
    static constexpr std::array FIELDS { field<&PackChoiceParams::kind>("kind"), field<&PackChoiceParams::id>("id") };
};

struct KindVolumeParams {
    PackKind kind;
    float volume;
    static constexpr std::array FIELDS { field<&KindVolumeParams::kind>("kind"),
        volume_field<&KindVolumeParams::volume, 2>("volume") };
};

struct KindValueParams {
    PackKind kind;
    bool value;
    static constexpr std::array FIELDS { field<&KindValueParams::kind>("kind"),
        field<&KindValueParams::value>("value") };
};

struct SoundVolumeParams {
    std::string id;
    float volume;
    static constexpr std::array FIELDS { field<&SoundVolumeParams::id>("id"),
        volume_field<&SoundVolumeParams::volume, 1>("volume") };
};

// The place is checked after the kind, by the body.
struct KindFolderParams {
    std::string place;
    PackKind kind;
    static constexpr std::array FIELDS { field<&KindFolderParams::place>("place", R"("built_in" | "custom")"),
        field<&KindFolderParams::kind>("kind") };
};

// The kind hint and the mode are checked by the import, after the file.
struct ZipPlanParams {
    std::string token;
    double kind_hint;
    static constexpr std::array FIELDS { field<&ZipPlanParams::token>("token"),
        field<&ZipPlanParams::kind_hint>("kind_hint", "PackKindHint") };
};

struct ZipInstallParams {
    std::string token;
    double kind_hint;
    std::string mode;
    static constexpr std::array FIELDS { field<&ZipInstallParams::token>("token"),
        field<&ZipInstallParams::kind_hint>("kind_hint", "PackKindHint"),
        field<&ZipInstallParams::mode>("mode", R"("install" | "update")") };
};

struct NoticeParams {
    std::optional<std::uint64_t> id;
    static constexpr std::array FIELDS { field<&NoticeParams::id>("id") };
};

struct DeviceParams {
    std::optional<std::string> id;
    static constexpr std::array FIELDS { field<&DeviceParams::id>("id") };
};

// The look's parts and fields are checked by the customizer.
struct LookTextParams {
    std::string part;
    std::string field;
    std::optional<std::string> value;
    static constexpr std::array FIELDS { bridge::field<&LookTextParams::part>("part", "LookPart"),
        bridge::field<&LookTextParams::field>("field", "LookTextField"),
        bridge::field<&LookTextParams::value>("value") };
};

struct LookFlagParams {
    std::string part;
    std::string field;
    bool value;
    static constexpr std::array FIELDS { bridge::field<&LookFlagParams::part>("part", "LookPart"),
        bridge::field<&LookFlagParams::field>("field", "LookFlagField"),
        bridge::field<&LookFlagParams::value>("value") };
};

struct PartValueParams {
    std::string part;
    bool value;
    static constexpr std::array FIELDS { field<&PartValueParams::part>("part", "LookPart"),
        field<&PartValueParams::value>("value") };
};

struct PartParams {
    std::string part;
    static constexpr std::array FIELDS { field<&PartParams::part>("part", "LookPart") };
};

struct ColorsChoiceParams {
    std::string kind;
    std::string id;
    static constexpr std::array FIELDS { field<&ColorsChoiceParams::kind>("kind", R"("built_in" | "custom")"),
        field<&ColorsChoiceParams::id>("id") };
};

struct ThemeRefParams {
    std::string kind;
    std::string id;
    static constexpr std::array FIELDS { field<&ThemeRefParams::kind>("kind", "ThemeRefKind"),
        field<&ThemeRefParams::id>("id") };
};

struct ColorsSaveParams {
    std::optional<std::string> id;
    std::string name;
    std::string css;
    static constexpr std::array FIELDS { field<&ColorsSaveParams::id>("id"), field<&ColorsSaveParams::name>("name"),
        field<&ColorsSaveParams::css>("css") };
};

struct RenameParams {
    std::string id;
    std::string name;
    static constexpr std::array FIELDS { field<&RenameParams::id>("id"), field<&RenameParams::name>("name") };
};

struct PutOnParams {
    std::optional<std::uint64_t> offer_id;
    bool colors;
    bool logo;
    bool background;
    static constexpr std::array FIELDS { field<&PutOnParams::offer_id>("offer_id"),
        field<&PutOnParams::colors>("colors"), field<&PutOnParams::logo>("logo"),
        field<&PutOnParams::background>("background") };
};

} // namespace bridge
