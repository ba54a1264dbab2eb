// The screen service on X11: lists the monitors through RandR and freezes each
// one's pixels through MIT-SHM (plain XGetImage where that is missing).
#pragma once

#include <memory>
#include <mutex>

#include "platform/services.hpp"

namespace quorvelle::linux_host {

class X11ScreenConnection;

// Uses an X connection of its own (not GDK's), opened on first use from $DISPLAY
// and kept, with its shared-memory segment, for the next captures. Safe to call
// from any thread; calls run one at a time.
class X11ScreenService : public ScreenService {
public:
    X11ScreenService();
    ~X11ScreenService() override;

    Result<ScreenCapture> capture_monitors() override;
    Result<std::size_t> count_monitors() override;

private:
    // The connection, opened on first use; a Failure when it cannot be.
    Result<X11ScreenConnection*> connection();

    std::mutex mutex_;
    std::unique_ptr<X11ScreenConnection> connection_;
};

}  // namespace quorvelle::linux_host
