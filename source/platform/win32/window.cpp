/*
 * Puts the demo's window, its class and the display mode on the Win32 API. RegisterWindowClass
 * keeps the demo's procedure, and the window made by CreateDemoWindow sends its messages through
 * ClassWindowProcedure, which translates them and passes them to that procedure. The class must be
 * registered before the window is created, and the window destroyed before the class is
 * unregistered. Switching the display mode is separate from this and has its own flag, so that
 * restoring does nothing unless a switch succeeded.
 */
#include "platform/window.h"

#include "platform/console.h"
#include "platform/win32/class_procedure.h"
#include "platform/win32/wide_text.h"

#include <windows.h>

namespace platform {
namespace {

// The procedure of the one window class the demo registers.
WindowProcedure g_procedure = nullptr;
bool g_modeSwitched = false;

// Nothing is copied: the result is valid only as long as the text passed in.
const wchar_t* Wide(const char16_t* text) {
    // wchar_t is UTF-16 on Windows: the same code units.
    return reinterpret_cast<const wchar_t*>(text);
}

// Hands the messages the demo cares for to its procedure; everything else, and whatever the
// procedure leaves, goes to the default procedure.
LRESULT CALLBACK ClassWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Message translated;
    switch (message) {
    case WM_CLOSE: translated = {MessageKind::Close, 0}; break;
    case WM_DESTROY: translated = {MessageKind::Destroy, 0}; break;
    case WM_KEYDOWN: translated = {MessageKind::KeyDown, static_cast<int>(wParam)}; break;
    case WM_KEYUP: translated = {MessageKind::KeyUp, static_cast<int>(wParam)}; break;
    case WM_LBUTTONDOWN:
        // A drag that leaves the window still reaches it, up to the button's release.
        SetCapture(window);
        translated = {MessageKind::PointerDown, 0};
        break;
    case WM_MOUSEMOVE: translated = {MessageKind::PointerMove, 0}; break;
    case WM_LBUTTONUP:
        ReleaseCapture();
        translated = {MessageKind::PointerUp, 0};
        break;
    default: break;
    }
    if (IsPointerMessage(translated.kind)) {
        // Client coordinates, signed: a captured pointer may be left of or above the window.
        translated.x = static_cast<short>(LOWORD(lParam));
        // The cast to short brings the sign back: a low word of 0xFFFB is -5, where without it the
        // pointer would seem to be at 65531.
        translated.y = static_cast<short>(HIWORD(lParam));
    }
    // A true result from the procedure stops the default handling. This matters for WM_CLOSE,
    // which the default procedure answers by destroying the window.
    if (translated.kind != MessageKind::None && g_procedure != nullptr && g_procedure(translated)) {
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

WindowProcedure win32::ClassProcedure() {
    return g_procedure;
}

ModuleHandle OwnModule() { return reinterpret_cast<ModuleHandle>(GetModuleHandleW(nullptr)); }

bool RegisterWindowClass(ModuleHandle module, const char16_t* className, WindowProcedure procedure) {
    g_procedure = procedure;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // CS_OWNDC gives the window a device context of its own for its whole life, which suits an
    // OpenGL context bound to it; the other two styles repaint the whole window when its size
    // changes.
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = ClassWindowProcedure;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = reinterpret_cast<HINSTANCE>(module);
    windowClass.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32517)); // IDI_WINLOGO
    windowClass.hIconSm = windowClass.hIcon;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    // A stock object belongs to the system and is not deleted here.
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = Wide(className);
    if (RegisterClassExW(&windowClass) == 0) {
        DebugOutput("window: cannot register the window class: " + WindowSystemError() + "\n");
        return false;
    }
    return true;
}

// The system refuses to unregister a class that still has a window, so DestroyDemoWindow comes
// first.
void UnregisterWindowClass(const char16_t* className, ModuleHandle module) {
    UnregisterClassW(Wide(className), reinterpret_cast<HINSTANCE>(module));
    g_procedure = nullptr;
}

std::string WindowSystemError() {
    // Read before anything else, since further system calls may overwrite the code; for the same
    // reason callers should ask right after the failure.
    const DWORD code = GetLastError();
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`, hence
    // the cast of a pointer to a pointer. IGNORE_INSERTS leaves placeholders such as %1 alone, as
    // no arguments are passed for them.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    // Stands when the system has no text for the code: code 5 would give "error 5".
    std::string result = "error " + std::to_string(code);
    if (length != 0 && text != nullptr) {
        result = Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
        // System messages end in a line break, which would split the callers' one-line reports.
        while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' ')) {
            result.pop_back();
        }
    }
    LocalFree(text);
    return result;
}

ScreenSize PrimaryScreenSize() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

bool SwitchDisplayMode(int width, int height) {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    mode.dmBitsPerPel = 32;
    // Only the members named here count; the refresh rate is left to the system.
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    // CDS_FULLSCREEN makes the change temporary: the registry keeps the desktop mode, which is
    // what RestoreDisplayMode returns to.
    const LONG result = ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN);
    if (result != DISP_CHANGE_SUCCESSFUL) {
        DebugOutput("window: the display cannot show " + std::to_string(width) + "x" + std::to_string(height) +
                    " (result " + std::to_string(result) + ")\n");
        return false;
    }
    g_modeSwitched = true;
    return true;
}

void RestoreDisplayMode() {
    if (g_modeSwitched) {
        ChangeDisplaySettingsW(nullptr, 0); // back to the mode in the registry
        g_modeSwitched = false;
    }
}

// A popup has no frame, so width and height are also the size of the drawing area. WS_VISIBLE is
// left out, which keeps the window hidden until ShowAndFocus.
WindowHandle CreateDemoWindow(const char16_t* className, const char16_t* title, int x, int y, int width,
                              int height, ModuleHandle module) {
    HWND window = CreateWindowExW(WS_EX_APPWINDOW, Wide(className), Wide(title),
                                  WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, x, y, width, height, nullptr, nullptr,
                                  reinterpret_cast<HINSTANCE>(module), nullptr);
    if (window == nullptr) {
        DebugOutput("window: cannot create the window: " + WindowSystemError() + "\n");
    }
    // The platform's window handle is the HWND itself.
    return reinterpret_cast<WindowHandle>(window);
}

void ShowAndFocus(WindowHandle window) {
    if (window == nullptr) {
        return;
    }
    const HWND handle = reinterpret_cast<HWND>(window);
    ShowWindow(handle, SW_SHOW);
    SetForegroundWindow(handle);
    SetFocus(handle);
}

// DestroyWindow delivers WM_DESTROY before it returns, so the demo's procedure hears of it during
// this call, provided the class procedure is still set.
void DestroyDemoWindow(WindowHandle window) {
    if (window != nullptr) {
        DestroyWindow(reinterpret_cast<HWND>(window));
    }
}

// The system counts these calls rather than storing a state: after two hides it takes two shows to
// bring the cursor back.
void ShowCursor(bool show) { ::ShowCursor(show ? TRUE : FALSE); }

} // namespace platform
