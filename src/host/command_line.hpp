// The program's command line. A launch goes on with any of "--autostart" (a
// start by the login entry) and "--capture" (a capture in the running
// instance, which this launch starts first when none runs); it ends at once,
// without reaching the running instance, for "--help", "--version" or anything
// else. The running instance reads the two markers from the arguments itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvelle {

inline constexpr std::string_view kAutostartArgument = "--autostart";
inline constexpr std::string_view kCaptureArgument = "--capture";

// A launch that ends before it starts anything.
struct CommandLineExit {
    // 0 for "--help" and "--version", whose text goes to standard output; 2 for
    // an argument the program does not know, whose message goes to standard error.
    int status;
    std::string text;
};

// arguments: the whole command line, program path first (not looked at).
// Nothing when the launch goes on.
std::optional<CommandLineExit> command_line_exit(const std::vector<std::string>& arguments);

// Whether any argument, the program path included, is exactly `marker`.
bool has_argument(const std::vector<std::string>& arguments, std::string_view marker);

}  // namespace quorvelle
