/*
 * Builds the call as text: the event name is quoted and escaped as a JSON string, while the
 * payload goes in verbatim and must already be valid JSON.
 */
#include "pages/event_script.hpp"

#include <nlohmann/json.hpp>

namespace quorvelle {

std::string event_script(std::string_view event, std::string_view payload_json) {
    const std::string name = nlohmann::json(std::string(event)).dump();
    const std::string payload = payload_json.empty() ? "null" : std::string(payload_json);
    return "if (typeof window.__quorvelleEvent === 'function') window.__quorvelleEvent(" + name +
           ", " + payload + ");\nundefined";
}

}  // namespace quorvelle
