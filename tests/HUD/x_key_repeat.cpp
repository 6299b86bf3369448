/*
 * Switches off server-wide key auto-repeat, silently doing nothing without a display.
 */
#include "x_key_repeat.h"

#include <X11/Xlib.h>

void TurnKeyRepeatOff() {
    if (Display* display = XOpenDisplay(nullptr)) {
        XAutoRepeatOff(display);
        XSync(display, False);
        XCloseDisplay(display);
    }
}
