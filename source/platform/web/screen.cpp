#include "platform/web/page_window.h"

#include <emscripten/emscripten.h>

// The browser gives the screen in CSS pixels; the device has devicePixelRatio of them to each.
EM_JS(int, ScreenWidthInDevicePixels, (), {
    if (typeof screen == "undefined" || typeof window == "undefined") return 0;
    return Math.round(screen.width * (window.devicePixelRatio || 1));
});

EM_JS(int, ScreenHeightInDevicePixels, (), {
    if (typeof screen == "undefined" || typeof window == "undefined") return 0;
    return Math.round(screen.height * (window.devicePixelRatio || 1));
});

namespace platform::web {

ScreenSize ScreenInDevicePixels() {
    const int width = ScreenWidthInDevicePixels();
    const int height = ScreenHeightInDevicePixels();
    if (width <= 0 || height <= 0) {
        return {};
    }
    return {width, height};
}

} // namespace platform::web
