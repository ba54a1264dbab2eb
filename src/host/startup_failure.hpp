// How a start-up that cannot go on ends the process.
#pragma once

#include <string_view>

namespace quorvelle {

// Writes "erro ao iniciar o Quorvelle Print: " and the reason to the standard
// error stream and aborts.
[[noreturn]] void fail_startup(std::string_view reason);

}  // namespace quorvelle
