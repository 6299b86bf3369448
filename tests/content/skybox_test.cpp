/*
 * Checks what the sky's Update leaves behind: the light direction, the view the sky is seen with,
 * and the blend towards the tracked ship. Each test builds both scenes with a sun and a light,
 * sets a camera yaw, a ship position or a missing camera, then calls Update by hand with a chosen
 * demo time. The results are read from the component's own fields and from the light that the
 * application points to. The blend carries over from one Update to the next, so the order of calls
 * within a test matters.
 */
#include "assets/model.h"
#include "built_scenes.h"
#include "content/shipped_stage.h"
#include "content/skybox_component.h"
#include "render/light_shader.h"
#include "scene/camera_component.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using content_test::BuiltScenes;
using testing_support::MessageCapture;
using testing_support::ShownMessage;

// The tolerance is absolute and applies to each component. At 2.83 neighbouring floats lie about
// 2.4e-7 apart, so 2e-6 leaves room for a few rounding steps.
void ExpectNear(Float3 actual, Float3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

// A tolerance of 0 demands equal elements, which suits views that are set rather than computed.
void ExpectNear(const Float4x4& actual, const Float4x4& expected, float tolerance) {
    for (int row = 0; row < 4; ++row) {
        for (const auto& [a, e] : {std::pair{actual.rows[row].x, expected.rows[row].x},
                                   std::pair{actual.rows[row].y, expected.rows[row].y},
                                   std::pair{actual.rows[row].z, expected.rows[row].z},
                                   std::pair{actual.rows[row].w, expected.rows[row].w}}) {
            EXPECT_NEAR(a, e, tolerance) << "row " << row;
        }
    }
}

// The scenes with the sun placed and the light made as the start-up does (no GPU).
struct LitScenes : BuiltScenes {
    LitScenes() {
        PlaceStageModel(sun, kStageSun);
        app.m_sunModel = &sun;
        light = StageLight();
        app.m_light = &light;
    }
    // The sun and the light are destroyed before the base destructor deletes the scenes, so the
    // application must let go of both here or it would hold dangling pointers meanwhile.
    ~LitScenes() {
        app.m_sunModel = nullptr;
        app.m_light = nullptr;
    }

    // Relies on the sky being the first object of either scene; the result is dereferenced
    // unchecked.
    SkyboxComponent& Sky(int sceneNo) {
        Scene* scene = sceneNo == 1 ? app.m_scene01 : app.m_scene02;
        return *scene->m_gameObjects[0]->GetComponent<SkyboxComponent>();
    }
    TransformComponent& Camera(int sceneNo) {
        Scene* scene = sceneNo == 1 ? app.m_scene01 : app.m_scene02;
        return *scene->m_activeCamera->GetComponent<TransformComponent>();
    }

    Model sun;
    Light light;
};

TEST(SkyLight, DirectionFollowsTheCameraYaw) {
    struct Case {
        float yaw;
        Float3 direction;
    };
    // The yaw turns (-2, -2) in the xz plane and leaves y alone: a quarter turn gives (-2, 2), and
    // -45 degrees puts the whole length, 2 * sqrt(2) = 2.8284, on -z.
    const std::vector<Case> cases = {{0.0f, {-2.0f, 0.05f, -2.0f}},
                                     {1.5707964f, {-2.0f, 0.05f, 2.0f}},
                                     {3.1415927f, {2.0f, 0.05f, 2.0f}},
                                     {-0.7853982f, {0.0f, 0.05f, -2.8284271f}}};
    for (const int sceneNo : {1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "scene " << sceneNo << " yaw " << c.yaw);
            LitScenes lit;
            lit.app.m_currentScene = sceneNo == 1 ? lit.app.m_scene01 : lit.app.m_scene02;
            lit.Camera(sceneNo).m_yaw = c.yaw;
            lit.Sky(sceneNo).Update(0.016f, 50.0f);
            ExpectNear(lit.app.m_lightDirection, c.direction, 2e-6f);
            ExpectNear(lit.light.m_direction, c.direction, 2e-6f);
            ExpectNear(LightDirectionFor(lit.sun.m_position, c.yaw), c.direction, 2e-6f);
        }
    }
}

