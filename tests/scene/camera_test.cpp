/*
 * Exercises the camera's two calls: Update, which sets the yaw of the active camera's transform
 * from the demo time, and UpdateViewMatrix, which builds m_view and stores the eye position in the
 * Application. Both reach the cameras through the application's current scene, so the tests steer
 * them by changing the rig's slots, scene number, flags or transforms before the call. Values that
 * must stay untouched are checked against a sentinel or a saved copy, and error reports are read
 * from a MessageCapture that is created just before the call.
 */
#include "app/application.h"
#include "math_expect.h"
#include "scene/camera_component.h"
#include "scene/scene.h"
#include "scene/transform_component.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using math_testing::ExpectNear;
using testing_support::MessageCapture;
using testing_support::ShownMessage;

// A scene with one camera object (transform first, then camera) in both camera slots, current in
// its Application, as the scene scripts build it.
struct CameraRig {
    explicit CameraRig(int sceneNo, Float4 position = {0, 0, -1, 1}) : scene(&app, "Scene", sceneNo) {
        // The camera looks up its scene through the application; without this line both calls
        // would change nothing, as the last test shows.
        app.m_currentScene = &scene;
        object = std::make_shared<GameObject>("DefaultCamera2");
        transform = std::make_shared<TransformComponent>(&app);
        transform->m_position = position;
        camera = std::make_shared<CameraComponent>(&app, 45.0f, 0.1f, 1000.0f);
        object->AddComponent(transform);
        object->AddComponent(camera);
        scene.AddGameObject(object);
        scene.SetDefaultCamera(object);
        scene.SetActiveCamera(object);
    }

    // Declared before scene because the constructor hands its address to scene. Members are built
    // in declaration order and destroyed in reverse, so the application also outlives the scene.
    Application app;
    Scene scene;
    std::shared_ptr<GameObject> object;
    std::shared_ptr<TransformComponent> transform;
    std::shared_ptr<CameraComponent> camera;
};

// A yaw that no case computes, so "not written" can be told apart from "written as zero".
constexpr float kUnwritten = 123.0f;

TEST(CameraTurn, YawFollowsDemoTimeUntil44Seconds) {
    struct Case { float demoTime; float expectedYaw; };
    // The yaw falls by 4.5 degrees per second: 10 s gives -45 degrees, or -0.7853982 radians, and
    // 43.99 s gives -197.955 degrees. The limit is exclusive, so 44.0 already leaves the yaw
    // alone, and so does NaN.
    const std::vector<Case> cases = {
        {0.0f, 0.0f},
        {10.0f, -0.7853982f},
        {43.99f, -197.955f * 0.017453292f},
        {44.0f, kUnwritten},
        {50.0f, kUnwritten},
        {std::numeric_limits<float>::quiet_NaN(), kUnwritten},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.demoTime);
        CameraRig rig(2);
        rig.transform->m_yaw = kUnwritten;
        rig.camera->Update(0.016f, c.demoTime);
        EXPECT_NEAR(rig.transform->m_yaw, c.expectedYaw, 1e-6f);
    }
}

TEST(CameraTurn, NoTurnInScene1OrWithTheManualCamera) {
    CameraRig sceneOne(1);
    sceneOne.transform->m_yaw = kUnwritten;
    // In scene 2 the same demo time would write -0.7853982, so a surviving sentinel proves that
    // the scene number blocked the turn.
    sceneOne.camera->Update(0.016f, 10.0f);
    EXPECT_EQ(sceneOne.transform->m_yaw, kUnwritten);

    CameraRig manual(2);
    manual.app.m_manualCamera = true;
    manual.transform->m_yaw = kUnwritten;
    manual.camera->Update(0.016f, 10.0f);
    EXPECT_EQ(manual.transform->m_yaw, kUnwritten);
}

TEST(CameraTurn, TurnsTheActiveCameraNotItsOwnObject) {
    CameraRig rig(2);
    const auto other = std::make_shared<GameObject>("Other");
    const auto otherTransform = std::make_shared<TransformComponent>(&rig.app);
    other->AddComponent(otherTransform);
    // Only the active slot changes; the default slot still holds the rig's own object.
    rig.scene.SetActiveCamera(other);
    // A delta of 0 still gives the full -45 degrees: the yaw is set from demoTime, not added up
    // frame by frame.
    rig.camera->Update(0.0f, 10.0f);
    EXPECT_EQ(rig.transform->m_yaw, 0.0f);
    EXPECT_NEAR(otherTransform->m_yaw, -0.7853982f, 1e-7f);
}

TEST(CameraTurn, MissingActiveCameraOrTransformIsReportedAndSkipped) {
    CameraRig rig(2);
    rig.scene.m_activeCamera.reset();
    {
        // The block limits this capture to the call with the empty slot.
        MessageCapture capture;
        rig.camera->Update(0.0f, 10.0f);
        EXPECT_EQ(capture.Messages(), std::vector<ShownMessage>({{nullptr, "Could not get active camera", "Error"}}));
    }
    // An active object without a transform is skipped silently, whereas an empty slot is reported.
    rig.scene.m_activeCamera = std::make_shared<GameObject>("No transform");
    MessageCapture capture;
    rig.camera->Update(0.0f, 10.0f);
    EXPECT_TRUE(capture.Messages().empty());
    EXPECT_EQ(rig.transform->m_yaw, 0.0f);
}

