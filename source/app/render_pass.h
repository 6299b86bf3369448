#pragma once

// The once-only latch of the fade-out: set when the fade to black starts, after 51 s of demo time,
// and never cleared by the demo, so seeking back never brings the picture back.
bool FadeOutStarted();
// Clears the latch. The demo never does; tests that run the timeline more than once do.
void ResetFadeOutLatch();
// Puts the latch as a run from the start leaves it at an earlier moment: demo-debug's seeks, which
// bring back the whole state of that moment.
void SetFadeOutLatch(bool started);

// When the fades happen, in seconds of demo time.
inline constexpr float kFadeInEnd = 6.0f;
inline constexpr float kFadeOutStart = 51.0f;
// Opacity per second of demo time of both fades (about six seconds from one end to the other).
inline constexpr float kFadeSpeed = 0.1667f;
