/*
 * Turns a numeric system code into readable text and wraps it as a Failure. A code without a
 * system message still yields its number, so the text is never empty.
 */
#include "platform/windows/system_error.hpp"

#include <windows.h>

#include <cstdio>

#include "platform/windows/wide_text.hpp"

namespace quorvelle::windows_host {

std::string system_error_text(std::uint32_t code) {
    wchar_t* message = nullptr;
    // The system allocates the buffer and stores its address in message, hence the cast and the
    // LocalFree below.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::wstring text = length ? std::wstring(message, length) : std::wstring();
    if (message) LocalFree(message);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    // HRESULTs read best in hexadecimal, Win32 error codes in decimal.
    char number[16];
    // Code 5 prints as 5, while 0x80070005 exceeds 0xffff and prints in hexadecimal. The longest
    // form, ten characters and a null, fits in the buffer.
    std::snprintf(number, sizeof(number), code > 0xffff ? "0x%08X" : "%u", static_cast<unsigned>(code));
    const std::string code_text = std::string("(código ") + number + ")";
    return text.empty() ? code_text : narrow(text) + " " + code_text;
}

Failure system_failure(const std::string& what, std::uint32_t code) {
    return Failure{what + ": " + system_error_text(code)};
}

}  // namespace quorvelle::windows_host
