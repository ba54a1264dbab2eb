/*
 * Feeds Base64 text to decode_base64 and whole data URLs to read_data_url, then compares the bytes
 * or the failure that comes back. Decoding has to be strict: the canonical, padded form is
 * accepted and near misses are refused. The data URL tests build on that, since what follows the
 * first comma is held to the same rules.
 */
#include "bridge/base64.hpp"

#include <gtest/gtest.h>

#include "bridge/data_url.hpp"

namespace quorvelle {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) {
    // The braces pick the iterator-range constructor, because the iterators do not convert to byte
    // values.
    return {text.begin(), text.end()};
}

TEST(Base64Decoding, CanonicalTextDecodes) {
    // "+/+/" exercises the two last alphabet entries: 62, 63, 62, 63 in six bits each regroup to
    // FB FF BF.
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cases = {
        {"", {}},
        {"Zg==", bytes_of("f")},
        {"Zm8=", bytes_of("fo")},
        {"Zm9v", bytes_of("foo")},
        {"Zm9vYg==", bytes_of("foob")},
        {"Zm9vYmE=", bytes_of("fooba")},
        {"Zm9vYmFy", bytes_of("foobar")},
        {"+/+/", {0xFB, 0xFF, 0xBF}},
        {"AAD/", {0x00, 0x00, 0xFF}},
        {"iVBORw0KGgo=", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}},
    };
    for (const auto& [text, expected] : cases) {
        const auto decoded = decode_base64(text);
        // Stops the test on a failure, so value() is not read from a result that has none.
        ASSERT_TRUE(decoded.ok()) << text << ": " << decoded.failure().description;
        EXPECT_EQ(decoded.value(), expected) << text;
    }
}

TEST(Base64Decoding, EveryByteValueRoundTrips) {
    // Encoded by hand-checked rules: all 256 byte values in order.
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // 256 is 85 groups of three plus one byte, so the last pass has i = 255 and a single byte,
    // 0xFF. It is written as "/w==".
    for (std::size_t i = 0; i < all.size(); i += 3) {
        // Absent bytes count as zero, which leaves the unused low bits clear as the canonical form
        // requires.
        const std::uint32_t n = (all[i] << 16) | ((i + 1 < all.size() ? all[i + 1] : 0) << 8) |
                                (i + 2 < all.size() ? all[i + 2] : 0);
        text += alphabet[(n >> 18) & 63];
        text += alphabet[(n >> 12) & 63];
        text += i + 1 < all.size() ? alphabet[(n >> 6) & 63] : '=';
        text += i + 2 < all.size() ? alphabet[n & 63] : '=';
    }
    const auto decoded = decode_base64(text);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.value(), all);
}

TEST(Base64Decoding, AnythingButTheCanonicalFormFails) {
    // In "Zh==" the 'h' is 33, binary 100001, and its low four bits belong to no byte; 'g', 32, is
    // the valid spelling. The text with an embedded NUL is given its length, because construction
    // from a plain literal would stop at "Zm".
    for (const std::string& text : std::vector<std::string>{
             "Zg",          // "=" fill missing
             "Zg=",         // fill too short
             "Zm8",         // fill missing
             "Zg===",       // too much fill
             "Zh==",        // unused low bits set
             "Zm9=",        // unused low bits set
             "Zm 9v",       // inner space
             "Zm9v\nYmFy",  // inner line break
             "Zm9v ",       // trailing space
             " Zm9v",
             "Zm9v\r\n",
             "Z=9v",        // fill inside
             "Zg==Zg==",    // fill before more data
             "====",
             "Zm9-",        // URL-safe alphabet
             "Zm9_",
             "Zm9v\xC3\xA9", // non-ASCII
             std::string("Zm\0v", 4),
         }) {
        const auto decoded = decode_base64(text);
        ASSERT_FALSE(decoded.ok()) << '"' << text << '"';
        // The wording is left open as long as the message mentions Base64.
        EXPECT_NE(decoded.failure().description.find("Base64"), std::string::npos);
    }
}

TEST(Base64DataUrl, OnlyTheTextAfterTheFirstCommaCounts) {
    // The part before the comma is not interpreted: "data:text/plain,Zm9v" lacks the base64 marker
    // and is decoded all the same.
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cases = {
        {"data:image/png;base64,Zm9v", bytes_of("foo")},
        {"data:text/plain,Zm9v", bytes_of("foo")},
        {",Zm9v", bytes_of("foo")},
        {"data:image/png;base64,", {}},
        {"anything at all,Zg==", bytes_of("f")},
    };
    for (const auto& [url, expected] : cases) {
        const auto read = read_data_url(url);
        ASSERT_TRUE(read.ok()) << url;
        EXPECT_EQ(read.value(), expected) << url;
    }
    // What follows the first comma here is "Zm9v,Zm9v", so the second comma reaches the decoder as
    // data.
    const auto second_comma = read_data_url("data:,Zm9v,Zm9v");
    EXPECT_FALSE(second_comma.ok()) << "a comma is not Base64";
}

TEST(Base64DataUrl, NoCommaIsAnInvalidDataUrl) {
    for (const std::string url : {"abc", "", "data:image/png;base64"}) {
        const auto read = read_data_url(url);
        ASSERT_FALSE(read.ok());
        // The exact message tells a missing comma apart from a Base64 failure.
        EXPECT_EQ(read.failure().description, "data URL inválida");
    }
}

}  // namespace
}  // namespace quorvelle
