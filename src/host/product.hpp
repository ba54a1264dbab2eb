// The program's identity.
#pragma once

#include <string_view>

namespace quorvelle {

inline constexpr std::string_view kProductName = "Quorvelle Print";
inline constexpr std::string_view kMainWindowLabel = "main";

}  // namespace quorvelle
