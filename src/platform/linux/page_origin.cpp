/*
 * Compares addresses and request headers with the pages' origin as exact text, case included.
 */
#include "platform/linux/page_origin.hpp"

#include <string>

namespace quorvelle::linux_host {

bool is_page_address(std::string_view uri) {
    const std::string prefix = std::string(kPageOrigin) + "/";
    return uri.substr(0, prefix.size()) == prefix;
}

bool is_request_from_pages(const char* origin, const char* referer) {
    // An Origin that is present decides alone; a good Referer cannot make up for a wrong one.
    if (origin != nullptr) return std::string_view(origin) == kPageOrigin;
    return referer != nullptr && is_page_address(referer);
}

}  // namespace quorvelle::linux_host
