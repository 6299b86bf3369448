#include "platform/message_pump.h"

#include "platform/file_watch.h"
#include "platform/win32/class_procedure.h"

#include <windows.h>

namespace platform {
namespace {

Message Translate(const MSG& message) {
    switch (message.message) {
    case WM_QUIT: return {MessageKind::Quit, 0};
    case WM_KEYDOWN: return {MessageKind::KeyDown, static_cast<int>(message.wParam)};
    case WM_KEYUP: return {MessageKind::KeyUp, static_cast<int>(message.wParam)};
    case WM_CLOSE: return {MessageKind::Close, 0};
    case WM_DESTROY: return {MessageKind::Destroy, 0};
    default: return {};
    }
}

} // namespace

bool PeekAndDispatchMessage(Message& message) {
    MSG taken{};
    if (PeekMessageW(&taken, nullptr, 0, 0, PM_REMOVE) == 0) {
        // File changes belong to no window: they come when no window message is waiting.
        const char* path = TakeFileChange();
        if (path == nullptr) {
            return false;
        }
        message = {MessageKind::FileChanged, 0, path};
        if (const WindowProcedure procedure = win32::ClassProcedure()) {
            procedure(message);
        }
        return true;
    }
    // A quit message belongs to no window; everything else goes to its window's procedure.
    if (taken.message != WM_QUIT) {
        TranslateMessage(&taken);
        DispatchMessageW(&taken);
    }
    message = Translate(taken);
    return true;
}

// The :: picks the system's function; without it this one would call itself.
void PostQuitMessage(int exitCode) { ::PostQuitMessage(exitCode); }

} // namespace platform
