#include "state/config_converter.h"

#include "state/path.h"
#include "state/soundpack_library/identifiers.h"
#include "state/soundpack_library/pack_files.h"
#include "utils/json/json.h"
#include "utils/log.h"
#include "utils/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <set>

namespace state {

namespace fs = std::filesystem;
using utils::json::Member;
using utils::json::Value;

namespace {

struct KeyCode {
    uint32_t code;
    const char* name;
};

constexpr KeyCode KEYBOARD_CODES[] = {
    { 1, "Escape" },
    { 2, "Digit1" },
    { 3, "Digit2" },
    { 4, "Digit3" },
    { 5, "Digit4" },
    { 6, "Digit5" },
    { 7, "Digit6" },
    { 8, "Digit7" },
    { 9, "Digit8" },
    { 10, "Digit9" },
    { 11, "Digit0" },
    { 12, "Minus" },
    { 13, "Equal" },
    { 14, "Backspace" },
    { 15, "Tab" },
    { 16, "KeyQ" },
    { 17, "KeyW" },
    { 18, "KeyE" },
    { 19, "KeyR" },
    { 20, "KeyT" },
    { 21, "KeyY" },
    { 22, "KeyU" },
    { 23, "KeyI" },
    { 24, "KeyO" },
    { 25, "KeyP" },
    { 26, "BracketLeft" },
    { 27, "BracketRight" },
    { 28, "Enter" },
    { 29, "ControlLeft" },
    { 30, "KeyA" },
    { 31, "KeyS" },
    { 32, "KeyD" },
    { 33, "KeyF" },
    { 34, "KeyG" },
    { 35, "KeyH" },
    { 36, "KeyJ" },
    { 37, "KeyK" },
    { 38, "KeyL" },
    { 39, "Semicolon" },
    { 40, "Quote" },
    { 41, "Backquote" },
    { 42, "ShiftLeft" },
    { 43, "Backslash" },
    { 44, "KeyZ" },
    { 45, "KeyX" },
    { 46, "KeyC" },
    { 47, "KeyV" },
    { 48, "KeyB" },
    { 49, "KeyN" },
    { 50, "KeyM" },
    { 51, "Comma" },
    { 52, "Period" },
    { 53, "Slash" },
    { 54, "ShiftRight" },
    { 55, "NumpadMultiply" },
    { 56, "AltLeft" },
    { 57, "Space" },
    { 58, "CapsLock" },
    { 59, "F1" },
    { 60, "F2" },
    { 61, "F3" },
    { 62, "F4" },
    { 63, "F5" },
    { 64, "F6" },
    { 65, "F7" },
    { 66, "F8" },
    { 67, "F9" },
    { 68, "F10" },
    { 69, "NumLock" },
    { 70, "ScrollLock" },
    { 71, "Numpad7" },
    { 72, "Numpad8" },
    { 73, "Numpad9" },
    { 74, "NumpadSubtract" },
    { 75, "Numpad4" },
    { 76, "Numpad5" },
    { 77, "Numpad6" },
    { 78, "NumpadAdd" },
    { 79, "Numpad1" },
    { 80, "Numpad2" },
    { 81, "Numpad3" },
    { 82, "Numpad0" },
    { 83, "NumpadDecimal" },
    { 87, "F11" },
    { 88, "F12" },
    { 91, "F13" },
    { 92, "F14" },
    { 93, "F15" },
    { 94, "IntlBackslash" },
    { 95, "Fn" },
    { 96, "Clear" },
    { 99, "F16" },
    { 100, "F17" },
    { 101, "F18" },
    { 102, "F19" },
    { 103, "F20" },
    { 104, "F21" },
    { 105, "F22" },
    { 106, "F23" },
    { 107, "F24" },
    { 112, "Convert" },
    { 115, "Lang1" },
    { 119, "Lang2" },
    { 121, "KanaMode" },
    { 123, "HiraganaKatakana" },
    { 125, "IntlYen" },
    { 126, "NumpadComma" },
    { 3597, "NumpadEqual" },
    { 3612, "NumpadEnter" },
    { 3613, "ControlRight" },
    { 3637, "NumpadDivide" },
    { 3639, "PrintScreen" },
    { 3640, "AltRight" },
    { 3653, "Pause" },
    { 3655, "Home" },
    { 3657, "PageUp" },
    { 3663, "End" },
    { 3665, "PageDown" },
    { 3666, "Insert" },
    { 3667, "Delete" },
    { 3675, "MetaLeft" },
    { 3676, "MetaRight" },
    { 3677, "ContextMenu" },
    { 57360, "MediaTrackPrevious" },
    { 57369, "MediaTrackNext" },
    { 57376, "AudioVolumeMute" },
    { 57377, "LaunchApp2" },
    { 57378, "MediaPlayPause" },
    { 57380, "MediaStop" },
    { 57390, "AudioVolumeDown" },
    { 57392, "AudioVolumeUp" },
    { 57394, "BrowserHome" },
    { 57399, "PrintScreen" },
    { 57400, "AltRight" },
    { 57404, "LaunchApp1" },
    { 57415, "Home" },
    { 57416, "ArrowUp" },
    { 57417, "PageUp" },
    { 57419, "ArrowLeft" },
    { 57421, "ArrowRight" },
    { 57423, "End" },
    { 57424, "ArrowDown" },
    { 57425, "PageDown" },
    { 57426, "Insert" },
    { 57427, "Delete" },
    { 57435, "MetaLeft" },
    { 57436, "MetaRight" },
    { 57437, "ContextMenu" },
    { 57438, "Power" },
    { 57439, "Sleep" },
    { 57443, "WakeUp" },
    { 57444, "LaunchApp3" },
    { 57445, "BrowserSearch" },
    { 57446, "BrowserFavorites" },
    { 57447, "BrowserRefresh" },
    { 57448, "BrowserStop" },
    { 57449, "BrowserForward" },
    { 57450, "BrowserBack" },
    { 57452, "LaunchMail" },
    { 57453, "MediaSelect" },
    { 58437, "Pause" },
    { 58444, "Clear" },
    { 58470, "IntlBackslash" },
    { 60999, "Home" },
    { 61000, "ArrowUp" },
    { 61001, "PageUp" },
    { 61003, "ArrowLeft" },
    { 61004, "Clear" },
    { 61005, "ArrowRight" },
    { 61007, "End" },
    { 61008, "ArrowDown" },
    { 61009, "PageDown" },
    { 61010, "Insert" },
    { 61011, "Delete" },
    { 65397, "Help" },
    { 65398, "Props" },
    { 65399, "Front" },
    { 65400, "Stop" },
    { 65401, "Again" },
    { 65402, "Undo" },
    { 65403, "Cut" },
    { 65404, "Copy" },
    { 65405, "Paste" },
    { 65406, "Find" },
};

const std::map<uint32_t, std::string>& mouse_codes()
{
    static const std::map<uint32_t, std::string> table { { 1, "MouseLeft" }, { 2, "MouseRight" },
        { 3, "MouseMiddle" } };
    return table;
}

// Keypad navigation codes with Num Lock off; they only fill names no other code gave.
bool is_alternate_numpad_code(uint32_t code)
{
    return code >= 60999 && code <= 61011 && code != 61002 && code != 61006;
}

// A decimal unsigned 32-bit number, "+" and leading zeros allowed.
std::optional<uint32_t> parse_code(std::string_view text)
{
    auto value = state::soundpack_library::parse_plus_decimal(text);
    if (!value || *value > UINT32_MAX)
        return std::nullopt;
    return uint32_t(*value);
}

std::string rfc3339_now()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm utc {};
    gmtime_r(&now.tv_sec, &utc);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &utc);
    std::string fraction;
    long nanos = now.tv_nsec;
    if (nanos != 0) {
        if (nanos % 1'000'000 == 0)
            fraction = fmt::format(".{:03}", nanos / 1'000'000);
        else if (nanos % 1'000 == 0)
            fraction = fmt::format(".{:06}", nanos / 1'000);
        else
            fraction = fmt::format(".{:09}", nanos);
    }
    return fmt::format("{}{}+00:00", date, fraction);
}

float number_or(const Value& value, float fallback)
{
    return value.is_number() ? float(value.as_double()) : fallback;
}

Value timing_pair(double start, double end)
{
    auto pair = Value::array();
    pair.push(Value::from_f64(start));
    pair.push(Value::from_f64(end));
    return pair;
}

Value definition_with(double start, double end)
{
    auto timing = Value::array();
    timing.push(timing_pair(start, end));
    auto definition = Value::object();
    definition.set("timing", std::move(timing));
    return definition;
}

// The first audio file in the folder's listing order, as listed.
std::optional<std::string> find_audio_file(const std::string& pack_dir)
{
    std::error_code error;
    fs::directory_iterator it(pack_dir, error);
    if (error)
        return std::nullopt;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            return std::nullopt;
        auto name = it->path().filename().string();
        if (!utils::is_valid_utf8(name))
            continue;
        auto lower = utils::to_lower(name);
        for (const char* extension : { ".ogg", ".mp3", ".wav", ".flac" })
            if (lower.ends_with(extension))
                return name;
    }
    return std::nullopt;
}

void log_enter_diagnostics(const std::string& name, const std::string& key, const std::string& file, double start,
    double duration, double end, const std::string& pack_dir)
{
    utils::info("🔍 [ENTER DEBUG] Key: {}", name);
    utils::info("🔍 [ENTER DEBUG] IOHook code: {}", key);
    utils::info("🔍 [ENTER DEBUG] Audio file: {}", file);
    utils::info("🔍 [ENTER DEBUG] Offset: {}ms", start);
    utils::info("🔍 [ENTER DEBUG] Duration: {}ms", duration);
    utils::info("🔍 [ENTER DEBUG] End time: {}ms", end);
    auto total = probe_audio_duration(fmt::format("{}/{}", pack_dir, JOINED_AUDIO_FILE));
    if (total.is_ok()) {
        utils::info("🔍 [ENTER DEBUG] Concatenated audio duration: {}ms", total.value());
        if (end > total.value())
            utils::info("❌ [ENTER DEBUG] ERROR: End time ({}) > Concat duration ({})", end, total.value());
    }
}

// Single form: codes cut start and duration out of the one audio file.
void convert_single_defines(const Value& defines, const std::map<uint32_t, std::string>& table, Value& definitions)
{
    struct Item {
        int group;
        const Member* member;
        std::optional<uint32_t> code;
    };
    std::vector<Item> items;
    for (const auto& member : defines.members()) {
        auto code = parse_code(member.key);
        int group = !code ? 0 : (is_alternate_numpad_code(*code) ? 2 : 1);
        items.push_back({ group, &member, code });
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.group != b.group)
            return a.group < b.group;
        return a.member->key < b.member->key;
    });
    for (const auto& item : items) {
        if (!item.code)
            continue;
        auto found = table.find(*item.code);
        if (found == table.end())
            continue;
        const auto& name = found->second;
        if (is_alternate_numpad_code(*item.code) && definitions.find(name))
            continue;
        const auto& value = item.member->value;
        if (!value.is_array()) {
            utils::info("   ⚠️ Key '{}' has invalid timing format", name);
            continue;
        }
        if (value.items().size() < 2)
            continue;
        float start = number_or(value.items()[0], 0.0f);
        float duration = number_or(value.items()[1], 100.0f);
        float end = start + duration;
        if (!std::isfinite(start) || !std::isfinite(end)) {
            // Not writable as a JSON number; the key is left out.
            utils::info("   ⚠️ Key '{}' has invalid timing format", name);
            continue;
        }
        if (auto* existing = definitions.find(name))
            *existing = definition_with(start, end);
        else
            definitions.set(name, definition_with(start, end));
        utils::info("   ✅ Key '{}' -> timing [{}, {}]", name, start, end);
    }
}

