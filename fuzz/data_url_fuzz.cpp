// Data URLs as the overlay page sends them with copy_image and save_image:
// the part before the first "," is ignored and the rest is strict Base64.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bridge/base64.hpp"
#include "bridge/data_url.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view url(reinterpret_cast<const char*>(data), size);
    const auto bytes = quorvelle::read_data_url(url);
    const std::size_t comma = url.find(',');
    if (comma == std::string_view::npos) {
        if (bytes.ok()) std::abort();
        return 0;
    }
    const auto payload = quorvelle::decode_base64(url.substr(comma + 1));
    if (bytes.ok() != payload.ok()) std::abort();
    if (bytes.ok() && bytes.value() != payload.value()) std::abort();
    return 0;
}
