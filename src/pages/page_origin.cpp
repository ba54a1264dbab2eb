/*
 * Compares addresses and request headers with the pages' origin as plain, case-sensitive text.
 */
#include "pages/page_origin.hpp"

namespace quorvelle {

bool is_page_address(std::string_view uri, std::string_view page_origin) {
    return uri.size() > page_origin.size() && uri.substr(0, page_origin.size()) == page_origin &&
           uri[page_origin.size()] == '/';
}

bool is_request_from_pages(const char* origin, const char* referer, std::string_view page_origin) {
    if (origin != nullptr) return std::string_view(origin) == page_origin;
    return referer != nullptr && is_page_address(referer, page_origin);
}

}  // namespace quorvelle