// Multi form: every code names its own file, now a segment of the joined one.
void convert_multi_defines(const Value& defines, const std::map<uint32_t, std::string>& table,
    const std::map<std::string, AudioPlacement>& placements, const std::string& pack_dir, Value& definitions)
{
    struct Item {
        bool zero_led;
        const Member* member;
        std::optional<uint32_t> code;
    };
    std::vector<Item> items;
    for (const auto& member : defines.members()) {
        auto code = parse_code(member.key);
        bool zero_led = code && member.key.size() >= 2 && member.key[0] == '0';
        items.push_back({ zero_led, &member, code });
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.zero_led != b.zero_led)
            return !a.zero_led;
        if (a.code.has_value() != b.code.has_value())
            return a.code.has_value();
        if (a.code && *a.code != *b.code)
            return *a.code < *b.code;
        return a.member->key < b.member->key;
    });
    for (const auto& item : items) {
        if (!item.code)
            continue;
        const auto& key = item.member->key;
        auto found = table.find(*item.code);
        if (found == table.end()) {
            utils::info("   ⚠️ No key mapping found for IOHook code: {}", key);
            continue;
        }
        const auto& name = found->second;
        if (is_alternate_numpad_code(*item.code) && definitions.find(name))
            continue;
        const auto& value = item.member->value;
        if (!value.is_string())
            continue;
        const auto& file = value.as_string();
        if (file.empty() || file == "null") {
            utils::info("   ⚠️ Key IOHook {} has empty/null audio file", key);
            continue;
        }
        auto placement = placements.find(file);
        if (placement == placements.end()) {
            utils::info("   ⚠️ No offset found for audio file: {}", file);
            continue;
        }
        double start = placement->second.offset_ms;
        double end = start + placement->second.duration_ms;
        if (name == "Enter")
            log_enter_diagnostics(name, key, file, start, placement->second.duration_ms, end, pack_dir);
        if (auto* existing = definitions.find(name)) {
            if (auto* timing = existing->find("timing"))
                timing->push(timing_pair(start, end));
        } else {
            definitions.set(name, definition_with(start, end));
        }
        utils::info("   ✅ Key '{}' -> {} [offset: {}ms, end: {}ms]", name, file, start, end);
    }
}

