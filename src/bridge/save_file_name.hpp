// The file name the save dialog suggests.
#pragma once

#include <chrono>
#include <string>

namespace quorvelle {

// "QuorvellePrint_" + whole seconds since 1970-01-01 00:00:00 UTC + ".png";
// a clock before 1970 gives the stamp "0".
std::string suggested_file_name(std::chrono::system_clock::time_point now);

}  // namespace quorvelle
