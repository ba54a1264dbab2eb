#include "host/settings_json.hpp"

#include <array>

#include <nlohmann/json.hpp>

namespace quorvelle {
namespace {

using nlohmann::json;

constexpr std::string_view kHotkey = "hotkey";
constexpr std::string_view kLaunchAtLogin = "launchAtLogin";
constexpr std::string_view kStartHidden = "startHidden";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Parses one JSON value, with nothing but white space around it, and reports
// whether one of the three settings keys occurs twice in the outermost object.
// (The JSON library keeps the last of duplicated keys, so this is noticed while
// parsing.)
std::optional<json> parse_document(std::string_view text, bool& duplicated_setting) {
    std::array<int, 3> seen{};
    duplicated_setting = false;
    const json::parser_callback_t note_keys = [&](int depth, json::parse_event_t event,
                                                  json& parsed) {
        if (event == json::parse_event_t::key && depth == 1) {
            const auto& key = parsed.get_ref<const std::string&>();
            const std::array<std::string_view, 3> names{kHotkey, kLaunchAtLogin, kStartHidden};
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (key == names[i] && ++seen[i] > 1) duplicated_setting = true;
            }
        }
        return true;
    };
    json document = json::parse(text.begin(), text.end(), note_keys, /*allow_exceptions=*/false);
    if (document.is_discarded()) return std::nullopt;
    return document;
}

std::optional<Settings> settings_from_object(const json& object) {
    const auto launch = object.find(kLaunchAtLogin);
    const auto hidden = object.find(kStartHidden);
    if (launch == object.end() || !launch->is_boolean()) return std::nullopt;
    if (hidden == object.end() || !hidden->is_boolean()) return std::nullopt;
    Settings settings;
    settings.launch_at_login = launch->get<bool>();
    settings.start_hidden = hidden->get<bool>();
    if (const auto hotkey = object.find(kHotkey); hotkey != object.end()) {
        if (hotkey->is_string()) {
            settings.hotkey = hotkey->get<std::string>();
        } else if (!hotkey->is_null()) {
            return std::nullopt;
        }
    }
    return settings;
}

std::optional<Settings> settings_from_array(const json& array) {
    if (array.size() != 3) return std::nullopt;
    const json& hotkey = array[0];
    if (!(hotkey.is_string() || hotkey.is_null()) || !array[1].is_boolean() ||
        !array[2].is_boolean()) {
        return std::nullopt;
    }
    Settings settings;
    if (hotkey.is_string()) settings.hotkey = hotkey.get<std::string>();
    settings.launch_at_login = array[1].get<bool>();
    settings.start_hidden = array[2].get<bool>();
    return settings;
}

}  // namespace

std::optional<Settings> parse_settings(std::string_view text) {
    // The JSON library would silently skip a byte-order mark, and it takes a NUL
    // byte for the end of the text; neither may be in the file.
    if (text.starts_with(kByteOrderMark)) return std::nullopt;
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    bool duplicated_setting = false;
    const auto document = parse_document(text, duplicated_setting);
    if (!document || duplicated_setting) return std::nullopt;
    if (document->is_object()) return settings_from_object(*document);
    if (document->is_array()) return settings_from_array(*document);
    return std::nullopt;
}

std::string format_settings(const Settings& settings) {
    nlohmann::ordered_json document;
    document["hotkey"] = settings.hotkey ? json(*settings.hotkey) : json(nullptr);
    document["launchAtLogin"] = settings.launch_at_login;
    document["startHidden"] = settings.start_hidden;
    return document.dump(2, ' ', false, json::error_handler_t::replace);
}

}  // namespace quorvelle
