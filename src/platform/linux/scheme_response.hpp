// Answers a quorvelle:// request with a status, a Content-Type and a body.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvelle::linux_host {

// Finishes the request with the body, taking over the caller's reference to it.
// The Content-Type travels as an explicit header (fetch does not see the
// response's content-type property alone) next to the pages' security policy.
void finish_request(WebKitURISchemeRequest* request, unsigned status,
                    std::string_view content_type, GBytes* body);

void finish_with_text(WebKitURISchemeRequest* request, unsigned status, std::string_view text);
void finish_with_json(WebKitURISchemeRequest* request, std::string json);
void finish_with_bytes(WebKitURISchemeRequest* request, std::vector<std::uint8_t> bytes);

}  // namespace quorvelle::linux_host
