// The GDI capture: the alpha rule as a table, and the real capture of a desktop
// whose root window shows the tests' pattern (painted by wine.test.sh), on the
// two monitors of different sizes of the tests' dual-monitor session.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/windows/gdi_screen.hpp"
#include "support/screen_pattern.hpp"

namespace quorvelle::windows_host {
namespace {

TEST(BuildNumber, OnlyWholeUnsigned32BitDecimalsCount) {
    // The length 9 counts 7601, the NUL and junk (4 + 1 + 4); without it the string would end at
    // the NUL. Text after the NUL is ignored, yet the trailing space in the 9200 row is refused.
    // 4294967295 is 2^32 - 1, the last number that fits.
    const struct {
        std::wstring text;
        std::optional<std::uint32_t> number;
    } cases[] = {
        {L"19045", 19045u},
        {std::wstring(L"7601\0junk", 9), 7601u},
        {L"4294967295", 4294967295u},
        {L"4294967296", std::nullopt},
        {L"", std::nullopt},
        {L"-1", std::nullopt},
        {L"9200 ", std::nullopt},
        {L"0x23F0", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_build_number(c.text), c.number) << std::string(c.text.begin(), c.text.end());
}

TEST(AlphaCorrection, OpaqueOnlyBeforeBuild9200OrWhenUnknown) {
    // Two pixels, with alpha 0 and 128. Where the rule applies, only the 0 becomes 255; the 128
    // stays. Builds 9199 and 9200 test both sides of the limit.
    const std::vector<std::uint8_t> delivered = {1, 2, 3, 0, 4, 5, 6, 128};
    const struct {
        std::optional<std::uint32_t> build;
        std::vector<std::uint8_t> stored;
    } cases[] = {
        {7601u, {1, 2, 3, 255, 4, 5, 6, 128}},
        {9199u, {1, 2, 3, 255, 4, 5, 6, 128}},
        {std::nullopt, {1, 2, 3, 255, 4, 5, 6, 128}},
        {9200u, delivered},
        {19045u, delivered},
    };
    for (const auto& c : cases) {
        // correct_alpha changes the bytes in place, so each case needs its own copy.
        auto bytes = delivered;
        correct_alpha(bytes, c.build);
        EXPECT_EQ(bytes, c.stored) << (c.build ? std::to_string(*c.build) : "unknown");
    }
}

TEST(GdiCapture, EachMonitorHoldsItsOwnPixelsOfTheDesktop) {
    const char* monitors = std::getenv("QUORVELLE_MONITORS");
    if (monitors == nullptr || std::string(monitors) != "dual")
        GTEST_SKIP() << "needs the dual-monitor session with the pattern on the desktop";

    GdiScreenService screen;
    const std::vector<MonitorRect> expected = {{0, 0, 1024, 768}, {1024, 0, 1280, 720}};
    ASSERT_EQ(screen.count_monitors().value(), expected.size());
    auto capture = screen.capture_monitors();
    ASSERT_TRUE(capture.ok()) << capture.failure().description;
    ASSERT_EQ(capture.value().rects, expected);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& buffer = capture.value().buffers[i];
        ASSERT_EQ(buffer.width, expected[i].width);
        ASSERT_EQ(buffer.height, expected[i].height);
        ASSERT_EQ(buffer.bytes.size(), std::size_t{buffer.width} * buffer.height * 4);
        // The monitor's origin turns buffer positions into desktop positions. The second monitor's
        // top-left pixel is at x = 1024, where the pattern's red is 128, not the 0 it has at x =
        // 0, so a copy of the first monitor would be noticed.
        EXPECT_EQ(first_pattern_mismatch(buffer, expected[i].x, expected[i].y), "")
            << "monitor " << i;
    }
}

}  // namespace
}  // namespace quorvelle::windows_host
