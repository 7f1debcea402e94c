#include "bridge/page_records.h"

namespace bridge {

using utils::json::custom_field;
using utils::json::out_field;
using utils::json::Value;

const std::array<utils::json::OutField<StarterTheme>, 5> StarterTheme::JSON_FIELDS {
    out_field<&StarterTheme::id>("id"),
    out_field<&StarterTheme::name>("name"),
    out_field<&StarterTheme::colors>("colors"),
    out_field<&StarterTheme::logo>("logo"),
    out_field<&StarterTheme::background>("background"),
};

namespace {

Value pack_count(const PackList& list)
{
    auto count = Value::object();
    count.set("keyboard", Value::from_u64(list.keyboard_count));
    count.set("mouse", Value::from_u64(list.mouse_count));
    return count;
}

} // namespace

const std::array<utils::json::OutField<PackList>, 4> PackList::JSON_FIELDS {
    out_field<&PackList::soundpacks>("soundpacks").doc("Every entry, in the cache's order."),
    custom_field<PackList>("count", "{ keyboard: number; mouse: number }", pack_count),
    out_field<&PackList::last_scan>("last_scan").doc("UNIX seconds of the last folder scan, 0 when never scanned."),
    out_field<&PackList::default_pins>("default_pins")
        .doc("The identifiers of the packs that ship with the program (the default pins)."),
};

const std::array<utils::json::OutField<ChosenFile>, 2> ChosenFile::JSON_FIELDS {
    out_field<&ChosenFile::file_name>("file_name").doc("Empty when the name is not valid text."),
    out_field<&ChosenFile::token>("token"),
};

const std::array<utils::json::OutField<LogLines>, 2> LogLines::JSON_FIELDS {
    out_field<&LogLines::lines>("lines").doc("Oldest first, each stamped by the ring."),
    out_field<&LogLines::kept>("kept"),
};

} // namespace bridge
