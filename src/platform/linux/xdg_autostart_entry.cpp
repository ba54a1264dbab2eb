#include "platform/linux/xdg_autostart_entry.hpp"

#include "host/product.hpp"

namespace quorvelle::linux_host {
namespace {

// Characters that make an Exec argument need double quotes.
constexpr std::string_view kReservedInExec = " \t\n\"'\\><~|&;$*?#()`";
// Characters escaped with a backslash inside a quoted Exec argument.
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

// A desktop entry string value: backslash and control characters escaped, so
// that the quoting backslashes survive the key file's own unescaping.
std::string escape_string_value(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '\\': escaped += "\\\\"; break;
            case '\n': escaped += "\\n"; break;
            case '\t': escaped += "\\t"; break;
            case '\r': escaped += "\\r"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

}  // namespace

std::string quote_exec_argument(std::string_view argument) {
    const bool quoted = argument.empty() || argument.find_first_of(kReservedInExec) != std::string_view::npos;
    std::string text;
    if (quoted) text += '"';
    for (char c : argument) {
        if (quoted && kEscapedInQuotes.find(c) != std::string_view::npos) text += '\\';
        if (c == '%') text += '%';
        text += c;
    }
    if (quoted) text += '"';
    return text;
}

std::string autostart_entry_text(const std::filesystem::path& executable,
                                 const std::vector<std::string>& arguments) {
    std::string command = quote_exec_argument(executable.string());
    for (const std::string& argument : arguments) command += ' ' + quote_exec_argument(argument);
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" + std::string(kProductName) + "\n"
           "Exec=" + escape_string_value(command) + "\n"
           "X-GNOME-Autostart-enabled=true\n"
           "Hidden=false\n"
           "NoDisplay=false\n";
}

}  // namespace quorvelle::linux_host