// The files a multi pack names, in code order, each once.
std::vector<std::string> collect_multi_files(const Value* defines)
{
    std::vector<std::string> files;
    if (!defines || !defines->is_object())
        return files;
    std::vector<const Member*> members;
    for (const auto& member : defines->members())
        members.push_back(&member);
    std::stable_sort(members.begin(), members.end(), [](const Member* a, const Member* b) {
        return parse_code(a->key).value_or(0) < parse_code(b->key).value_or(0);
    });
    std::set<std::string> seen;
    for (const auto* member : members) {
        if (!member->value.is_string())
            continue;
        const auto& file = member->value.as_string();
        if (file.empty() || file == "null" || !seen.insert(file).second)
            continue;
        files.push_back(file);
    }
    return files;
}

} // namespace

std::map<uint32_t, std::string> iohook_code_to_key_name()
{
    std::map<uint32_t, std::string> table;
    for (const auto& row : KEYBOARD_CODES)
        table.emplace(row.code, row.name);
    return table;
}

utils::Result<void> convert_v1_to_v2(const std::string& input, const std::string& output,
    const std::optional<std::string>& pack_dir_given, bool is_mouse_pack)
{
    std::string pack_dir;
    if (pack_dir_given) {
        pack_dir = *pack_dir_given;
    } else {
        auto parent = fs::path(input).parent_path();
        if (parent.empty() || !utils::is_valid_utf8(parent.string()))
            return utils::Error("Could not determine soundpack directory");
        pack_dir = parent.string();
    }
    auto text = read_text_file(input);
    if (text.is_error())
        return utils::Error(fmt::format("Failed to read V1 config: {}", text.error().message()));
    auto parsed = TRY(utils::json::parse(text.value()));
    // Keys given twice keep their last value, in byte order.
    auto v1 = parsed.is_object() ? parsed.canonical() : Value::object();

    auto out = Value::object();
    for (const char* key : { "id", "name", "description", "author", "version", "icon", "tags" })
        if (const auto* value = v1.find(key))
            out.set(key, *value);
    out.set("config_version", Value("2"));
    out.set("v1_conversion", Value::from_u64(CONVERTER_REVISION));
    out.set("created_at", Value(rfc3339_now()));
    out.set("definition_method", Value("single"));

    const auto* method = v1.find("key_define_type");
    bool multi = method && method->is_string() && method->as_string() == "multi";
    const auto* defines = v1.find("defines");

    std::string audio_file;
    std::map<std::string, AudioPlacement> placements;
    if (!multi) {
        const auto* sound = v1.find("sound");
        if (sound && sound->is_string()) {
            audio_file = sound->as_string();
            utils::info("🎵 Using main audio file from V1 single method: {}", audio_file);
        } else if (sound) {
            return utils::Error("Invalid sound field in V1 config");
        } else {
            auto found = find_audio_file(pack_dir);
            if (!found)
                return utils::Error("No audio file found for single method conversion");
            audio_file = *found;
            utils::info("🎵 Found audio file in directory: {}", audio_file);
        }
    } else {
        auto files = collect_multi_files(defines);
        utils::info("🔧 Found {} unique audio files in V1 multi method", files.size());
        utils::info("🎵 Creating concatenated audio file: {}", JOINED_AUDIO_FILE);
        auto joined = concatenate_audio_files(files, pack_dir, JOINED_AUDIO_FILE);
        if (joined.is_error()) {
            utils::info("❌ Failed to create concatenated audio file: {}", joined.error().message());
            return utils::Error(fmt::format("Audio concatenation failed: {}", joined.error().message()));
        }
        placements = joined.release_value();
        audio_file = JOINED_AUDIO_FILE;
    }
    out.set("audio_file", Value(audio_file));
    auto options = Value::object();
    options.set("random_pitch", Value(false));
    options.set("recommended_volume", Value::from_f64(1.0));
    out.set("options", std::move(options));

    auto definitions = Value::object();
    if (defines && defines->is_object()) {
        const auto& table = is_mouse_pack ? mouse_codes() : iohook_code_to_key_name();
        utils::info("🔧 Converting {} key definitions to new format (single method)", defines->members().size());
        if (!multi) {
            utils::info("🔧 Processing V1 single method defines");
            convert_single_defines(*defines, table, definitions);
        } else {
            utils::info("🔧 Processing V1 multi method defines");
            convert_multi_defines(*defines, table, placements, pack_dir, definitions);
        }
    }
    out.set("definitions", std::move(definitions));

    auto written = state::soundpack_library::write_file_atomic(output, utils::json::to_pretty_string(out.canonical()));
    if (written.is_error())
        return utils::Error(fmt::format("Failed to write file '{}': {}", output, written.error().message()));
    utils::info("✅ Successfully converted V1 to V2 config");
    utils::info("📁 Output written to: {}", output);
    return {};
}

