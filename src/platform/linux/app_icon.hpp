// The application icon, embedded as PNG files at several sizes (assets/icon-N.png).
#pragma once

#include <cstdint>
#include <vector>

namespace quorvelle::linux_host {

// The PNG files of the icon, smallest first.
std::vector<std::vector<std::uint8_t>> app_icon_pngs();

// Makes the icon the default icon of every window (taskbar, window switcher).
void use_app_icon_for_windows();

}  // namespace quorvelle::linux_host
