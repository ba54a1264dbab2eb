// The save-file dialog on GTK.
#pragma once

#include "platform/services.hpp"

namespace quorvelle::linux_host {

// A stand-alone native save dialog (GtkFileChooserNative: the desktop portal's
// dialog where there is one, GTK's own otherwise) that asks before replacing a
// file. Several may be open at once, each answering its own caller.
class GtkSaveDialogService : public SaveDialogService {
public:
    // Blocks the calling worker thread until the user answers or stop is
    // requested (then the dialog is closed unanswered); the dialog itself lives
    // on the main loop. Never call it on the main loop.
    std::optional<std::filesystem::path> ask(const SaveDialogRequest& request,
                                             std::stop_token stop) override;
};

}  // namespace quorvelle::linux_host
