#pragma once

#include "scene/math.h"

class Application;

// After this demo time the main scene is seen through views that swing towards "Spaceship 02".
inline constexpr float kTrackingStartTime = 44.0f;
// Seconds the planet's and the ships' views take to swing from straight ahead onto the ship.
inline constexpr float kTrackingSwingSeconds = 5.0f;
// The eye the ships and the tracking views are seen from.
inline constexpr Float4 kShipViewEye{0.0f, 0.0f, -3.0f, 1.0f};
// The scene slot of the ship every tracking view follows ("Spaceship 02").
inline constexpr int kTrackedShipSlot = 1;

// True when the current scene is the main scene and `demoTime` is past the start of the tracking.
bool TrackingViewActive(const Application* app, float demoTime);

// The ships' view before the tracking: from (0, 0, -3) straight down +z.
Float4x4 ShipForwardView();

// The view from (0, 0, -3) that turns, easing in and out over the five seconds after 44 s of the
// application's clock, from straight ahead at the tracked ship's depth onto the ship itself, and
// follows it from then on. A missing ship slot is reported and the gaze stays straight ahead.
Float4x4 ShipTrackingView(const Application* app);

// The view from (0, 0, -3) towards `target`, upright.
Float4x4 ViewFromShipEyeTowards(Float4 target);

// Where the tracked ship of the current scene is; false (after the scene's report) when it is
// missing.
bool TrackedShipPosition(const Application* app, Float4* position);
