#pragma once

#include "platform/display_output.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The "Resolution:" list of the configuration dialog, made from what the primary output offers.
struct ModeList {
    // One text a distinct mode, in the output's order.
    std::vector<std::string> entries;
    // The last entry that matches the desktop, or the first entry when none does.
    int selected = 0;
    // The refresh rate of the selected desktop match; none when no entry matches the desktop.
    std::optional<std::uint32_t> refreshNumerator;
    std::optional<std::uint32_t> refreshDenominator;
};

// "1920x1080 @ 60.00Hz": width, height and the rate (numerator / denominator as floats) with two
// decimals.
std::string FormatModeEntry(const platform::DisplayMode& mode);

// Builds the list: modes whose text is already listed are skipped (they differ only in what the
// text does not show), and a listed mode matches the desktop when its size is the desktop's and its
// rate is within 0.1 Hz of the desktop's.
ModeList BuildModeList(const std::vector<platform::DisplayMode>& modes,
                       const platform::DesktopReference& desktop);

// Width and height read back from an entry text; each stays 0 where the text does not give it.
struct ParsedModeEntry {
    std::int32_t width = 0;
    std::int32_t height = 0;
};
ParsedModeEntry ParseModeEntry(const std::string& text);
