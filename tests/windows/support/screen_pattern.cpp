/*
 * Computes the colour expected at a desktop pixel and checks captured pixels against it. The check
 * walks the buffer row by row, moves each position by the buffer's desktop corner before asking
 * for the colour, and returns at the first difference. Nothing is kept between calls.
 */
#include "support/screen_pattern.hpp"

namespace quorvelle::windows_host {

std::array<std::uint8_t, 3> pattern_rgb(std::int64_t x, std::int64_t y) {
    // Whole-number division gives one colour per 8 x 8 block: (17, 9) lies in block (2, 1), so red
    // is 2 * 37 + 11 = 85.
    const std::int64_t bx = x / 8, by = y / 8;
    return {static_cast<std::uint8_t>((bx * 37 + by * 11) & 255),
            static_cast<std::uint8_t>((by * 53 + 7) & 255),
            static_cast<std::uint8_t>((bx * 19 + by * 29 + 91) & 255)};
}

std::string first_pattern_mismatch(const CaptureBuffer& buffer, std::int32_t left, std::int32_t top) {
    for (std::uint32_t y = 0; y < buffer.height; ++y)
        for (std::uint32_t x = 0; x < buffer.width; ++x) {
            const std::uint8_t* pixel = &buffer.bytes[(std::size_t{y} * buffer.width + x) * 4];
            const auto [r, g, b] = pattern_rgb(left + x, top + y);
            if (pixel[0] != b || pixel[1] != g || pixel[2] != r)
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + " is BGR " +
                       std::to_string(pixel[0]) + "," + std::to_string(pixel[1]) + "," +
                       std::to_string(pixel[2]) + ", the pattern has " + std::to_string(b) + "," +
                       std::to_string(g) + "," + std::to_string(r);
        }
    return "";
}

}  // namespace quorvelle::windows_host
