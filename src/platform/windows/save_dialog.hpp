// The shell's save dialog (IFileSaveDialog), stand-alone, on the worker thread
// that asks.
#pragma once

#include "platform/services.hpp"

namespace quorvelle::windows_host {

class ShellSaveDialog : public SaveDialogService {
public:
    std::optional<std::filesystem::path> ask(const SaveDialogRequest& request) override;
};

}  // namespace quorvelle::windows_host
