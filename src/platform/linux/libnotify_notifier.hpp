// Desktop notifications through libnotify (the freedesktop notification service).
#pragma once

#include "platform/services.hpp"

#include <string>

namespace quorvelle::linux_host {

class LibnotifyNotifier : public NotificationService {
public:
    // `icon`: an icon name or an image file's absolute path shown with every
    // notification; none when empty.
    explicit LibnotifyNotifier(std::string icon = {});

    // Any thread; shown from the main loop, which this waits for. A Failure when
    // the notification service cannot be reached or refuses it.
    Outcome notify(const std::string& title, const std::string& body) override;

private:
    std::string icon_;
};

}  // namespace quorvelle::linux_host
