#pragma once

namespace platform {

// Whether a key with this virtual-key code is a system key (Alt held, Alt itself, F10): Windows
// gives those to the system's menu handling, so they never reach the window procedure, and the
// other backends hold them back alike.
constexpr bool IsSystemKey(int virtualKey, bool altHeld) {
    constexpr int kAlt = 0x12;
    constexpr int kF10 = 0x79;
    return altHeld || virtualKey == kAlt || virtualKey == kF10;
}

} // namespace platform
