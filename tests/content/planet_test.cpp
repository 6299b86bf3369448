/*
 * Checks how the planet rises and spins with the demo clock, first as plain functions of time and
 * then through the component that applies them. The component tests build both scenes without a
 * GPU and look the planet up by name. Update writes the spin into the planet's transform, while
 * Draw sets the vertical offset even though it returns false here.
 */
#include "built_scenes.h"
#include "content/mars_component.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using content_test::BuiltScenes;
using testing_support::MessageCapture;
using testing_support::ShownMessage;

// The rise lasts 5 s and covers 196 units. At 5.5 s a quarter of the time is gone, so the offset
// is -200 + 98 * (1 - cos 45 degrees), about -171.3.
TEST(PlanetRise, OffsetBelowTheScriptedHeight) {
    struct Case {
        float demoTime;
        float offset;
    };
    // Strictly after 4.25 s; eased in and out; 4 units below from 9.25 s on.
    const std::vector<Case> cases = {{0.0f, -200.0f}, {4.25f, -200.0f}, {5.5f, -200.0f + 98.0f * (1.0f - 0.70710677f)},
                                     {6.75f, -102.0f}, {9.25f, -4.0f}, {20.0f, -4.0f},  {60.0f, -4.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.demoTime);
        EXPECT_NEAR(PlanetRiseOffset(c.demoTime), c.offset, 1e-4f);
    }
    // Rising all the way: never moves down.
    float previous = PlanetRiseOffset(4.0f);
    for (float t = 4.0f; t < 10.0f; t += 0.05f) {
        EXPECT_GE(PlanetRiseOffset(t), previous) << t;
        previous = PlanetRiseOffset(t);
    }
}

TEST(PlanetSpin, TurnsMinus20DegreesPerSecondFrom140) {
    struct Case {
        float demoTime;
        float spin;
    };
    // The angle is 140 - 20 * t degrees, in radians and not wrapped: 10 s gives -60 degrees and 60
    // s gives -1060.
    const std::vector<Case> cases = {{0.0f, 2.443461f}, {7.0f, 0.0f}, {10.0f, -1.0471976f}, {60.0f, -18.500490f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.demoTime);
        EXPECT_NEAR(PlanetSpin(c.demoTime), c.spin, 2e-6f);
    }
}

TEST(PlanetBehaviour, UpdateSpinsThePlanetOfTheCurrentScene) {
    BuiltScenes built;
    const auto planet = built.Component<MarsComponent>("Mars Planet");
    const auto transform = built.Component<TransformComponent>("Mars Planet");
    ASSERT_NE(planet, nullptr);
    EXPECT_EQ(planet->m_yOffset, -4.0f);
    planet->Update(0.016f, 10.0f);
    EXPECT_NEAR(transform->m_spin, -1.0471976f, 2e-6f);
    EXPECT_EQ(transform->m_yaw, 0.0f);
}

TEST(PlanetBehaviour, TheObjectPassDrawsThePlanetAndItsOffsetFollowsTheClock) {
    BuiltScenes built;
    const auto planet = built.Component<MarsComponent>("Mars Planet");
    // No device here, so nothing reaches a GPU, but the object pass reaches the planet's Draw.
    built.Object("Mars Planet")->DrawComponents(0.016f, 6.75f);
    EXPECT_NEAR(planet->m_yOffset, -102.0f, 1e-4f);
    // Set to the risen value first, so that the -200 below must come from this Draw call.
    planet->m_yOffset = -4.0f;
    EXPECT_FALSE(planet->Draw(0.016f, 2.0f));
    EXPECT_EQ(planet->m_yOffset, -200.0f);
}

TEST(PlanetBehaviour, AMissingPlanetSlotIsReportedAndNothingIsTouched) {
    BuiltScenes built;
    const auto planet = built.Component<MarsComponent>("Mars Planet");
    const auto transform = built.Component<TransformComponent>("Mars Planet");
    built.Main().m_mars = nullptr;
    MessageCapture messages;
    planet->Update(0.016f, 10.0f);
    EXPECT_FALSE(planet->Draw(0.016f, 10.0f));
    EXPECT_EQ(transform->m_spin, 0.0f);
    // Update and Draw each report once, with the same text.
    EXPECT_EQ(messages.Messages(), (std::vector<ShownMessage>(2, {nullptr, "Could not get mars", "Error"})));
}

} // namespace
