/*
 * Checks the ships' flight along their splines, their roll about their own length, and the view
 * that swings onto the second ship. Flight state lives in the ship: Update advances m_t by the
 * time step once the start time has passed, then writes the position, the look-ahead point and the
 * transform's rotation. WorldMatrix takes those stored values and adds the roll for whatever demo
 * time it is given, so Update has to run first. The tracking view instead reads its clock from the
 * application and the tracked position from the second ship's transform.
 */
#include "built_scenes.h"
#include "content/spaceship_component.h"
#include "content/tracking_view.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using content_test::BuiltScenes;
using testing_support::MessageCapture;
using testing_support::ShownMessage;

// Flight is tested with this fixed step, while a step of zero is used to place a ship without
// advancing it.
constexpr float kFrame = 1.0f / 60.0f;

void ExpectNear(Float3 actual, Float3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

void ExpectNear(Float4 actual, Float4 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
    EXPECT_NEAR(actual.w, expected.w, tolerance) << "w";
}

void ExpectNear(const Float4x4& actual, const Float4x4& expected, float tolerance) {
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        ExpectNear(actual.rows[row], expected.rows[row], tolerance);
    }
}

// Runs one ship's update frame by frame at 60 frames per second, from `from` to `to` seconds.
void Fly(SpaceshipComponent& ship, float from, float to) {
    // Frames are counted in whole numbers, so back-to-back calls neither skip nor repeat one: 0 to
    // 29 s runs frames 1 to 1740, and a following call from 29 s begins at 1741. It also keeps
    // rounding errors from building up in the demo time.
    const int first = static_cast<int>(std::lround(from * 60.0f));
    const int last = static_cast<int>(std::lround(to * 60.0f));
    for (int frame = first + 1; frame <= last; ++frame) {
        ship.Update(kFrame, static_cast<float>(frame) / 60.0f);
    }
}

// Where the ship's nose (its model's -z axis) and its top (+y) point in the world.
Float3 NoseDirection(const TransformComponent& transform) {
    // The w of 0 marks a direction. The result is in world space but leaves out the roll, which is
    // not part of the transform's rotation.
    return ToFloat3(RotateVector({0, 0, -1, 0}, transform.m_rotation));
}
Float3 TopDirection(const TransformComponent& transform) {
    return ToFloat3(RotateVector({0, 1, 0, 0}, transform.m_rotation));
}

TEST(SpaceshipFlight, StandsStillUntilItsStartTime) {
    BuiltScenes built;
    const auto ship = built.Component<SpaceshipComponent>("Spaceship 01");
    const auto transform = built.Component<TransformComponent>("Spaceship 01");
    // The start time itself, 21 s, still counts as waiting; movement needs a later time.
    for (const float demoTime : {0.0f, 20.0f, 21.0f}) {
        ship->Update(kFrame, demoTime);
    }
    EXPECT_EQ(ship->m_t, 0.0f);
    ExpectNear(transform->m_position, {30, 0, 0, 1}, 0.0f);
    // An all-zero quaternion is no valid rotation, so it shows that Update has not touched the
    // transform yet.
    ExpectNear(transform->m_rotation, {0, 0, 0, 0}, 0.0f);
}

TEST(SpaceshipFlight, QuarterSegmentPerSecondUntilTheEndOfThePath) {
    BuiltScenes built;
    const auto ship = built.Component<SpaceshipComponent>("Spaceship 01");
    const auto transform = built.Component<TransformComponent>("Spaceship 01");
    Fly(*ship, 0.0f, 29.0f);
    // Eight seconds after the start at 21 s, a quarter segment per second gives 8 * 0.25 = 2. The
    // tolerance covers the rounding of many small additions and about one frame of delay.
    EXPECT_NEAR(ship->m_t, 2.0f, 0.005f);
    // Four segments take 16 s: at 37 s the ship has reached the sixth control point and stays.
    Fly(*ship, 29.0f, 37.05f);
    ExpectNear(transform->m_position, {60, 0, -600, 1}, 1e-3f);
    const Float4 parked = transform->m_position;
    Fly(*ship, 37.05f, 45.0f);
    // The parameter keeps growing after the path's end at 4, reaching (45 - 21) * 0.25 = 6, so it
    // is the lookup on the path that has to be limited and not m_t.
    EXPECT_NEAR(ship->m_t, 6.0f, 0.01f);
    ExpectNear(transform->m_position, parked, 0.0f);
}

