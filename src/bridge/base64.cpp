/*
 * Decodes Base64 in one pass over the text. Length and fill are settled first, so the loop expects
 * data characters only and treats an "=" it meets as an error. A table built at compile time gives
 * each character six bits, which gather in an accumulator until there are eight for a byte.
 */
#include "bridge/base64.hpp"

#include <array>
#include <string>

namespace quorvelle {
namespace {

// Six-bit values end at 63, so this mark cannot be mistaken for one.
constexpr std::uint8_t kNotInAlphabet = 0xFF;

constexpr std::array<std::uint8_t, 256> make_values() {
    std::array<std::uint8_t, 256> values{};
    values.fill(kNotInAlphabet);
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        values[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    }
    return values;
}

constexpr std::array<std::uint8_t, 256> kValues = make_values();

Failure invalid(const std::string& why) { return Failure{"Base64 inválido: " + why}; }

}  // namespace

Result<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
    if (text.size() % 4 != 0) {
        return invalid("o comprimento " + std::to_string(text.size()) +
                       " não é múltiplo de 4");
    }
    // At most two "=" count as fill: "A===" has a data length of 2 and fails in the loop at
    // position 1.
    std::size_t fill = 0;
    if (text.ends_with("==")) {
        fill = 2;
    } else if (text.ends_with("=")) {
        fill = 1;
    }
    const std::size_t data_length = text.size() - fill;

    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int bit_count = 0;
    for (std::size_t i = 0; i < data_length; ++i) {
        const std::uint8_t value = kValues[static_cast<unsigned char>(text[i])];
        if (value == kNotInAlphabet) {
            return invalid(text[i] == '='
                               ? "\"=\" fora do fim, na posição " + std::to_string(i)
                               : "caractere fora do alfabeto na posição " + std::to_string(i));
        }
        // For "TWE=" the values are 19, 22 and 4: the second character brings 12 bits, giving byte
        // 0x4D and leaving 4; the third makes 10, giving 0x61 and leaving two zero bits.
        bits = (bits << 6) | value;
        bit_count += 6;
        if (bit_count >= 8) {
            bit_count -= 8;
            bytes.push_back(static_cast<std::uint8_t>(bits >> bit_count));
            bits &= (1u << bit_count) - 1;
        }
    }
    // What is left are the low bits of the last character that carry no data.
    if (bits != 0) return invalid("bits não usados diferentes de zero no último caractere");
    return bytes;
}

}  // namespace quorvelle
