// The command table: the commands the pages may send, by exact name. Sixteen
// take JSON arguments; "copy_pixels" takes the finished image as bytes.
#pragma once

#include <string_view>

#include "bridge/reply.hpp"
#include "host/application.hpp"

namespace quorvelle {

// Runs the named command with the request body on behalf of the calling window.
// Not handled for a name outside the table; an error reply for arguments that
// are missing or of the wrong type, before the command runs.
Reply dispatch_command(Application& app, std::string_view name, std::string_view body,
                       std::string_view calling_window);

}  // namespace quorvelle
