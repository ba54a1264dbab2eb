// The command table: the sixteen commands the pages may send, by exact name.
#pragma once

#include <string_view>

#include "bridge/reply.hpp"
#include "host/application.hpp"

namespace quorvelle {

// Runs the named command with the request body's arguments on behalf of the
// calling window. Not handled for a name outside the table; an error reply for
// arguments that are missing or of the wrong type, before the command runs.
Reply dispatch_command(Application& app, std::string_view name, std::string_view arguments_json,
                       std::string_view calling_window);

}  // namespace quorvelle
