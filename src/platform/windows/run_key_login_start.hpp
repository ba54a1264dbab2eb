// Start at login through the per-user Run key: the value "Quorvelle Print" under
// HKCU\Software\Microsoft\Windows\CurrentVersion\Run holds the quoted program
// path and the arguments.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/services.hpp"

namespace quorvelle::windows_host {

// The Run value's command line: the quoted path, then each argument after a space.
std::wstring run_command_line(const std::filesystem::path& program, const std::vector<std::string>& arguments);

class RunKeyLoginStart : public LoginStartService {
public:
    RunKeyLoginStart(std::filesystem::path program, std::vector<std::string> arguments);
    // Writes the value (replacing an older one) and drops a "disabled" mark the
    // Task Manager may have left for it, so the entry runs.
    Outcome enable() override;
    Outcome disable() override;

private:
    std::filesystem::path program_;
    std::vector<std::string> arguments_;
};

}  // namespace quorvelle::windows_host
