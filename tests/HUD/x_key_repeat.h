#pragma once

// Turns key repeat off on the X server of DISPLAY (the test's own server). Apart from the test,
// because Xlib's names clash with the demo's.
void TurnKeyRepeatOff();
