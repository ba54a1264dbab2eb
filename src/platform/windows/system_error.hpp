// Win32 error codes as the program's failures.
#pragma once

#include <cstdint>
#include <string>

#include "platform/services.hpp"

namespace quorvelle::windows_host {

// The system's own text for an error code (GetLastError, HRESULT), followed by
// the code itself, e.g. "Acesso negado. (código 5)".
std::string system_error_text(std::uint32_t code);

// A Failure naming what was attempted: "<what>: <system text>".
Failure system_failure(const std::string& what, std::uint32_t code);

}  // namespace quorvelle::windows_host
