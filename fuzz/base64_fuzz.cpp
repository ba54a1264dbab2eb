// The strict Base64 decoder. Two properties besides not crashing: text it
// accepts is exactly the canonical encoding of what it decodes to, and the
// canonical encoding of any bytes decodes back to them.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/base64.hpp"

namespace {

std::string encode(const std::uint8_t* data, std::size_t size) {
    static constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < size; i += 3) {
        const std::size_t count = std::min<std::size_t>(3, size - i);
        std::uint32_t group = std::uint32_t{data[i]} << 16;
        if (count > 1) group |= std::uint32_t{data[i + 1]} << 8;
        if (count > 2) group |= data[i + 2];
        for (std::size_t c = 0; c < 4; ++c) {
            text += c <= count ? kAlphabet[(group >> (18 - 6 * c)) & 63] : '=';
        }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto decoded = quorvelle::decode_base64(text); decoded.ok()) {
        if (encode(decoded.value().data(), decoded.value().size()) != text) std::abort();
    }
    auto round_trip = quorvelle::decode_base64(encode(data, size));
    if (!round_trip.ok() || round_trip.value() != std::vector<std::uint8_t>(data, data + size)) {
        std::abort();
    }
    return 0;
}
