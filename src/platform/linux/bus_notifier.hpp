// Desktop notifications through the freedesktop notification service on the
// session bus (org.freedesktop.Notifications).
#pragma once

#include "platform/services.hpp"

#include <string>

namespace quorvelle::linux_host {

class BusNotifier : public NotificationService {
public:
    // `icon`: an icon name or an image file's absolute path shown with every
    // notification; none when empty.
    explicit BusNotifier(std::string icon = {});

    // Any thread. Sends the Notify call and returns without waiting for the
    // answer: a notification daemon that is slow or hung must never hold up a
    // copy, a save or the main loop. The answer, an error included, is dropped
    // when it comes. A Failure only when the session bus cannot be reached.
    Outcome notify(const std::string& title, const std::string& body) override;

private:
    std::string icon_;
};

}  // namespace quorvelle::linux_host
