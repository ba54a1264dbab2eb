// The pages' own origin, quorvelle://app, and the rules that keep everything else out.
#pragma once

#include <string_view>

namespace quorvelle::linux_host {

inline constexpr std::string_view kPageScheme = "quorvelle";
inline constexpr std::string_view kPageOrigin = "quorvelle://app";

// Sent with every page and file: scripts only from the pages themselves, inline
// styles allowed, images also from data: and blob:, fonts also from data:,
// connections only back to the own origin (which carries the commands).
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self'";

// True for an address on the pages' origin (quorvelle://app/...).
bool is_page_address(std::string_view uri);

// Whether a command request comes from one of the pages: its Origin header must be
// exactly the pages' origin; without an Origin header, its Referer must be an
// address on that origin. Either may be null (header absent).
bool is_request_from_pages(const char* origin, const char* referer);

}  // namespace quorvelle::linux_host
