/*
 * Decides from the argument list whether a launch ends at once. One pass over the arguments either
 * returns the help text immediately or remembers what it saw, and the ending is picked after the
 * loop. An empty result lets the launch go on, and has_argument can then look for a marker in the
 * same list.
 */
#include "host/command_line.hpp"

#include <algorithm>

#include "host/product.hpp"

namespace quorvelle {
namespace {

// The command name typed in a shell, used in the usage line and in front of error messages; the
// product name is kept for prose and the version line.
constexpr std::string_view kProgram = "quorvelle-print";

std::string help_text() {
    return "Uso: " + std::string(kProgram) + " [OPÇÃO...]\n" + std::string(kProductName) +
           ": captura de tela com anotações. Fica na bandeja e espera o\n"
           "atalho de captura; uma nova execução enquanto ele roda passa o pedido a ele.\n"
           "\n"
           "  --capture    inicia uma captura (e antes o programa, se ele não estiver rodando)\n"
           "  --autostart  início pelo login: a janela fica na bandeja se assim configurado\n"
           "  --help       mostra esta ajuda e sai\n"
           "  --version    mostra a versão e sai\n";
}

}  // namespace

std::optional<CommandLineExit> command_line_exit(const std::vector<std::string>& arguments) {
    // "--help" anywhere wins; otherwise the first unknown argument; then "--version".
    bool version = false;
    // Points into the caller's vector, so nothing is copied until a message is built. It is set
    // once, which makes the message name the first unknown argument.
    const std::string* unknown = nullptr;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Returning from inside the loop lets help win over an unknown argument seen earlier: "foo
        // --help" gives status 0, not 2.
        if (argument == "--help" || argument == "-h") return CommandLineExit{0, help_text()};
        if (argument == "--version") {
            // Only noted here, because a later argument may still be unknown: "--version --foo"
            // ends with status 2.
            version = true;
        } else if (argument != kAutostartArgument && argument != kCaptureArgument && unknown == nullptr) {
            unknown = &argument;
        }
    }
    if (unknown != nullptr) {
        // A lone "-" is reported as an unexpected argument, while "-x" and "--foo" are reported as
        // unknown options.
        const bool option = unknown->starts_with('-') && *unknown != "-";
        return CommandLineExit{2, std::string(kProgram) + ": " +
                                      (option ? "opção desconhecida: " : "argumento inesperado: ") + *unknown +
                                      "\nUse \"" + std::string(kProgram) + " --help\" para ver as opções.\n"};
    }
    if (version) return CommandLineExit{0, std::string(kProductName) + " " + std::string(kVersion) + "\n"};
    return std::nullopt;
}

bool has_argument(const std::vector<std::string>& arguments, std::string_view marker) {
    return std::find(arguments.begin(), arguments.end(), marker) != arguments.end();
}

}  // namespace quorvelle
