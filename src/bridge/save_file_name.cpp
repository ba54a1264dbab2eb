/*
 * Builds the name from whole seconds, so 1.9 seconds after the epoch gives "QuorvellePrint_1.png"
 * and requests within one second share a name.
 */
#include "bridge/save_file_name.hpp"

#include <algorithm>

namespace quorvelle {

std::string suggested_file_name(std::chrono::system_clock::time_point now) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    return "QuorvellePrint_" + std::to_string(std::max<decltype(seconds)>(seconds, 0)) + ".png";
}

}  // namespace quorvelle