TEST(CameraView, CameraAtMinusOneLooksDownZ) {
    CameraRig rig(2, {0, 0, -1, 1});
    rig.camera->UpdateViewMatrix();
    // Vectors are rows, so the translation sits in the last row as the negated eye: z = -(-1) = 1.
    ExpectNear(rig.camera->m_view, {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 1, 1}}}, 0.0f);
    ExpectNear(rig.app.m_cameraPosition, {0, 0, -1, 1}, 0.0f);
}

TEST(CameraView, YawOfTheActiveCameraDoesNotEnterTheView) {
    CameraRig rig(1, {0, 0, -3, 1});
    // The view takes its turn from m_rotation, so this yaw must leave the upper three rows an
    // identity.
    rig.transform->m_yaw = 1.0f;
    rig.camera->UpdateViewMatrix();
    ExpectNear(rig.camera->m_view, {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 3, 1}}}, 0.0f);
}

TEST(CameraView, RotationInDegreesTurnsTheLookDirection) {
    struct Case { Float4 rotation; Float4 forward; Float4 up; };
    // The rotation is x pitch, y yaw, z roll, in degrees. Each row states where the default
    // forward +Z and up +Y must end up.
    const std::vector<Case> cases = {
        {{0, 90, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}},    // yaw: forward becomes +X
        {{-90, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}},  // pitch up: forward becomes +Y
        {{0, 0, 90, 0}, {0, 0, 1, 0}, {-1, 0, 0, 0}},   // roll: up tips to -X
    };
    for (const Case& c : cases) {
        CameraRig rig(2, {1, 2, 3, 1});
        rig.transform->m_rotation = c.rotation;
        rig.camera->UpdateViewMatrix();
        const Float4x4 expected = LookToLH({1, 2, 3, 1}, c.forward, c.up);
        ExpectNear(rig.camera->m_view, expected, 1e-6f);
    }
}

TEST(CameraView, EyeComesFromTheDefaultCameraAndTurnFromTheActiveOne) {
    CameraRig rig(2, {0, 0, -1, 1});
    const auto turned = std::make_shared<GameObject>("Turned");
    const auto turnedTransform = std::make_shared<TransformComponent>(&rig.app);
    // A position that would show up at once in the view or in m_cameraPosition if the eye came
    // from the active camera.
    turnedTransform->m_position = {50, 50, 50, 1};
    turnedTransform->m_rotation = {0, 90, 0, 0};
    turned->AddComponent(turnedTransform);
    rig.scene.SetActiveCamera(turned);
    rig.camera->UpdateViewMatrix();
    ExpectNear(rig.camera->m_view, LookToLH({0, 0, -1, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}), 1e-6f);
    ExpectNear(rig.app.m_cameraPosition, {0, 0, -1, 1}, 0.0f);
}

TEST(CameraView, MissingCamerasAreReportedAndTheLastViewIsKept) {
    struct Case { bool keepDefault, keepActive; std::vector<ShownMessage> messages; };
    const std::vector<Case> cases = {
        {false, true, {{nullptr, "m_defaultCamera is nullptr", "Error"}}},
        {true, false, {{nullptr, "Could not get active camera", "Error"}}},
        {false, false, {{nullptr, "m_defaultCamera is nullptr", "Error"}, {nullptr, "Could not get active camera", "Error"}}},
    };
    for (const Case& c : cases) {
        CameraRig rig(2, {0, 0, -1, 1});
        rig.camera->UpdateViewMatrix();
        const Float4x4 before = rig.camera->m_view;
        // Moved after the first update, so a view that was rebuilt despite the missing camera
        // would differ from the saved one.
        rig.transform->m_position = {5, 5, 5, 1};
        if (!c.keepDefault) rig.scene.m_defaultCamera.reset();
        if (!c.keepActive) rig.scene.m_activeCamera.reset();
        MessageCapture capture;
        // Both slots are checked even when the first is empty, so losing both gives two messages,
        // the default camera's first.
        rig.camera->UpdateViewMatrix();
        EXPECT_EQ(capture.Messages(), c.messages);
        ExpectNear(rig.camera->m_view, before, 0.0f);
    }
}

TEST(CameraView, NoCurrentSceneChangesNothing) {
    Application app;
    // m_view starts as the identity, and with no scene to ask, both calls return without a
    // message.
    CameraComponent camera(&app);
    MessageCapture capture;
    camera.UpdateViewMatrix();
    camera.Update(0.0f, 1.0f);
    ExpectNear(camera.m_view, Identity(), 0.0f);
    EXPECT_TRUE(capture.Messages().empty());
}

} // namespace
