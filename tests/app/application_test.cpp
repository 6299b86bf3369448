/*
 * Pins the state that a newly built Application and DemoSettings start from, before anything has
 * been initialised. The scene, renderer and model pointers have to be null, the log closed, and
 * the clock at zero, neither started nor paused. Later tests build on this, filling in just the
 * slots they need.
 */
#include "app/application.h"
#include "app/demo_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(Application, StartsEmptyWithAWaitingClockAndAClosedLog) {
    Application application;
    EXPECT_EQ(application.m_skyboxRenderer, nullptr);
    EXPECT_EQ(application.m_graphics, nullptr);
    EXPECT_EQ(application.m_marsModel, nullptr);
    EXPECT_EQ(application.m_plutoModel, nullptr);
    EXPECT_EQ(application.m_sunModel, nullptr);
    EXPECT_EQ(application.m_spaceshipModel, nullptr);
    EXPECT_EQ(application.m_lightShader, nullptr);
    EXPECT_EQ(application.m_light, nullptr);
    EXPECT_EQ(application.m_hudText, nullptr);
    EXPECT_EQ(application.m_currentScene, nullptr);
    EXPECT_EQ(application.m_scene01, nullptr);
    EXPECT_EQ(application.m_scene02, nullptr);
    EXPECT_EQ(application.m_fadeOverlay, nullptr);
    EXPECT_FALSE(application.m_manualCamera);
    EXPECT_FALSE(application.m_log.is_open());
    EXPECT_FALSE(application.m_avSync.m_started);
    EXPECT_FALSE(application.m_avSync.m_paused);
    EXPECT_EQ(application.m_avSync.m_demoTime, 0.0);
    EXPECT_EQ(application.m_avSync.m_deltaTime, 0.0);
}

// Compares addresses, so putting a member ahead of the clock, or giving the class a virtual
// function, makes this fail.
TEST(Application, ClockIsTheFirstMember) {
    Application application;
    EXPECT_EQ(static_cast<void*>(&application), static_cast<void*>(&application.m_avSync));
}

TEST(DemoSettings, DefaultsArePortraitFullScreenWithVsync) {
    // A const object without an initialiser compiles only because the type supplies its own
    // defaults.
    const DemoSettings settings;
    EXPECT_EQ(settings.width, 1080);
    EXPECT_EQ(settings.height, 1920);
    EXPECT_TRUE(settings.fullscreen);
    EXPECT_TRUE(settings.vsync);
    EXPECT_EQ(settings.refreshNumerator, 0u);
    EXPECT_EQ(settings.refreshDenominator, 1u);
    // Test programs are built like the release: every diagnostic switch off.
    EXPECT_FALSE(settings.debugKeys);
    EXPECT_FALSE(settings.showHud);
    EXPECT_FALSE(settings.writeLog);
    EXPECT_FALSE(settings.openConsole);
}

} // namespace
