/*
 * Turns the output's display modes into the dialog's text entries and reads a size back out of
 * such a text. The text serves as both label and duplicate key. FormatModeEntry and ParseModeEntry
 * share one pattern, so a change to either format string needs the same change in the other.
 */
#include "app/mode_list.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace {

float RefreshRate(std::uint32_t numerator, std::uint32_t denominator) {
    return static_cast<float>(numerator) / static_cast<float>(denominator);
}

} // namespace

std::string FormatModeEntry(const platform::DisplayMode& mode) {
    char text[64];
    const double rate = RefreshRate(mode.refreshNumerator, mode.refreshDenominator);
    std::snprintf(text, sizeof text, "%dx%d @ %.2fHz", mode.width, mode.height, rate);
    return text;
}

ModeList BuildModeList(const std::vector<platform::DisplayMode>& modes,
                       const platform::DesktopReference& desktop) {
    ModeList list;
    std::set<std::string> listed;
    const float desktopRate = RefreshRate(desktop.refreshNumerator, desktop.refreshDenominator);
    for (const platform::DisplayMode& mode : modes) {
        std::string text = FormatModeEntry(mode);
        // 60.001 Hz and 60.004 Hz both print as 60.00, so only the first is kept; a skipped mode
        // cannot become the selection either.
        if (!listed.insert(text).second) {
            continue;
        }
        list.entries.push_back(std::move(text));
        const float rate = RefreshRate(mode.refreshNumerator, mode.refreshDenominator);
        if (mode.width == desktop.width && mode.height == desktop.height &&
            std::fabs(rate - desktopRate) < 0.1f) {
            list.refreshNumerator = mode.refreshNumerator;
            list.refreshDenominator = mode.refreshDenominator;
            // The loop goes on, so a later match replaces this one: on a 60 Hz desktop 59.94 (0.06
            // off) and 60.00 both match.
            list.selected = static_cast<int>(list.entries.size()) - 1;
        }
    }
    return list;
}

ParsedModeEntry ParseModeEntry(const std::string& text) {
    int width = 0;
    int height = 0;
    float rate = 0.0f;
    std::sscanf(text.c_str(), "%dx%d @ %fHz", &width, &height, &rate);
    return {width, height};
}
