/*
 * Passes the setting on to the login-start service as one enable or disable call.
 */
#include "host/launch_at_login.hpp"

namespace quorvelle {

void apply_launch_at_login(LoginStartService& login_start, bool launch_at_login) {
    if (launch_at_login) {
        login_start.enable();
    } else {
        login_start.disable();
    }
}

}  // namespace quorvelle
