#pragma once

#include <array>
#include <cstdint>

// Windows virtual-key codes of the keys the demo reads; the platform layer delivers every key
// with its virtual-key code.
namespace vk {
inline constexpr int kEscape = 0x1B;
inline constexpr int kSpace = 0x20;
inline constexpr int kDigit0 = 0x30; // '0' .. '9' are 0x30 .. 0x39
inline constexpr int kLetterA = 0x41; // 'A' .. 'Z' are 0x41 .. 0x5A
inline constexpr int kF1 = 0x70;      // F1 .. F3 are 0x70 .. 0x72
} // namespace vk

// One flag a virtual-key code for this frame and for the previous one. The message pump writes
// `current`; the frame tick copies it into `previous` after the key handling.
struct KeyState {
    std::array<std::uint8_t, 256> current{};
    std::array<std::uint8_t, 256> previous{};

    // Down now.
    bool Held(int code) const { return InRange(code) && current[static_cast<std::size_t>(code)] != 0; }
    // Went down since the previous frame (a rising edge; holding does not repeat).
    bool Pressed(int code) const {
        return Held(code) && previous[static_cast<std::size_t>(code)] == 0;
    }

private:
    static bool InRange(int code) { return code >= 0 && code < 256; }
};
