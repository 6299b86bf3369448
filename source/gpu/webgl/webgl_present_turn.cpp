#include "gpu/webgl/webgl_present_turn.h"

#include <emscripten/emscripten.h>

// A zero-delay message, not a timer, since timers wait at least 4 ms when nested. Without the
// screen's pace WebGL calls return long before the GPU process has drawn them: unchecked, a frame
// every few milliseconds piles seconds of work up there, and everything else the browser draws (its
// paints, a screenshot) waits behind it. One fence a frame keeps at most one frame in flight.
// A browser that gives the page no frame callbacks leaves the frames paced by a timer instead: the
// page's presence (page_presence.js) says how long a frame waits for one.
extern "C" double web_presence_frame_wait_milliseconds();

EM_ASYNC_JS(void, AwaitTurn, (int waitForFrame, double mostMilliseconds), {
    var presence = Module.pagePresence;
    if (waitForFrame) {
        await presence.frameTurn(mostMilliseconds);
        return;
    }
    var message = () => new Promise(resolve => {
        var channel = new MessageChannel();
        channel.port1.onmessage = () => resolve();
        channel.port2.postMessage(0);
    });
    var gl = typeof GLctx != "undefined" ? GLctx : null;
    var previous = Module.presentFence || null;
    Module.presentFence = gl && !gl.isContextLost() ? gl.fenceSync(gl.SYNC_GPU_COMMANDS_COMPLETE, 0) : null;
    if (gl) gl.flush();
    await message();
    if (previous) {
        // A browser may tell a fence's status only between its frames (Firefox does): until the
        // frame before is drawn, this one waits for the browser's next frame, a quarter of a second
        // at most whatever the fence says.
        var since = performance.now();
        while (!gl.isContextLost() && gl.getSyncParameter(previous, gl.SYNC_STATUS) !== gl.SIGNALED &&
               performance.now() - since < 250) {
            await presence.frameTurn(Math.min(mostMilliseconds, 250 - (performance.now() - since)));
        }
        gl.deleteSync(previous);
    }
});

namespace gpu {

void AwaitBrowserTurn(bool waitForFrame) { AwaitTurn(waitForFrame ? 1 : 0, web_presence_frame_wait_milliseconds()); }

} // namespace gpu
