// The shell's save dialog (IFileSaveDialog), stand-alone, on the worker thread
// that asks. Its modal loop runs on that thread and cannot be ended from
// another, so a stop request is not seen while it is open.
#pragma once

#include "platform/services.hpp"

namespace quorvelle::windows_host {

class ShellSaveDialog : public SaveDialogService {
public:
    std::optional<std::filesystem::path> ask(const SaveDialogRequest& request, std::stop_token stop) override;
};

}  // namespace quorvelle::windows_host
