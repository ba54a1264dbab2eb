// The command line: which launches go on, and what "--help", "--version" and
// unknown arguments print with which status.
#include "host/command_line.hpp"

#include <gtest/gtest.h>

#include "host/product.hpp"

namespace quorvelle {
namespace {

TEST(CommandLine, DecidesWhetherTheLaunchGoesOnAndWithWhatStatusItEnds) {
    struct Case {
        std::vector<std::string> arguments;  // after the program path
        std::optional<int> status;           // nothing: the launch goes on
        std::string text_starts;             // for an ending launch
    };
    const std::string version_line = std::string(kProductName) + " " + std::string(kVersion) + "\n";
    const std::vector<Case> cases = {
        {{}, std::nullopt, ""},
        {{"--autostart"}, std::nullopt, ""},
        {{"--capture"}, std::nullopt, ""},
        {{"--capture", "--autostart", "--capture"}, std::nullopt, ""},
        {{"--help"}, 0, "Uso: quorvelle-print"},
        {{"-h"}, 0, "Uso: quorvelle-print"},
        {{"--capture", "--bogus", "--help"}, 0, "Uso: quorvelle-print"},  // help wins wherever it stands
        {{"--version"}, 0, version_line},
        {{"--version", "--capture"}, 0, version_line},
        // GApplication's own options must never reach it: a service instance
        // without tray or shortcut would swallow every later launch.
        {{"--gapplication-service"}, 2, "quorvelle-print: opção desconhecida: --gapplication-service\n"},
        {{"--capture=1"}, 2, "quorvelle-print: opção desconhecida: --capture=1\n"},
        {{"--AUTOSTART"}, 2, "quorvelle-print: opção desconhecida: --AUTOSTART\n"},
        {{"--version", "-x", "--y"}, 2, "quorvelle-print: opção desconhecida: -x\n"},  // the first one named
        {{"--"}, 2, "quorvelle-print: opção desconhecida: --\n"},
        {{"foto.png"}, 2, "quorvelle-print: argumento inesperado: foto.png\n"},
        {{"-"}, 2, "quorvelle-print: argumento inesperado: -\n"},
        {{""}, 2, "quorvelle-print: argumento inesperado: \n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"/usr/bin/quorvelle-print"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto exit = command_line_exit(arguments);
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        ASSERT_EQ(exit.has_value(), c.status.has_value());
        if (!exit) continue;
        EXPECT_EQ(exit->status, *c.status);
        EXPECT_TRUE(exit->text.starts_with(c.text_starts)) << exit->text;
        if (exit->status == 2) {
            EXPECT_TRUE(exit->text.ends_with("Use \"quorvelle-print --help\" para ver as opções.\n"));
        }
    }
}

TEST(CommandLine, HelpNamesEveryOption) {
    const std::string help = command_line_exit({"quorvelle-print", "--help"})->text;
    for (const char* option : {"--capture", "--autostart", "--help", "--version"}) {
        EXPECT_NE(help.find(std::string("\n  ") + option + " "), std::string::npos) << option;
    }
}

TEST(CommandLine, TheProgramPathIsNeverTakenForAnArgument) {
    EXPECT_FALSE(command_line_exit({"--version"}).has_value());
    EXPECT_FALSE(command_line_exit({}).has_value());
}

}  // namespace
}  // namespace quorvelle