TEST(SpaceshipFlight, StandingClockMovesNothing) {
    BuiltScenes built;
    const auto ship = built.Component<SpaceshipComponent>("Spaceship 01");
    Fly(*ship, 20.0f, 25.0f);
    const float t = ship->m_t;
    for (int i = 0; i < 10; ++i) {
        // The demo time is well past the start, so only the zero time step can keep the ship in
        // place.
        ship->Update(0.0f, 25.0f);
    }
    EXPECT_EQ(ship->m_t, t);
}

TEST(SpaceshipFlight, PositionAndLookAheadOnThePath) {
    struct Case {
        float t;
        float position;
        float lookAt;
    };
    // The look-ahead is a tenth of a segment on, but never past the end of the path.
    const std::vector<Case> cases = {{0.3f, 0.3f, 0.4f}, {1.5f, 1.5f, 1.6f}, {3.95f, 3.95f, 4.0f}, {4.0f, 4.0f, 4.0f},
                                     {7.0f, 4.0f, 4.0f}};
    BuiltScenes built;
    const auto ship = built.Component<SpaceshipComponent>("Spaceship 01");
    const Spline& path = *ship->m_spline;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        // Setting m_t by hand and updating with a zero step evaluates the path at exactly this
        // parameter.
        ship->m_t = c.t;
        ship->Update(0.0f, 30.0f);
        // Even 7.0, far past the end, is left as it is; only the values used for the lookup are
        // held at 4.
        EXPECT_EQ(ship->m_t, c.t);
        ExpectNear(ship->m_position, path.GetPoint(c.position), 0.0f);
        ExpectNear(ship->m_lookAt, path.GetPoint(c.lookAt), 0.0f);
    }
    ExpectNear(ship->m_lookAt, {60, 0, -600}, 1e-3f);
}

TEST(SpaceshipFlight, FliesNoseFirstWithTheWingsLevel) {
    BuiltScenes built;
    for (const char* name : {"Spaceship 01", "Spaceship 03", "Spaceship 04", "Spaceship 05", "Spaceship 02", "Spaceship 06"}) {
        SCOPED_TRACE(name);
        const auto ship = built.Component<SpaceshipComponent>(name);
        const auto transform = built.Component<TransformComponent>(name);
        for (const float t : {0.2f, 1.0f, 2.5f, 3.5f}) {
            SCOPED_TRACE(t);
            ship->m_t = t;
            // A late demo time is needed because a ship that has not started yet is not placed at
            // all.
            ship->Update(0.0f, 50.0f);
            const Float3 travel = Normalize(ship->m_lookAt - ship->m_position);
            const Float4 q = transform->m_rotation;
            // The rotation has to be a unit quaternion, or rotating with it would also stretch the
            // ship.
            EXPECT_NEAR(Dot4(q, q), 1.0f, 1e-5f);
            ExpectNear(NoseDirection(*transform), travel, 1e-4f);
            // The paths are (nearly) level, so the ship stays upright.
            EXPECT_GT(TopDirection(*transform).y, 0.999f);
            // The world matrix carries the nose the same way (before the roll, which keeps it).
            const Float4 nose = Transform({0, 0, -1, 0}, ship->WorldMatrix(0.0f));
            ExpectNear(Normalize(ToFloat3(nose)), travel, 1e-4f);
            // The nose vector has length 1 and a w of 0, so translation cannot affect it and the
            // length that remains is the model's scale of 0.25.
            EXPECT_NEAR(Length(ToFloat3(nose)), 0.25f, 1e-5f);
            // With a w of 1 the model's origin picks up the translation and must land on the
            // stored position.
            const Float4 origin = Transform({0, 0, 0, 1}, ship->WorldMatrix(0.0f));
            ExpectNear(ToFloat3(origin), ship->m_position, 1e-4f);
        }
    }
}

TEST(SpaceshipFlight, KeepsItsLastHeadingAtTheEndOfThePath) {
    BuiltScenes built;
    const auto ship = built.Component<SpaceshipComponent>("Spaceship 02");
    const auto transform = built.Component<TransformComponent>("Spaceship 02");
    Fly(*ship, 39.0f, 55.9f);
    // The two assertions make sure that the path's end is crossed between the calls. Past it the
    // position and the look-ahead point coincide, so there is no direction of travel to derive a
    // heading from and the previous one has to stay.
    ASSERT_LT(ship->m_t, 4.0f);
    const Float4 before = transform->m_rotation;
    Fly(*ship, 55.9f, 60.0f);
    ASSERT_GT(ship->m_t, 4.0f);
    ExpectNear(transform->m_rotation, before, 1e-3f);
    // The last segment runs towards -x: the parked ship still points that way, upright.
    EXPECT_LT(NoseDirection(*transform).x, -0.99f);
    EXPECT_GT(TopDirection(*transform).y, 0.99f);
}

