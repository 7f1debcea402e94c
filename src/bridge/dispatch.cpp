// Decoding and checking a request, running its command, writing the reply.
#include "bridge/bridge.h"

#include "libs/shell/navigation.h"
#include "utils/log.h"

#include <fmt/format.h>

#include <set>

namespace bridge {

namespace {

constexpr std::uint64_t MAX_SAFE_INTEGER = (std::uint64_t { 1 } << 53) - 1;

std::string_view type_name(FieldType type)
{
    switch (type) {
    case FieldType::Bool:
        return "a boolean";
    case FieldType::String:
        return "a text";
    case FieldType::OptionalString:
        return "a text or null";
    case FieldType::Number:
        return "a number";
    }
    return "?";
}

bool has_type(const Value& value, FieldType type)
{
    switch (type) {
    case FieldType::Bool:
        return value.is_bool();
    case FieldType::String:
        return value.is_string();
    case FieldType::OptionalString:
        return value.is_string() || value.is_null();
    case FieldType::Number:
        return value.is_number();
    }
    return false;
}

// The first key that appears twice in an object, if any.
const std::string* repeated_key(const Value& object)
{
    std::set<std::string_view> seen;
    for (auto& member : object.members())
        if (!seen.insert(member.key).second)
            return &member.key;
    return nullptr;
}

std::optional<std::uint64_t> read_id(const Value& request)
{
    auto* id = request.find("id");
    if (!id || !id->is_number() || id->number_kind() != utils::json::NumberKind::Unsigned
        || id->as_u64_bits() > MAX_SAFE_INTEGER)
        return std::nullopt;
    return id->as_u64_bits();
}

} // namespace

std::variant<Decoded, Refusal> decode(std::string_view view_uri, std::string_view text)
{
    if (!libs::shell::is_page_address(view_uri))
        return Refusal { std::nullopt, "Only the Clackwave page may call the back end." };
    if (text.size() > MAX_REQUEST_BYTES)
        return Refusal { std::nullopt, "The request is too large." };
    auto parsed = utils::json::parse(text);
    if (parsed.is_error() || !parsed->is_object())
        return Refusal { std::nullopt, "The request could not be read." };
    const Value& request = parsed.value();
    auto id = read_id(request);
    if (!id)
        return Refusal { std::nullopt, "The request has no valid id." };
    if (repeated_key(request))
        return Refusal { id, "The request could not be read." };
    for (auto& member : request.members())
        if (member.key != "id" && member.key != "method" && member.key != "params")
            return Refusal { id, fmt::format("The request has an unknown part \"{}\".", member.key) };
    auto* method = request.find("method");
    if (!method || !method->is_string())
        return Refusal { id, "The request names no command." };
    const Command* command = nullptr;
    for (auto& candidate : command_table())
        if (candidate.method == method->as_string())
            command = &candidate;
    if (!command)
        return Refusal { id, fmt::format("Clackwave has no command \"{}\".", method->as_string()) };
    auto* params = request.find("params");
    if (!params || !params->is_object())
        return Refusal { id, fmt::format("The command {} needs its parameters as an object.", command->method) };
    if (auto* key = repeated_key(*params))
        return Refusal { id, fmt::format("The command {} got the field \"{}\" twice.", command->method, *key) };
    for (auto& member : params->members()) {
        bool known = false;
        for (auto& field : command->fields)
            known = known || field.name == member.key;
        if (!known)
            return Refusal { id,
                fmt::format("The command {} does not take the field \"{}\".", command->method, member.key) };
    }
    for (auto& field : command->fields) {
        auto* value = params->find(field.name);
        if (!value)
            return Refusal { id, fmt::format("The command {} needs the field \"{}\".", command->method, field.name) };
        if (!has_type(*value, field.type))
            return Refusal { id,
                fmt::format("The field \"{}\" of {} must be {}.", field.name, command->method, type_name(field.type)) };
    }
    return Decoded { *id, command, *params };
}

std::string failed_job_text(std::string_view failed_job, std::exception_ptr thrown)
{
    std::string what = "unknown error";
    try {
        std::rethrow_exception(thrown);
    } catch (const std::exception& error) {
        what = error.what();
    } catch (...) {
    }
    return fmt::format(fmt::runtime(failed_job), what);
}

std::string ok_reply(std::uint64_t id, const Value& result)
{
    auto reply = Value::object();
    reply.set("id", Value::from_u64(id));
    reply.set("ok", true);
    reply.set("result", result);
    return utils::json::to_pretty_string(reply);
}

std::string error_reply(std::optional<std::uint64_t> id, std::string_view error)
{
    auto reply = Value::object();
    reply.set("id", id ? Value::from_u64(*id) : Value());
    reply.set("ok", false);
    reply.set("error", std::string(error));
    return utils::json::to_pretty_string(reply);
}

namespace {

std::string reply_text(std::uint64_t id, const utils::Result<Value>& result)
{
    return result.is_error() ? error_reply(id, result.error().message()) : ok_reply(id, result.value());
}

} // namespace

void handle(WindowedApp& app, std::string_view view_uri, std::string_view request, libs::shell::Reply reply)
{
    auto decoded = decode(view_uri, request);
    if (auto* refusal = std::get_if<Refusal>(&decoded)) {
        utils::warn("❌ Bridge request refused: {}", refusal->error);
        reply(error_reply(refusal->id, refusal->error));
        return;
    }
    auto& call = std::get<Decoded>(decoded);
    if (!call.command->later) {
        reply(reply_text(call.id, call.command->body(app, call.params)));
        return;
    }
    auto answer = std::make_shared<libs::shell::Reply>(std::move(reply));
    call.command->later(app, call.params, [&app, id = call.id, answer](utils::Result<Value> result) {
        auto text = std::make_shared<std::string>(reply_text(id, result));
        app.post([answer, text] { (*answer)(std::move(*text)); });
    });
}

libs::shell::BridgeHandler make_handler(WindowedApp& app)
{
    return [&app](std::string_view view_uri, std::string json, libs::shell::Reply reply) {
        handle(app, view_uri, json, std::move(reply));
    };
}

} // namespace bridge
