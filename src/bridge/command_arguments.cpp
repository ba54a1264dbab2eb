/*
 * Holds the parsed JSON object of one command and checks the type of a key when it is looked up.
 * Each getter goes through find() and fails with a text naming the command and the key, so callers
 * can pass it on as it is.
 */
#include "bridge/command_arguments.hpp"

namespace quorvelle {

using nlohmann::json;

Result<CommandArguments> CommandArguments::parse(std::string_view command,
                                                 std::string_view body) {
    if (body.empty()) return CommandArguments(command, json::object());
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // fails below like an array or a number would.
    json object = json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
    if (!object.is_object()) {
        return Failure{"comando " + std::string(command) +
                       ": os argumentos devem ser um objeto JSON"};
    }
    return CommandArguments(command, std::move(object));
}

// The pointer leads into object_. A key holding JSON null is found, so the getters report it as
// mistyped, not missing.
const json* CommandArguments::find(std::string_view key) const {
    const auto found = object_.find(key);
    return found == object_.end() ? nullptr : &*found;
}

Failure CommandArguments::missing(std::string_view key) const {
    return Failure{"comando " + command_ + ": falta o argumento \"" + std::string(key) + "\""};
}

Failure CommandArguments::mistyped(std::string_view key, std::string_view expected) const {
    return Failure{"comando " + command_ + ": o argumento \"" + std::string(key) + "\" deve ser " +
                   std::string(expected)};
}

Result<bool> CommandArguments::boolean(std::string_view key) const {
    const json* value = find(key);
    if (!value) return missing(key);
    if (!value->is_boolean()) return mistyped(key, "um booleano");
    return value->get<bool>();
}

Result<std::string_view> CommandArguments::text(std::string_view key) const {
    const json* value = find(key);
    if (!value) return missing(key);
    if (!value->is_string()) return mistyped(key, "um texto");
    // get_ref gives the stored string itself; a copy would die here and leave the view dangling.
    return std::string_view(value->get_ref<const std::string&>());
}

Result<std::uint64_t> CommandArguments::index(std::string_view key) const {
    const json* value = find(key);
    if (!value) return missing(key);
    // The parser keeps every non-negative integer up to 2^64 - 1 as unsigned;
    // larger ones and fractions become floating point, negative ones signed.
    if (value->is_number_unsigned()) return value->get<std::uint64_t>();
    // Takes non-negative values stored as signed. -1 fails here, and so does 1.0, which is
    // floating point despite its whole value.
    if (value->is_number_integer() && value->get<std::int64_t>() >= 0) {
        return static_cast<std::uint64_t>(value->get<std::int64_t>());
    }
    return mistyped(key, "um inteiro não negativo de 64 bits");
}

}  // namespace quorvelle
