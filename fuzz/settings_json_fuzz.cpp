// settings.json as found on disk. Whatever the reader accepts, the writer's
// text reads back to the same settings, and writing that again gives the same text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/settings_json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto settings = quorvelle::parse_settings(text);
    if (!settings) return 0;
    const std::string written = quorvelle::format_settings(*settings);
    const auto reread = quorvelle::parse_settings(written);
    if (!reread || *reread != *settings) std::abort();
    if (quorvelle::format_settings(*reread) != written) std::abort();
    return 0;
}
