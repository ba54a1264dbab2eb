/*
 * Decodes what follows the first comma, so "data:image/png;base64,QQ==" gives the single byte
 * 0x41.
 */
#include "bridge/data_url.hpp"

#include "bridge/base64.hpp"

namespace quorvelle {

Result<std::vector<std::uint8_t>> read_data_url(std::string_view data_url) {
    const std::size_t comma = data_url.find(',');
    if (comma == std::string_view::npos) return Failure{std::string(kInvalidDataUrl)};
    return decode_base64(data_url.substr(comma + 1));
}

}  // namespace quorvelle
