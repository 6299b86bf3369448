// The pointer on the canvas turned into the window's messages: the primary button going down on it,
// and the moves and the release on the whole page (a drag goes on outside the canvas, and its
// release is not lost), in the pixels of the canvas's drawing buffer whatever size it is shown at.
// Touches reach the page as these mouse events too. Like the page's other events they only queue.
#include "platform/web/page_window.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

// Where a point of the page's viewport lies on the canvas, in the pixels of its drawing buffer.
// False without a canvas shown.
EM_JS(int, demo_canvas_pixel, (double clientX, double clientY, int* x, int* y), {
    const canvas = typeof document != "undefined" ? document.getElementById("canvas") : null;
    if (!canvas) return 0;
    const box = canvas.getBoundingClientRect();
    if (!(box.width > 0) || !(box.height > 0)) return 0;
    HEAP32[x >> 2] = Math.floor((clientX - box.left) * canvas.width / box.width);
    HEAP32[y >> 2] = Math.floor((clientY - box.top) * canvas.height / box.height);
    return 1;
});

namespace platform::web {
namespace {

constexpr const char* kCanvasTarget = "#canvas";

EM_BOOL OnMouse(int eventType, const EmscriptenMouseEvent* event, void*) {
    MessageKind kind = MessageKind::PointerMove;
    if (eventType == EMSCRIPTEN_EVENT_MOUSEDOWN || eventType == EMSCRIPTEN_EVENT_MOUSEUP) {
        if (event->button != 0) {
            return EM_FALSE;
        }
        kind = eventType == EMSCRIPTEN_EVENT_MOUSEDOWN ? MessageKind::PointerDown : MessageKind::PointerUp;
    }
    Message message{kind, 0};
    if (demo_canvas_pixel(static_cast<double>(event->clientX), static_cast<double>(event->clientY), &message.x,
                          &message.y) == 0) {
        return EM_FALSE;
    }
    QueueMessage(message);
    return EM_FALSE;
}

} // namespace

void ListenToPointer() {
    emscripten_set_mousedown_callback(kCanvasTarget, nullptr, EM_FALSE, OnMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, OnMouse);
}

void StopListeningToPointer() {
    emscripten_set_mousedown_callback(kCanvasTarget, nullptr, EM_FALSE, nullptr);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, nullptr);
}

} // namespace platform::web
