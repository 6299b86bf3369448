#include "platform/presence.h"
#include "platform/web/page_window.h"

#include <emscripten/emscripten.h>

#include <cmath>

// The page's side is page_presence.js (Module.pagePresence): it follows the page's visibility, its
// freezing and the music output's word on the sound, and counts the time away.
extern "C" {
int web_presence_is_away();
double web_presence_milliseconds_away();
int web_presence_paint_overdue();
}

// Until the demo is back, or a message arrives for the loop (web_presence_wake).
EM_ASYNC_JS(void, AwaitPresence, (), {
    await Module.pagePresence.whenBack();
});

EM_ASYNC_JS(void, AwaitPaint, (), {
    await Module.pagePresence.paintTurn();
});

namespace platform {

std::int64_t NanosecondsAway() {
    return static_cast<std::int64_t>(std::llround(web_presence_milliseconds_away() * 1.0e6));
}

namespace web {

void WaitWhileAway() {
    if (web_presence_is_away() != 0) {
        AwaitPresence();
        return;
    }
    // Frames that do not wait for the screen still let the browser paint now and then.
    if (web_presence_paint_overdue() != 0) {
        AwaitPaint();
    }
}

} // namespace web
} // namespace platform
