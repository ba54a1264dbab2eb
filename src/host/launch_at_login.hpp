// Keeps the login-start registration in line with the launchAtLogin setting.
#pragma once

#include "platform/services.hpp"

namespace quorvelle {

// Enables the registration when launch_at_login is true, removes it otherwise;
// the outcome is ignored (the next start tries again).
void apply_launch_at_login(LoginStartService& login_start, bool launch_at_login);

}  // namespace quorvelle
