#include "platform/message_pump.h"

#include "platform/file_watch.h"
#include "platform/sdl/video.h"
#include "platform/sdl/virtual_keys.h"

#include <SDL.h>

namespace platform {
namespace {

bool g_quitPosted = false;

Message KeyMessage(const SDL_KeyboardEvent& key) {
    const int code = VirtualKeyFromSdl(key.keysym.sym, key.keysym.scancode);
    if (code == 0 || IsSystemKey(code, key.keysym.mod)) {
        return {};
    }
    return {key.type == SDL_KEYDOWN ? MessageKind::KeyDown : MessageKind::KeyUp, code};
}

Message PointerMessage(MessageKind kind, int x, int y) {
    Message message{kind, 0};
    message.x = x;
    message.y = y;
    return message;
}

// Touches reach the window as the mouse events SDL makes of them.
Message Translate(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT) {
            return {};
        }
        return PointerMessage(event.type == SDL_MOUSEBUTTONDOWN ? MessageKind::PointerDown : MessageKind::PointerUp,
                              event.button.x, event.button.y);
    case SDL_MOUSEMOTION: {
        // Only the latest of the moves already queued counts.
        SDL_Event latest = event;
        SDL_Event later;
        while (SDL_PeepEvents(&later, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION) == 1) {
            latest = later;
        }
        return PointerMessage(MessageKind::PointerMove, latest.motion.x, latest.motion.y);
    }
    case SDL_QUIT:
        return {MessageKind::Quit, 0};
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return KeyMessage(event.key);
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            return {MessageKind::Close, 0};
        }
        return {};
    default:
        return {};
    }
}

} // namespace

bool PeekAndDispatchMessage(Message& message) {
    // A posted quit comes first, so the loop ends before another frame whatever else is queued.
    if (g_quitPosted) {
        g_quitPosted = false;
        message = {MessageKind::Quit, 0};
        return true;
    }
    SDL_Event event;
    if (SDL_WasInit(SDL_INIT_EVENTS) != 0 && SDL_PollEvent(&event) != 0) {
        message = Translate(event);
    } else if (const char* path = TakeFileChange()) {
        // Files are watched whether or not there is a window (a headless run reloads as well).
        message = {MessageKind::FileChanged, 0, path};
    } else {
        return false;
    }
    const MessageKind kind = message.kind;
    if (kind != MessageKind::None && kind != MessageKind::Quit) {
        if (const WindowProcedure procedure = sdl::ClassProcedure()) {
            procedure(message);
        }
    }
    return true;
}

void PostQuitMessage(int) {
    // A flag, not a queue: two posts before the next call give one quit, and the exit code is
    // dropped.
    g_quitPosted = true;
}

} // namespace platform
