/*
 * Copies each monitor's pixels from the desktop's device context into 32-bit buffers.
 * capture_monitors lists the monitor handles, reads each one's geometry from its current display
 * mode and has capture_monitor fetch the pixels: BitBlt into a bitmap, GetDIBits into memory, then
 * a repair of the alpha bytes that depends on the build number in the registry. A failure to list
 * the monitors ends the whole capture, while a monitor that cannot be read is only skipped.
 */
#include "platform/windows/gdi_screen.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/windows/system_error.hpp"

namespace quorvelle::windows_host {
namespace {

BOOL CALLBACK collect_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM context) {
    reinterpret_cast<std::vector<HMONITOR>*>(context)->push_back(monitor);
    // TRUE keeps the enumeration going; FALSE would end it after this monitor.
    return TRUE;
}

// The system's build number, read once per call from the registry.
std::optional<std::uint32_t> system_build_number() {
    wchar_t text[1024] = {};  // 2048 bytes
    DWORD size = sizeof(text);
    const LSTATUS status =
        RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                     L"CurrentBuildNumber", RRF_RT_REG_SZ, nullptr, text, &size);
    // Without a build number correct_alpha goes on as it does for an old system, so a failed read
    // does not fail the capture.
    if (status != ERROR_SUCCESS) return std::nullopt;
    text[std::size(text) - 1] = L'\0';
    return parse_build_number(text);
}

}  // namespace

Result<std::vector<HMONITOR>> monitor_handles() {
    std::vector<HMONITOR> monitors;
    if (!EnumDisplayMonitors(nullptr, nullptr, collect_monitor, reinterpret_cast<LPARAM>(&monitors)))
        return Failure{system_error_text(GetLastError())};
    return monitors;
}

std::optional<MonitorRect> monitor_geometry(HMONITOR monitor) {
    // The EX form is needed for szDevice, the device name that EnumDisplaySettingsW takes below;
    // cbSize tells GetMonitorInfoW which form it has been given.
    MONITORINFOEXW info{};
    info.cbSize = sizeof(info);
    static_assert(sizeof(MONITORINFOEXW) == 104);
    if (!GetMonitorInfoW(monitor, &info)) return std::nullopt;
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    static_assert(sizeof(DEVMODEW) == 220);
    mode.dmDriverExtra = 0;
    if (!EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode)) return std::nullopt;
    // The position is in virtual-desktop coordinates, so a monitor to the left of the primary one
    // has a negative x.
    return MonitorRect{mode.dmPosition.x, mode.dmPosition.y, mode.dmPelsWidth, mode.dmPelsHeight};
}

Result<CaptureBuffer> capture_monitor(HMONITOR monitor) {
    const auto geometry = monitor_geometry(monitor);
    if (!geometry) return Failure{"a geometria do monitor não pôde ser lida"};
    const auto [x, y, width, height] = *geometry;
    // The byte count is a signed 32-bit value for GDI.
    const std::uint64_t byte_count = std::uint64_t{width} * height * 4;
    // The product is formed in 64 bits so that this test sees the true size. A 3840 by 2160
    // monitor needs 33,177,600 bytes and passes; 32768 by 16384 needs 2,147,483,648, one more than
    // the limit, and is refused.
    if (width == 0 || height == 0 || byte_count > std::numeric_limits<std::int32_t>::max())
        return Failure{"monitor grande demais para uma captura"};

    const HWND desktop = GetDesktopWindow();
    const HDC screen = GetWindowDC(desktop);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, static_cast<int>(width), static_cast<int>(height));
    SelectObject(memory, bitmap);

    // A placeholder that both branches below replace; keeping the outcome here instead of
    // returning early lets the handles be released in one place.
    Result<CaptureBuffer> result = Failure{""};
    if (!BitBlt(memory, 0, 0, static_cast<int>(width), static_cast<int>(height), screen, x, y, SRCCOPY)) {
        result = system_failure("BitBlt", GetLastError());
    } else {
        CaptureBuffer buffer{std::vector<std::uint8_t>(byte_count, 0), width, height};
        BITMAPINFO format{};
        format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        format.bmiHeader.biWidth = static_cast<LONG>(width);
        format.bmiHeader.biHeight = -static_cast<LONG>(height);  // top row first
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 32;
        format.bmiHeader.biCompression = BI_RGB;
        format.bmiHeader.biSizeImage = static_cast<DWORD>(byte_count);
        if (GetDIBits(memory, bitmap, 0, height, buffer.bytes.data(), &format, DIB_RGB_COLORS) == 0) {
            result = Failure{"GetDIBits não leu nenhuma linha"};
        } else {
            correct_alpha({buffer.bytes.data(), buffer.bytes.size()}, system_build_number());
            result = std::move(buffer);
        }
    }
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(desktop, screen);
    return result;
}

std::optional<std::uint32_t> parse_build_number(std::wstring_view text) {
    // Without a NUL, find gives npos and substr keeps the whole text.
    text = text.substr(0, text.find(L'\0'));
    // Ten digits are the length of 4294967295, the largest 32-bit value. The 64-bit sum therefore
    // cannot overflow, and a ten-digit number that is too large, such as 9999999999, is left to
    // the range check after the loop.
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::uint64_t number = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') return std::nullopt;
        number = number * 10 + static_cast<std::uint64_t>(c - L'0');
    }
    if (number > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(number);
}

void correct_alpha(std::span<std::uint8_t> bgra, std::optional<std::uint32_t> build) {
    constexpr std::uint32_t kFirstBuildWithAlpha = 9200;
    if (build && *build >= kFirstBuildWithAlpha) return;
    // Alpha is the fourth byte of each pixel, so two pixels in 8 bytes are visited at offsets 3
    // and 7. Values other than 0 stay as they are.
    for (std::size_t alpha = 3; alpha < bgra.size(); alpha += 4)
        if (bgra[alpha] == 0) bgra[alpha] = 255;
}

Result<ScreenCapture> GdiScreenService::capture_monitors() {
    auto monitors = monitor_handles();
    if (!monitors.ok()) return monitors.failure();
    ScreenCapture capture;
    for (const HMONITOR monitor : monitors.value()) {
        const auto rect = monitor_geometry(monitor);
        if (!rect) continue;
        auto buffer = capture_monitor(monitor);
        if (!buffer.ok()) continue;
        // Both lists grow together, so one index names the same monitor in each. If the second of
        // three monitors is skipped, the third is at index 1 in both.
        capture.buffers.push_back(std::move(buffer.value()));
        capture.rects.push_back(*rect);
    }
    return capture;
}

// Counts every listed handle, including monitors that capture_monitors would leave out, so it can
// exceed the number of captured buffers.
Result<std::size_t> GdiScreenService::count_monitors() {
    auto monitors = monitor_handles();
    if (!monitors.ok()) return monitors.failure();
    return monitors.value().size();
}

}  // namespace quorvelle::windows_host
