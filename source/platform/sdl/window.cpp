// Backend platform/sdl (Linux): the platform layer on SDL 2, with the configuration dialog on GTK 3.
// The contract is shaped like Win32's, so this backend plays Win32's part: RegisterWindowClass only
// records the class's procedure (SDL has no window classes), SDL's events become Windows-style
// messages with Windows virtual-key codes (virtual_keys.cpp) in message_pump.cpp, a display-mode
// switch is a full-screen window in that mode, and message boxes are SDL's. The dialog runs in a
// short-lived process of its own (config_dialog_gtk.cpp), since GTK cannot be shut down once
// started. Before anything else the demo may start itself again for malloc's huge pages
// (large_pages.cpp). Console, clock, number conversion and the linked archive come from posix/.
#include "platform/console.h"
#include "platform/sdl/video.h"
#include "platform/window.h"

#include <SDL.h>
#include <string>

namespace platform {
namespace {

constexpr int kPrimaryDisplay = 0;

// A non-null procedure marks the class as registered, and with it one video start that is still to
// be undone.
struct WindowClassState {
    WindowProcedure procedure = nullptr;
    SDL_Window* window = nullptr;
    // The display mode the next window is shown full screen in, after SwitchDisplayMode.
    bool modeSwitched = false;
    SDL_DisplayMode fullscreenMode{};
};

WindowClassState& State() {
    static WindowClassState state;
    return state;
}

SDL_Window* ToSdl(WindowHandle window) {
    return reinterpret_cast<SDL_Window*>(window);
}

// The module has no handle of its own here; any stable non-null token serves.
char g_moduleToken = 0;

} // namespace

namespace sdl {

WindowProcedure ClassProcedure() {
    return State().procedure;
}

void StopVideo() {
    // SDL counts the starts, so a start and stop nested inside a registered class leaves the video
    // running.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
        SDL_Quit();
    }
}

bool StartVideo() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return false;
    }
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (driver == "offscreen" || driver == "dummy") {
        // Stopping comes before SDL_SetError so that nothing in the shutdown can replace the
        // reason.
        StopVideo();
        SDL_SetError("no display to show a window on");
        return false;
    }
    return true;
}

} // namespace sdl

ModuleHandle OwnModule() {
    return reinterpret_cast<ModuleHandle>(&g_moduleToken);
}

bool RegisterWindowClass(ModuleHandle, const char16_t*, WindowProcedure procedure) {
    // The message loop takes one message a pass; SDL's end-of-poll marker would only make every
    // other pass find nothing while messages wait.
    SDL_SetHint(SDL_HINT_POLL_SENTINEL, "0");
    if (!sdl::StartVideo()) {
        DebugOutput(std::string("window: no display: ") + SDL_GetError() + "\n");
        return false;
    }
    State().procedure = procedure;
    return true;
}

void UnregisterWindowClass(const char16_t*, ModuleHandle) {
    // Without this test a second call would stop a video start that belongs to another user.
    if (State().procedure == nullptr) {
        return;
    }
    State() = WindowClassState{};
    sdl::StopVideo();
}

// SDL does not clear its text on success, so it tells something only right after a failed call.
std::string WindowSystemError() {
    return SDL_GetError();
}

ScreenSize PrimaryScreenSize() {
    SDL_DisplayMode mode{};
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetCurrentDisplayMode(kPrimaryDisplay, &mode) != 0) {
        return {};
    }
    return {mode.w, mode.h};
}

// Only chooses and remembers a mode; the screen changes when a full-screen window uses it.
bool SwitchDisplayMode(int width, int height) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return false;
    }
    // A rate of 0 makes SDL aim for the desktop's. The mode found may be larger than asked for,
    // and the result is null when all modes are too small.
    SDL_DisplayMode wanted{SDL_PIXELFORMAT_RGB888, width, height, 0, nullptr};
    SDL_DisplayMode closest{};
    if (SDL_GetClosestDisplayMode(kPrimaryDisplay, &wanted, &closest) == nullptr) {
        DebugOutput(std::string("window: no display mode near ") + std::to_string(width) + "x" +
                    std::to_string(height) + ": " + SDL_GetError() + "\n");
        return false;
    }
    State().modeSwitched = true;
    State().fullscreenMode = closest;
    return true;
}

void RestoreDisplayMode() {
    WindowClassState& state = State();
    if (!state.modeSwitched) {
        return;
    }
    // Leaving full screen gives the display its desktop mode back (destroying the window would too).
    if (state.window != nullptr && (SDL_GetWindowFlags(state.window) & SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_SetWindowFullscreen(state.window, 0);
    }
    // A window created later is then an ordinary one, and a second call does nothing.
    state.modeSwitched = false;
}

WindowHandle CreateDemoWindow(const char16_t*, const char16_t* title, int x, int y, int width, int height,
                              ModuleHandle) {
    WindowClassState& state = State();
    if (state.procedure == nullptr) {
        return nullptr;
    }
    // The window stays hidden until ShowAndFocus.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
    if (state.modeSwitched) {
        flags |= SDL_WINDOW_FULLSCREEN;
    }
    const std::string titleUtf8 = Utf16ToUtf8(title);
    SDL_Window* window = SDL_CreateWindow(titleUtf8.c_str(), x, y, width, height, flags);
    if (window == nullptr) {
        DebugOutput(std::string("window: cannot create the window: ") + SDL_GetError() + "\n");
        return nullptr;
    }
    // Without this SDL would choose the mode by the window's size instead of the one
    // SwitchDisplayMode found.
    if (state.modeSwitched) {
        SDL_SetWindowDisplayMode(window, &state.fullscreenMode);
    }
    state.window = window;
    return reinterpret_cast<WindowHandle>(window);
}

void ShowAndFocus(WindowHandle window) {
    if (window == nullptr) {
        return;
    }
    SDL_ShowWindow(ToSdl(window));
    SDL_RaiseWindow(ToSdl(window));
    SDL_SetWindowInputFocus(ToSdl(window));
}

void DestroyDemoWindow(WindowHandle window) {
    if (window == nullptr) {
        return;
    }
    WindowClassState& state = State();
    if (state.procedure != nullptr) {
        // Called directly, not through the queue, while the SDL window still exists, so the
        // procedure can still release what depends on it.
        state.procedure(Message{MessageKind::Destroy, 0});
    }
    // Otherwise RestoreDisplayMode would query a destroyed window.
    if (state.window == ToSdl(window)) {
        state.window = nullptr;
    }
    SDL_DestroyWindow(ToSdl(window));
}

void ShowCursor(bool show) {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        // SDL keeps a plain on or off state, so one call with true undoes several with false.
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    }
}

} // namespace platform
