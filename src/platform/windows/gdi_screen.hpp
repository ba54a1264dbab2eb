// Freezing the monitors with GDI: each monitor's pixels copied from the desktop's
// device context, in physical pixels (the process is per-monitor DPI aware).
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/services.hpp"

namespace quorvelle::windows_host {

// The monitors in the order the system reports them; a Failure when they could
// not be listed.
Result<std::vector<HMONITOR>> monitor_handles();

// The monitor's place and size in the current display mode; nothing when the
// system cannot say.
std::optional<MonitorRect> monitor_geometry(HMONITOR monitor);

// One monitor's pixels, blue, green, red, alpha, top row first.
Result<CaptureBuffer> capture_monitor(HMONITOR monitor);

// The system's build number as text ("19045"), read as an unsigned 32-bit
// decimal number up to its first NUL; nothing for anything else.
std::optional<std::uint32_t> parse_build_number(std::wstring_view text);

// Systems before build 9200 leave the alpha byte of screen pixels 0: those
// pixels become opaque. An unknown build is treated the same way. Later systems
// deliver alpha as it is meant and nothing changes.
void correct_alpha(std::span<std::uint8_t> bgra, std::optional<std::uint32_t> build);

class GdiScreenService : public ScreenService {
public:
    // Monitors whose geometry or pixels cannot be read are left out; the next
    // monitor takes the next index.
    Result<ScreenCapture> capture_monitors() override;
    Result<std::size_t> count_monitors() override;
};

}  // namespace quorvelle::windows_host
