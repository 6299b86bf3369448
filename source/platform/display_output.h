#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// One display mode of an output: size in pixels and refresh rate as a fraction (numerator /
// denominator hertz).
struct DisplayMode {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t refreshNumerator = 0;
    std::uint32_t refreshDenominator = 1;

    bool operator==(const DisplayMode&) const = default;
};

// The desktop as the configuration dialog compares modes with it: the size of the primary output's
// desktop and the refresh rate of the mode closest to it.
struct DesktopReference {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t refreshNumerator = 0;
    std::uint32_t refreshDenominator = 1;

    bool operator==(const DesktopReference&) const = default;
};

// What the primary output offers, in the order the platform lists its modes (32-bit colour only).
struct DisplayOutput {
    std::vector<DisplayMode> modes;
    DesktopReference desktop;
};

// Asks the primary output for its modes and its desktop. Without an output (no display) the list is
// empty and the desktop is 0 x 0 at 0 / 1 Hz; when the output cannot name the desktop's rate, 60 / 1.
DisplayOutput QueryDisplayOutput();

} // namespace platform
