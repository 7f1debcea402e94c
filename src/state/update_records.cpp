#include "state/update_records.h"

#include "utils/json/record_reader.h"

namespace state {

using namespace utils::json;

Value StagedUpdate::serialize() const
{
    return utils::json::record_value(*this);
}

const std::array<utils::json::OutField<StagedUpdate>, 3> StagedUpdate::JSON_FIELDS {
    utils::json::out_field<&StagedUpdate::version>("version"),
    utils::json::out_field<&StagedUpdate::installer_path>("installer_path"),
    utils::json::out_field<&StagedUpdate::sha256>("sha256"),
};

utils::Result<StagedUpdate> StagedUpdate::from_value(const Value& value)
{
    StagedUpdate out;
    RecordReader reader("struct StagedUpdate");
    reader.bind("version", Presence::Required, out.version, read_string)
        .bind("installer_path", Presence::Required, out.installer_path, read_string)
        .bind("sha256", Presence::Required, out.sha256, read_string);
    TRY(reader.read(value));
    return out;
}

Value AutoUpdateConfig::serialize() const
{
    return utils::json::record_value(*this);
}

const std::array<utils::json::OutField<AutoUpdateConfig>, 4> AutoUpdateConfig::JSON_FIELDS {
    utils::json::out_field<&AutoUpdateConfig::last_check>("last_check"),
    utils::json::out_field<&AutoUpdateConfig::available_version>("available_version"),
    utils::json::out_field<&AutoUpdateConfig::available_download_url>("available_download_url"),
    utils::json::out_field<&AutoUpdateConfig::staged_update>("staged_update"),
};

utils::Result<AutoUpdateConfig> AutoUpdateConfig::from_value(const Value& value)
{
    AutoUpdateConfig out;
    auto read_staged = [](const Value& v) -> utils::Result<std::optional<StagedUpdate>> {
        if (v.is_null())
            return std::optional<StagedUpdate>();
        return std::optional<StagedUpdate>(TRY(StagedUpdate::from_value(v)));
    };
    RecordReader reader("struct AutoUpdateConfig");
    reader.bind("last_check", Presence::Optional, out.last_check, read_optional_u64)
        .bind("available_version", Presence::Optional, out.available_version, read_optional_string)
        .bind("available_download_url", Presence::Optional, out.available_download_url, read_optional_string)
        .bind("staged_update", Presence::Defaulted, out.staged_update, read_staged);
    TRY(reader.read(value));
    return out;
}

} // namespace state
