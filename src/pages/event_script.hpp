// How a host event reaches a page: a script calling window.__quorvelleEvent.
#pragma once

#include <string>
#include <string_view>

namespace quorvelle {

// The script delivering the named event with its JSON payload ("" means null).
// Harmless while the page has not defined its receiver yet.
std::string event_script(std::string_view event, std::string_view payload_json);

}  // namespace quorvelle
