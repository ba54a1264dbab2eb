// Which requests count as the pages' own, for both origins the hosts serve from.
#include <gtest/gtest.h>

#include "pages/page_origin.hpp"

namespace quorvelle {
namespace {

// A given origin decides alone: "null" is refused even beside a good referer. Without one, the
// referer must continue the page origin with a slash, so the bare origin and a longer host name
// both fail. With neither, the request is refused, and an address on one page origin does not
// count for the other.
TEST(PageOrigin, OnlyTheExactOriginOrAnAddressOnItIsThePages) {
    const struct {
        std::string_view page_origin;
        const char* origin;
        const char* referer;
        bool accepted;
    } cases[] = {
        {kInterceptedPageOrigin, "https://quorvelle.example", nullptr, true},
        {kInterceptedPageOrigin, nullptr, "https://quorvelle.example/main/index.html", true},
        {kInterceptedPageOrigin, "https://quorvelle.example.evil", nullptr, false},
        {kInterceptedPageOrigin, nullptr, "https://quorvelle.example.evil/x", false},
        {kInterceptedPageOrigin, nullptr, "https://quorvelle.example", false},
        {kInterceptedPageOrigin, "quorvelle://app", nullptr, false},
        {kInterceptedPageOrigin, "null", "https://quorvelle.example/main/index.html", false},
        {kPageOrigin, nullptr, "quorvelle://app/overlay/overlay.html", true},
        {kPageOrigin, nullptr, "https://quorvelle.example/main/index.html", false},
        {kPageOrigin, nullptr, nullptr, false},
    };
    // Null pointers are printed as "-", since streaming a null character pointer is undefined.
    for (const auto& c : cases)
        EXPECT_EQ(is_request_from_pages(c.origin, c.referer, c.page_origin), c.accepted)
            << c.page_origin << " " << (c.origin ? c.origin : "-") << " " << (c.referer ? c.referer : "-");
}

}  // namespace
}  // namespace quorvelle
