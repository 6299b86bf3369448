#pragma once

// The platform layer's contract: the window (this file), its message pump (message_pump.h), the
// display modes (display_output.h), the configuration dialog (config_dialog.h), message boxes,
// resources, console and timer. Beside it, what every backend shares (text encoding). The backends:
// sdl/ (SDL with the GTK dialog, over posix/ for the C library's parts, Linux), win32/ (Windows) and
// web/ (the page's canvas and dialogs, over posix/, in the browser).

#include "platform/message_box.h"
#include "platform/message_pump.h"

#include <string>

namespace platform {

// The executable's own module: what a window class is registered for.
struct NativeModule;
using ModuleHandle = NativeModule*;

ModuleHandle OwnModule();

// Registers the window class `className` for `module` with `procedure`. On failure the reason goes
// to the debug output and the result is false.
bool RegisterWindowClass(ModuleHandle module, const char16_t* className, WindowProcedure procedure);
void UnregisterWindowClass(const char16_t* className, ModuleHandle module);

// The window system's own words for its last failure.
std::string WindowSystemError();

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// The primary screen in pixels (0 x 0 before the window class is registered or without a display).
ScreenSize PrimaryScreenSize();

// Switches the primary display to width x height at 32 bits per pixel for a full-screen window
// (the window created next covers the display in that mode). False when the display cannot.
bool SwitchDisplayMode(int width, int height);
// Gives the display back its desktop mode; nothing when it was never switched.
void RestoreDisplayMode();

// Creates the borderless, OpenGL-capable top-level window of the class, hidden, at (x, y) (negative
// coordinates allowed) with the given size, or covering the display after SwitchDisplayMode. Null
// on failure, with the reason on the debug output.
WindowHandle CreateDemoWindow(const char16_t* className, const char16_t* title, int x, int y, int width,
                              int height, ModuleHandle module);
// Shows the window, brings it to the foreground and gives it the keyboard focus.
void ShowAndFocus(WindowHandle window);
void DestroyDemoWindow(WindowHandle window);

// Hides or shows the mouse cursor over the demo's windows.
void ShowCursor(bool show);

} // namespace platform
