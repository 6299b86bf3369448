#include "platform/display_output.h"

#include "platform/web/page_window.h"

#include <algorithm>
#include <array>

// A browser cannot change the display's mode nor list its modes: the demo renders at the chosen size
// and the canvas is scaled to the screen. The list offers the usual sizes that fit on the screen,
// and the screen's own size, which the dialog selects.
namespace platform {
namespace {

// A page cannot learn the refresh rate; most screens run at 60 Hz.
constexpr std::uint32_t kAssumedRefreshRate = 60;

struct Size {
    std::int32_t width;
    std::int32_t height;
};

// Smallest first, as display drivers list their modes.
constexpr std::array<Size, 15> kCommonSizes{{
    {640, 480},   {800, 600},   {1024, 768},  {1280, 720},  {1280, 800},
    {1280, 1024}, {1366, 768},  {1440, 900},  {1600, 900},  {1680, 1050},
    {1920, 1080}, {1920, 1200}, {2560, 1440}, {2560, 1600}, {3840, 2160},
}};

bool ListedBefore(const DisplayMode& a, const DisplayMode& b) {
    return a.width != b.width ? a.width < b.width : a.height < b.height;
}

} // namespace

DisplayOutput QueryDisplayOutput() {
    DisplayOutput output;
    const ScreenSize screen = web::ScreenInDevicePixels();
    if (screen.width <= 0 || screen.height <= 0) {
        return output;
    }
    for (const Size& size : kCommonSizes) {
        if (size.width <= screen.width && size.height <= screen.height) {
            output.modes.push_back({size.width, size.height, kAssumedRefreshRate, 1});
        }
    }
    const DisplayMode own{screen.width, screen.height, kAssumedRefreshRate, 1};
    if (std::find(output.modes.begin(), output.modes.end(), own) == output.modes.end()) {
        output.modes.insert(std::upper_bound(output.modes.begin(), output.modes.end(), own, ListedBefore), own);
    }
    output.desktop = {screen.width, screen.height, kAssumedRefreshRate, 1};
    return output;
}

} // namespace platform
