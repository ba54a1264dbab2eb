/*
 * Registers the program in the per-user start-up list by building one command line and storing it
 * as a registry value. Both operations use the product name as the value name under two keys, the
 * Run entry itself and Explorer's mark for it, so they must agree on that name. Writes to the
 * current user's hive need no elevation.
 */
#include "platform/windows/run_key_login_start.hpp"

#include <windows.h>

#include "host/product.hpp"
#include "platform/windows/system_error.hpp"
#include "platform/windows/wide_text.hpp"

namespace quorvelle::windows_host {
namespace {

constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Where Explorer's start-up list keeps its enabled/disabled marks.
constexpr const wchar_t* kApprovedKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

}  // namespace

std::wstring run_command_line(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    // The quotes keep a path containing spaces together as one program name: C:\My Apps\p.exe with
    // --tray gives "C:\My Apps\p.exe" --tray.
    std::wstring line = L"\"" + program.wstring() + L"\"";
    for (const auto& argument : arguments) line += L" " + widen(argument);
    return line;
}

RunKeyLoginStart::RunKeyLoginStart(std::filesystem::path program, std::vector<std::string> arguments)
    : program_(std::move(program)), arguments_(std::move(arguments)) {}

Outcome RunKeyLoginStart::enable() {
    const std::wstring name = widen(kProductName);
    const std::wstring line = run_command_line(program_, arguments_);
    // The size is in bytes and includes the terminating null: a 30-character line is stored as (30
    // + 1) * 2 = 62 bytes.
    const LSTATUS status =
        RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, name.c_str(), REG_SZ, line.c_str(),
                        static_cast<DWORD>((line.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS) return system_failure("Run", static_cast<std::uint32_t>(status));
    // The result is ignored because the mark is often absent, and deleting a missing value is
    // reported as an error.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kApprovedKey, name.c_str());
    return Outcome::success();
}

Outcome RunKeyLoginStart::disable() {
    const std::wstring name = widen(kProductName);
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kApprovedKey, name.c_str());
    const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, name.c_str());
    if (status != ERROR_SUCCESS) return system_failure("Run", static_cast<std::uint32_t>(status));
    return Outcome::success();
}

}  // namespace quorvelle::windows_host
