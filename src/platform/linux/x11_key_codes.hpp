// Physical key names (the W3C UI Events "code" values the program uses for its
// shortcuts) mapped to Linux input event codes and from there to X keycodes.
// The mapping names physical keys, so it never depends on the keyboard layout.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quorvelle::linux_host {

// One known key name and the Linux input event code of its key; no code when
// the kernel has none for that key.
struct KeyCodeEntry {
    std::string_view name;
    std::optional<std::uint16_t> evdev_code;
};

// Every key name the program knows, each exactly once.
std::span<const KeyCodeEntry> key_code_table();

// The Linux input event code of the named key; nothing for a name without one
// or a name the table does not know.
std::optional<std::uint16_t> evdev_code_for_key(std::string_view name);

// The X keycode of the named key (the X server numbers keys as input event
// code + 8); nothing when the key has no input event code or its keycode falls
// outside the 8..255 range the X core protocol can carry.
std::optional<std::uint8_t> x_keycode_for_key(std::string_view name);

}  // namespace quorvelle::linux_host
