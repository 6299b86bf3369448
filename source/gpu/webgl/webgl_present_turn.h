#pragma once

namespace gpu {

// The demo's loop blocks; each present hands the browser its turn. With a sync interval of 1 or
// more the turn lasts until the browser has composited the frame (the screen's pace). With 0 it
// lasts until the browser has run its pending events, and until the frame before this one has been
// drawn by the browser's GPU process, so that frames never queue up there.
void AwaitBrowserTurn(bool waitForFrame);

} // namespace gpu
