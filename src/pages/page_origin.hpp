// The pages' own origin and the rules that keep everything else out. Every host
// serves the same files from the program under one of these origins.
#pragma once

#include <string_view>

namespace quorvelle {

// A web view that registers schemes of its own (WebKitGTK) serves the pages
// from quorvelle://app.
inline constexpr std::string_view kPageScheme = "quorvelle";
inline constexpr std::string_view kPageOrigin = "quorvelle://app";
// A web view that intercepts requests instead (WebView2) serves them from this
// https origin; ".example" is reserved, so it can never be a real site.
inline constexpr std::string_view kInterceptedPageOrigin = "https://quorvelle.example";

// Sent with every page and file: scripts only from the pages themselves, inline
// styles allowed, images also from data: and blob:, fonts also from data:,
// connections only back to the own origin (which carries the commands).
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self'";

// True for an address on the pages' origin (<origin>/...).
bool is_page_address(std::string_view uri, std::string_view page_origin = kPageOrigin);

// Whether a command request comes from one of the pages: its Origin header must be
// exactly the pages' origin; without an Origin header, its Referer must be an
// address on that origin. Either may be null (header absent).
bool is_request_from_pages(const char* origin, const char* referer,
                           std::string_view page_origin = kPageOrigin);

}  // namespace quorvelle
