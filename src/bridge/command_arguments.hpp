// The arguments object of one command, and typed access to its keys. Keys a
// command does not look up are ignored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/services.hpp"

namespace quorvelle {

class CommandArguments {
public:
    // The request body: a JSON object, or empty text for none. Anything else fails.
    static Result<CommandArguments> parse(std::string_view command, std::string_view body);

    // Each fails when the key is missing or holds another JSON type.
    Result<bool> boolean(std::string_view key) const;
    // A view into these arguments: valid while they live.
    Result<std::string_view> text(std::string_view key) const;
    // A non-negative integer that fits in 64 bits.
    Result<std::uint64_t> index(std::string_view key) const;

private:
    CommandArguments(std::string_view command, nlohmann::json object)
        : command_(command), object_(std::move(object)) {}
    const nlohmann::json* find(std::string_view key) const;
    Failure missing(std::string_view key) const;
    Failure mistyped(std::string_view key, std::string_view expected) const;

    std::string command_;
    nlohmann::json object_;
};

}  // namespace quorvelle
