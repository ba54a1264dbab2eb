// UTF-8 (the program's text) to and from UTF-16 (the Win32 "W" calls' text).
#pragma once

#include <string>
#include <string_view>

namespace quorvelle::windows_host {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace quorvelle::windows_host
