#include "platform/startup_yield.h"

#include <emscripten/emscripten.h>

// The page shows that the demo is starting while the start-up runs, and the browser paints that
// text only when the program hands it a turn that lasts until it has painted (page_presence.js).
EM_ASYNC_JS(void, AwaitPagePaint, (), {
    await Module.pagePresence.paintTurn();
});

namespace platform {
namespace {

// A turn costs up to a frame; one every few tenths of a second keeps the text painted and the page
// answering without lengthening the start-up by more than a few frames.
constexpr double kMillisecondsBetweenTurns = 250.0;

double g_lastTurn = -1.0e9;

} // namespace

void YieldDuringStartUp() {
    const double now = emscripten_get_now();
    if (now - g_lastTurn < kMillisecondsBetweenTurns) {
        return;
    }
    AwaitPagePaint();
    g_lastTurn = emscripten_get_now();
}

} // namespace platform