// The quaternion of a turn by `angle` about the ship's z axis.
Float4 RollAbout(float angle) { return {0.0f, 0.0f, std::sin(0.5f * angle), std::cos(0.5f * angle)}; }

TEST(SpaceshipRoll, ManoeuvreTable) {
    BuiltScenes built;
    const Spline& blend = *built.Component<SpaceshipComponent>("Spaceship 01")->m_spline;  // roll at 23 s
    const Spline& full = *built.Component<SpaceshipComponent>("Spaceship 04")->m_spline;   // roll at 35 s
    const Spline& back = *built.Component<SpaceshipComponent>("Spaceship 02")->m_spline;   // roll at 43 s
    const float quarter = 0.7853982f;
    const float half = 1.5707964f;
    struct Case {
        const char* label;
        const Spline* path;
        float demoTime;
        Float4 expected;
    };
    // Each roll lasts five seconds. The case at 36.25 s is a quarter of the way through, where
    // 6u^5 - 15u^4 + 10u^3 gives 0.103515625; it alone tells this easing from a linear one,
    // because both give 0.5 at the halfway point.
    const std::vector<Case> cases = {
        {"blend: before the roll, the resting angle 0", &blend, 22.0f, RollAbout(0.0f)},
        {"blend: at the roll start, the roll-from orientation", &blend, 23.0f, {0, 0, 0, 1}},
        {"blend: halfway, -22.5 degrees", &blend, 25.5f, RollAbout(-0.5f * quarter)},
        {"blend: after the roll, held at -45 degrees", &blend, 40.0f, RollAbout(-quarter)},
        {"full: before the roll, the resting angle", &full, 30.0f, RollAbout(half)},
        {"full: at the roll start, still the resting angle", &full, 35.0f, RollAbout(half)},
        {"full: a quarter of the time, smootherstep 0.103515625", &full, 36.25f,
         RollAbout(0.103515625f * 6.2831855f + half)},
        {"full: halfway, half a turn", &full, 37.5f, RollAbout(0.5f * 6.2831855f + half)},
        {"full: held after a whole turn", &full, 41.0f, RollAbout(6.2831855f + half)},
        {"back: resting at +45 degrees", &back, 42.0f, RollAbout(quarter)},
        {"back: halfway, +22.5 degrees", &back, 45.5f, RollAbout(0.5f * quarter)},
        {"back: level when done", &back, 50.0f, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Components are compared directly, so the sign matters: after the whole turn the expected
        // quaternion is the negative of the resting one, although both describe the same
        // orientation.
        ExpectNear(RollQuaternion(*c.path, c.demoTime), c.expected, 2e-6f);
    }
}

TEST(SpaceshipRoll, TheRollTurnsTheShipAboutItsOwnLength) {
    BuiltScenes built;
    const auto ship = built.Component<SpaceshipComponent>("Spaceship 04");
    ship->m_t = 1.0f;
    ship->Update(0.0f, 50.0f);
    const Float3 travel = Normalize(ship->m_lookAt - ship->m_position);
    // Halfway through the full roll (37.5 s) the ship is upside down, with a quarter turn resting
    // angle on top: its top points sideways and its nose still along the path.
    const Float4x4 world = ship->WorldMatrix(37.5f);
    ExpectNear(Normalize(ToFloat3(Transform({0, 0, -1, 0}, world))), travel, 1e-4f);
    EXPECT_NEAR(Normalize(ToFloat3(Transform({0, 1, 0, 0}, world))).y, 0.0f, 1e-4f);
    // Before the roll begins, the resting quarter turn alone already lays the top sideways.
    const Float4x4 level = ship->WorldMatrix(10.0f);
    EXPECT_NEAR(Normalize(ToFloat3(Transform({0, 1, 0, 0}, level))).y, 0.0f, 1e-4f);
    // A whole turn must bring the top back to where it was before the roll. Comparing directions
    // avoids the sign change that a full turn causes in the quaternion.
    const Float4x4 done = ship->WorldMatrix(45.0f);
    ExpectNear(Normalize(ToFloat3(Transform({0, 1, 0, 0}, done))), Normalize(ToFloat3(Transform({0, 1, 0, 0}, level))),
               1e-4f);
}

TEST(TrackingView, SwingsOntoTheSecondShipOverFiveSeconds) {
    BuiltScenes built;
    const auto tracked = built.Component<TransformComponent>("Spaceship 02");
    tracked->m_position = {-20, 0, 30, 1};
    struct Case {
        double clock;
        Float4 target;
    };
    // The target moves in a straight line from 44 s to 49 s and then stays on the ship: at 46.5 s
    // half the swing is done, so x = 0.5 * -20 = -10.
    const std::vector<Case> cases = {
        {44.0, {0, 0, 30, 1}}, {46.5, {-10, 0, 30, 1}}, {49.0, {-20, 0, 30, 1}}, {58.0, {-20, 0, 30, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        // Neither view function takes a time, so the swing is driven through the application's
        // clock.
        built.app.m_avSync.m_demoTime = c.clock;
        const Float4x4 expected = LookToLH({0, 0, -3, 1}, c.target - Float4{0, 0, -3, 1}, {0, 1, 0, 0});
        ExpectNear(ShipTrackingView(&built.app), expected, 1e-6f);
        // Another ship than the tracked one is asked, to show that the view does not depend on
        // which ship supplies it.
        ExpectNear(built.Component<SpaceshipComponent>("Spaceship 05")->GetTrackingView(), expected, 1e-6f);
    }
    // The eye stays at (0, 0, -3).
    built.app.m_avSync.m_demoTime = 47.0;
    const Float4x4 view = ShipTrackingView(&built.app);
    // A view matrix maps its own eye point to the origin, whatever the gaze is in the middle of
    // the swing.
    ExpectNear(Transform({0, 0, -3, 1}, view), {0, 0, 0, 1}, 1e-5f);
}

TEST(TrackingView, OnlyInTheMainSceneAfter44Seconds) {
    BuiltScenes built;
    struct Case {
        bool mainScene;
        float demoTime;
        bool active;
    };
    // The limit is strict: exactly 44 s is still inactive and 44.01 s is active. The last case has
    // a late enough time but the wrong scene.
    const std::vector<Case> cases = {{true, 43.0f, false}, {true, 44.0f, false}, {true, 44.01f, true},
                                     {true, 59.0f, true},  {false, 50.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.demoTime);
        built.app.m_currentScene = c.mainScene ? built.app.m_scene02 : built.app.m_scene01;
        EXPECT_EQ(TrackingViewActive(&built.app, c.demoTime), c.active);
    }
    // A null application is accepted and simply means that tracking is off.
    EXPECT_FALSE(TrackingViewActive(nullptr, 50.0f));
}

TEST(TrackingView, WithoutTheSecondShipTheGazeStaysAheadAfterTheReport) {
    BuiltScenes built;
    // Index 1 holds the second ship, the one being tracked.
    built.Main().m_spaceship[1] = nullptr;
    built.app.m_avSync.m_demoTime = 50.0;
    MessageCapture messages;
    ExpectNear(ShipTrackingView(&built.app), ShipForwardView(), 0.0f);
    EXPECT_EQ(messages.Messages(), (std::vector<ShownMessage>{{nullptr, "m_spaceship is null", "Error"}}));
    // The forward gaze (0, 0, 3) leads from the eye at z = -3 to the origin, the same direction
    // the swing starts from.
    ExpectNear(ShipForwardView(), LookToLH({0, 0, -3, 1}, {0, 0, 3, 0}, {0, 1, 0, 0}), 0.0f);
}

TEST(SpaceshipConstruction, PlacesTheShipAndReportsAMissingCamera) {
    Application app;
    Scene scene(&app, "Scene02", 2);
    const auto object = std::make_shared<GameObject>("Ship");
    const auto transform = std::make_shared<TransformComponent>(&app);
    // The transform has to be attached before the ship is built, because the constructor looks it
    // up on the object and writes the starting position into it.
    object->AddComponent(transform);
    MessageCapture messages;
    const auto ship = std::make_shared<SpaceshipComponent>(&app, object, &scene, Float3{1, 2, 3});
    ExpectNear(transform->m_position, {1, 2, 3, 1}, 0.0f);
    EXPECT_EQ(ship->m_transform, transform);
    EXPECT_EQ(ship->m_gameObject, object);
    // The scene has no camera, which is reported but does not stop the construction.
    EXPECT_EQ(messages.Messages(), (std::vector<ShownMessage>{{nullptr, "Could not get active camera", "Error"}}));
    // Without a path the ship neither moves nor draws.
    ship->Update(kFrame, 100.0f);
    EXPECT_EQ(ship->m_t, 0.0f);
    EXPECT_FALSE(ship->Draw(kFrame, 100.0f));
}

} // namespace