TEST(SkyView, SceneOneAlwaysUsesTheIdentity) {
    LitScenes lit;
    lit.app.m_currentScene = lit.app.m_scene01;
    // A yaw other than zero, so that a sky turning with the camera would show.
    lit.Camera(1).m_yaw = 0.5f;
    for (const float demoTime : {0.0f, 10.0f, 44.0f, 50.0f}) {
        SCOPED_TRACE(demoTime);
        // Spoils the stored view first, so that the identity found afterwards must come from this
        // Update.
        lit.Sky(1).m_lastSkyView = RotY(1.0f);
        lit.Sky(1).Update(0.016f, demoTime);
        ExpectNear(lit.Sky(1).m_lastSkyView, Identity(), 0.0f);
    }
    EXPECT_EQ(lit.Sky(1).m_trackBlend, 0.0f);
}

TEST(SkyView, BeforeTheSwingTheSkyTurnsWithTheCameraYaw) {
    LitScenes lit;
    auto camera = lit.app.m_scene02->m_activeCamera->GetComponent<CameraComponent>();
    // Must run before the sky's Update, which takes the yaw set here.
    camera->Update(0.016f, 10.0f);  // -45 degrees
    SkyboxComponent& sky = lit.Sky(2);
    sky.Update(0.016f, 10.0f);
    // The camera's view from (0, 0, -1) straight ahead, recomputed by the sky this frame.
    const Float4x4 cameraView = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 1, 1}}};
    ExpectNear(camera->m_view, cameraView, 0.0f);
    ExpectNear(sky.m_lastSkyView, RotY(-0.7853982f - 1.1f) * cameraView, 1e-6f);
    // Exactly at 44 s neither rule applies.
    sky.Update(0.016f, 44.0f);
    ExpectNear(sky.m_lastSkyView, Identity(), 0.0f);
    EXPECT_EQ(sky.m_trackBlend, 0.0f);
}

TEST(SkyView, AfterTheSwingStartsItFollowsTheSecondShipAtItsOwnPace) {
    LitScenes lit;
    SkyboxComponent& sky = lit.Sky(2);
    const auto tracked = lit.Component<TransformComponent>("Spaceship 02");
    tracked->m_position = {-20, 0, 30, 1};
    const Float4 eye{0, 0, -3, 1};
    struct Step {
        float deltaTime;
        float blend;
    };
    // A quarter per second of demo time, none while the clock stands, never past 1.
    const std::vector<Step> steps = {{0.0f, 0.0f}, {1.0f, 0.25f}, {0.0f, 0.25f}, {1.0f, 0.5f}, {3.0f, 1.0f}, {1.0f, 1.0f}};
    // The blend advances before the view is built, so each view already uses the new value: at
    // 0.25 the target is (-5, 0, 30). The 3 s step would reach 0.5 + 0.75 = 1.25 and stops at 1.
    for (const Step& step : steps) {
        sky.Update(step.deltaTime, 50.0f);
        EXPECT_FLOAT_EQ(sky.m_trackBlend, step.blend);
        const Float4 target = Float4{0, 0, 30, 0} + step.blend * (Float4{-20, 0, 30, 1} - Float4{0, 0, 30, 0});
        ExpectNear(sky.m_lastSkyView, RotY(1.7453293f) * LookToLH(eye, target - eye, {0, 1, 0, 0}), 1e-6f);
    }
    // Going back before 44 s does not reset the blend.
    sky.Update(0.016f, 10.0f);
    EXPECT_EQ(sky.m_trackBlend, 1.0f);
}

TEST(SkyLight, MissingCamerasAreReportedAndTheLightIsKept) {
    LitScenes lit;
    lit.Main().m_activeCamera = nullptr;
    lit.Main().m_defaultCamera = nullptr;
    // Starts after the scenes are built, so only messages from the calls below are compared.
    MessageCapture messages;
    lit.Sky(2).Update(0.016f, 10.0f);
    ExpectNear(lit.light.m_direction, {-0.5f, 0.025f, -1.0f}, 0.0f);
    EXPECT_EQ(messages.Messages(), (std::vector<ShownMessage>{{nullptr, "m_defaultCamera is nullptr", "Error"},
                                                              {nullptr, "Could not get active camera", "Error"}}));
    EXPECT_TRUE(lit.Sky(2).Draw(0.016f, 10.0f));
}

} // namespace
