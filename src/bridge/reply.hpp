// What a command answers: JSON text, raw bytes (get_capture only) or an error text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvelle {

struct Reply {
    enum class Kind { Json, Bytes, Error, NotHandled };

    Kind kind = Kind::NotHandled;
    std::string text;                // Json: the JSON text; Error: the error text
    std::vector<std::uint8_t> bytes;  // Bytes only

    static Reply json(std::string json_text) { return {Kind::Json, std::move(json_text), {}}; }
    static Reply raw(std::vector<std::uint8_t> data) { return {Kind::Bytes, {}, std::move(data)}; }
    static Reply error(std::string message) { return {Kind::Error, std::move(message), {}}; }
    static Reply not_handled() { return {}; }
};

}  // namespace quorvelle