utils::Result<bool> convert_pack_config_file(const std::string& config_path)
{
    std::string backup = config_path + ".v1.backup";
    std::error_code error;
    if (!fs::is_regular_file(backup, error))
        return false;
    auto current_text = TRY(read_text_file(config_path));
    auto current = TRY(utils::json::parse(current_text));
    const auto* config_version = current.is_object() ? current.find("config_version") : nullptr;
    if (!config_version || !config_version->is_string() || config_version->as_string() != "2")
        return false;
    if (const auto* revision = current.find("v1_conversion"); revision && revision->is_number()
        && revision->number_kind() == utils::json::NumberKind::Unsigned && revision->as_u64_bits() > 1)
        return false;
    auto v1_text = TRY(read_text_file(backup));
    auto v1_parsed = utils::json::parse(v1_text);
    if (v1_parsed.is_error())
        return utils::Error(fmt::format("{}: {}", backup, v1_parsed.error().message()));
    const auto& v1 = v1_parsed.value();
    auto same = [&](std::string_view key) {
        const auto* a = v1.is_object() ? v1.find(key) : nullptr;
        const auto* b = current.find(key);
        if (!a || !b)
            return !a && !b;
        return a->canonical() == b->canonical();
    };
    if (!same("id") || !same("name"))
        return false;
    auto pack_dir = fs::path(config_path).parent_path();
    if (pack_dir.empty())
        return utils::Error("a pack config has a folder");
    auto joined = pack_dir / JOINED_AUDIO_FILE;
    auto aside = pack_dir / fmt::format("{}.previous", JOINED_AUDIO_FILE);
    const auto* method = v1.is_object() ? v1.find("key_define_type") : nullptr;
    bool moved_aside = false;
    if (method && method->is_string() && method->as_string() == "multi" && fs::is_regular_file(joined, error))
        moved_aside = !::rename(joined.c_str(), aside.c_str());

    auto converted = convert_v1_to_v2(backup, config_path, pack_dir.string(), false);
    if (converted.is_ok()) {
        if (moved_aside)
            fs::remove(aside, error);
        return true;
    }
    (void)state::soundpack_library::write_file_atomic(config_path, current_text);
    if (moved_aside)
        ::rename(aside.c_str(), joined.c_str());
    return converted.release_error();
}

} // namespace state
