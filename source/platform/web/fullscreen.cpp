#include "platform/web/page_window.h"
#include "platform/window.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <array>
#include <string>

// Full screen in a browser is the Fullscreen API: the page keeps its display mode and the canvas's
// drawing buffer is scaled to the screen. Browsers grant it only inside a user gesture, so the
// configuration dialog asks for it in the click on "Demo" (Module.fullscreenRequest, a promise of
// the refusal's words, empty when granted); here the demo learns what came of it.

// 1 when the page is full screen; otherwise 0 with the browser's reason in `reason`. Without a
// request from the dialog it asks itself, which the browser refuses outside a user gesture.
EM_ASYNC_JS(int, AwaitFullscreen, (char* reason, int reasonSize), {
    if (typeof document == "undefined") {
        stringToUTF8("there is no page to show full screen", reason, reasonSize);
        return 0;
    }
    var request = Module.fullscreenRequest;
    Module.fullscreenRequest = null;
    if (!request) {
        request = Promise.resolve().then(function() {
            return document.documentElement.requestFullscreen();
        }).then(function() { return ""; }, function(error) { return String((error && error.message) || error); });
    }
    var refusal = await request;
    if (!refusal && document.fullscreenElement) return 1;
    stringToUTF8(refusal || "the page left full screen again", reason, reasonSize);
    return 0;
});

// Escape was locked for the demo while full screen (page_dialogs.js); the lock goes with it.
EM_JS(void, UnlockEscape, (), {
    if (typeof navigator != "undefined" && navigator.keyboard && typeof navigator.keyboard.unlock == "function") {
        navigator.keyboard.unlock();
    }
});

namespace platform {
namespace {

bool g_modeSwitched = false;

} // namespace

bool SwitchDisplayMode(int width, int height) {
    std::array<char, 256> reason{};
    if (AwaitFullscreen(reason.data(), static_cast<int>(reason.size())) == 0) {
        web::ReportWindowFailure("cannot show " + std::to_string(width) + "x" + std::to_string(height) +
                                 " full screen: " + reason.data());
        return false;
    }
    g_modeSwitched = true;
    return true;
}

void RestoreDisplayMode() {
    if (!g_modeSwitched) {
        return;
    }
    // The user may have left full screen already (Escape held); leaving it again changes nothing.
    UnlockEscape();
    emscripten_exit_fullscreen();
    g_modeSwitched = false;
}

} // namespace platform
