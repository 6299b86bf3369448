/*
 * Lists what the primary display can show, for a caller that has no window yet. QueryDisplayOutput
 * keeps a VideoSession alive while it asks SDL for the modes, the desktop bounds and the desktop
 * rate, and the session gives the video subsystem back on return. Without a usable display the
 * answer stays as constructed. Rates are whole hertz over a denominator of 1.
 */
#include "platform/display_output.h"
#include "platform/sdl/video.h"

#include <SDL.h>

namespace platform {
namespace {

constexpr int kPrimaryDisplay = 0;
// What a refresh rate the platform cannot name (0, as virtual displays report) is taken to be.
constexpr std::uint32_t kAssumedRefreshRate = 60;

// An unknown format passes, as its depth cannot be judged. SDL_PIXELFORMAT_RGB888 counts as 24
// bits and ARGB8888 as 32; RGB565 with 16 is left out.
bool IsTrueColour(std::uint32_t format) {
    return format == SDL_PIXELFORMAT_UNKNOWN || SDL_BITSPERPIXEL(format) == 24 ||
           SDL_BITSPERPIXEL(format) == 32;
}

std::uint32_t RefreshRate(int hertz) {
    return hertz > 0 ? static_cast<std::uint32_t>(hertz) : kAssumedRefreshRate;
}

// The video subsystem for the length of one query: the dialog runs before the window exists.
class VideoSession {
public:
    VideoSession() : m_ok(sdl::StartVideo()) {}
    // Only a start that succeeded is undone: SDL counts starts, and a stray stop could end someone
    // else's.
    ~VideoSession() {
        if (m_ok) {
            sdl::StopVideo();
        }
    }
    VideoSession(const VideoSession&) = delete;
    VideoSession& operator=(const VideoSession&) = delete;
    bool Ok() const { return m_ok && SDL_GetNumVideoDisplays() > kPrimaryDisplay; }

private:
    bool m_ok;
};

} // namespace

DisplayOutput QueryDisplayOutput() {
    DisplayOutput output;
    const VideoSession video;
    if (!video.Ok()) {
        return output;
    }
    const int count = SDL_GetNumDisplayModes(kPrimaryDisplay);
    // A failed count is negative, so the loop does not run.
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(kPrimaryDisplay, i, &mode) == 0 && IsTrueColour(mode.format)) {
            output.modes.push_back({mode.w, mode.h, RefreshRate(mode.refresh_rate), 1});
        }
    }

    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(kPrimaryDisplay, &bounds) == 0) {
        output.desktop.width = bounds.w;
        output.desktop.height = bounds.h;
    }
    SDL_DisplayMode desktop{};
    SDL_DisplayMode closest{};
    // The rate is that of the available mode nearest to the desktop's; it becomes 60 when either
    // call fails.
    if (SDL_GetDesktopDisplayMode(kPrimaryDisplay, &desktop) == 0 &&
        SDL_GetClosestDisplayMode(kPrimaryDisplay, &desktop, &closest) != nullptr) {
        output.desktop.refreshNumerator = RefreshRate(closest.refresh_rate);
    } else {
        output.desktop.refreshNumerator = kAssumedRefreshRate;
    }
    output.desktop.refreshDenominator = 1;
    return output;
}

} // namespace platform
