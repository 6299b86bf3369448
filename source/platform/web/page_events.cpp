#include "platform/web/page_window.h"
#include "platform/web/virtual_keys.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

// The keys of the whole page (the canvas need not have the focus), the page going away and the
// canvas losing its graphics, turned into the window's messages. The callbacks run only when the demo's loop has handed control to the
// browser, never in the middle of it, so they only queue.

extern "C" {
// The page is being closed or left: the window is asked to close.
EMSCRIPTEN_KEEPALIVE void web_page_closing() { platform::web::QueueMessage({platform::MessageKind::Close, 0}); }
// The canvas lost its graphics: the window is asked to close as well.
EMSCRIPTEN_KEEPALIVE void web_page_context_lost() {
    platform::web::QueueMessage({platform::MessageKind::Close, 0});
}
}

// Leaving the page for good or into the back-forward cache; "beforeunload" is not sent on every
// way out (mobile browsers closing a tab), "pagehide" is.
EM_JS(void, ListenForPageHide, (int listen), {
    if (typeof window == "undefined") return;
    if (!Module.webPageHideListener) Module.webPageHideListener = function() { _web_page_closing(); };
    if (listen) window.addEventListener("pagehide", Module.webPageHideListener);
    else window.removeEventListener("pagehide", Module.webPageHideListener);
});

// The browser took the canvas's WebGL context away (a reset of its graphics, too many contexts, the
// page's own WEBGL_lose_context): nothing can be drawn any more, so the window is asked to close and
// the demo ends the way it always does, its music stopped with it. The page tells the viewer why.
// The event's default is left alone, as the graphics layer's own listener leaves it: the demo never
// waits for the context to come back. A listener of its own, so that removing it leaves the graphics
// layer's in place (Emscripten's callbacks for an event are removed all at once).
EM_JS(void, ListenForContextLoss, (int listen), {
    var canvas = typeof document != "undefined" ? document.getElementById("canvas") : null;
    if (!canvas) return;
    if (!Module.webContextLostListener) Module.webContextLostListener = function() { _web_page_context_lost(); };
    if (listen) canvas.addEventListener("webglcontextlost", Module.webContextLostListener);
    else canvas.removeEventListener("webglcontextlost", Module.webContextLostListener);
});

namespace platform::web {
namespace {

// Keys pressed with Ctrl or the Meta key stay the browser's and the system's own shortcuts (closing
// the tab, the developer tools); every other key the demo is given is kept from the browser, which
// would otherwise scroll on Space or open its help on F1.
bool KeepFromBrowser(const EmscriptenKeyboardEvent& event) { return !event.ctrlKey && !event.metaKey; }

// A held key repeats as further KeyDown messages, as on Windows.
EM_BOOL OnKey(int eventType, const EmscriptenKeyboardEvent* event, void*) {
    const int code = VirtualKeyFromBrowser(event->key, event->code, static_cast<unsigned>(event->keyCode));
    if (code == 0 || IsSystemKey(code, event->altKey != 0)) {
        return EM_FALSE;
    }
    QueueMessage({eventType == EMSCRIPTEN_EVENT_KEYDOWN ? MessageKind::KeyDown : MessageKind::KeyUp, code});
    return KeepFromBrowser(*event) ? EM_TRUE : EM_FALSE;
}

const char* OnBeforeUnload(int, const void*, void*) {
    web_page_closing();
    return nullptr; // no "leave this page?" question
}

} // namespace

void ListenToPage() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, OnKey);
    emscripten_set_beforeunload_callback(nullptr, OnBeforeUnload);
    ListenForContextLoss(1);
    ListenForPageHide(1);
}

void StopListeningToPage() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, nullptr);
    emscripten_set_beforeunload_callback(nullptr, nullptr);
    ListenForContextLoss(0);
    ListenForPageHide(0);
}

} // namespace platform::web
