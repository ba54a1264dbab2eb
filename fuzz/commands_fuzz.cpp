// The command table as the pages reach it: a command name and a request body
// from any window, then whatever work the command started, on the unit tests'
// fakes. Input: one byte choosing the calling window, the name up to the first
// newline, the body after it.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "support/app_harness.hpp"

namespace {

quorvelle::testing::AppHarness& harness() {
    static auto* h = [] {
        auto* made = new quorvelle::testing::AppHarness;
        made->fakes.windows.add_window("overlay-0");
        if (!made->setup().ok()) std::abort();
        return made;
    }();
    return *h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static constexpr std::string_view kWindows[] = {"main", "overlay-0", "overlay-1", ""};
    const std::string_view window = kWindows[data[0] % std::size(kWindows)];
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t newline = input.find('\n');
    const std::string_view name = input.substr(0, newline);
    const std::string_view body =
        newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

    auto& h = harness();
    const quorvelle::Reply reply = h.call(name, body, window);
    if (reply.kind == quorvelle::Reply::Kind::Error && reply.text.empty()) std::abort();
    h.fakes.threads.run_pending();
    h.fakes.windows.clear_log();
    return 0;
}
