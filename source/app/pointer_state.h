#pragma once

// The pointer as the window procedure leaves it for the frame tick, like the key table: where it
// is (window pixels from the top-left corner), whether the primary button is down, and what
// happened since the frame tick last looked (which it then clears).
struct PointerState {
    int x = 0;
    int y = 0;
    bool held = false;
    bool pressed = false;
    bool released = false;
    bool moved = false;
};
