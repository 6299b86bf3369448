/*
 * Checks what the demo's debug keys do to the clock, the current scene, the camera, the planet and
 * the first spaceship. The first fixture calls DemoHost::HandleDebugKeys directly on hand-built
 * scenes, with no device, and sets the clock's fields itself. The second runs the whole
 * DemoHost::Frame on a small headless device with a substituted clock, which shows how key
 * handling and clock steps interleave. Both write the held keys into KeyState::current; a press is
 * a key that is down there but not in KeyState::previous, so tests release a key before pressing
 * it again.
 */
#include "app/demo_host.h"

#include "app/application.h"
#include "app/demo_settings.h"
#include "app/key_state.h"
#include "app/render_pass.h"
#include "audio/steady_clock.h"
#include "content/mars_component.h"
#include "content/spaceship_component.h"
#include "platform/message_pump.h"
#include "render/graphics_device.h"
#include "scene/camera_component.h"
#include "scene/scene.h"
#include "scene/transform_component.h"
#include "support/headless_application.h"
#include "support/posted_messages.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

using test_support::DrainMessages;
using test_support::QuitPosted;

using testing_support::MessageCapture;
using testing_support::ShownMessage;

// Key codes index KeyState::current directly. Letters and digits use their character code, which
// is why the tests can pass '1' or '5' as a key.
constexpr int kR = 'R';
constexpr int kA = 'A';
constexpr int kD = 'D';
constexpr int kF1 = 0x70;
constexpr int kF2 = 0x71;
constexpr int kF3 = 0x72;
constexpr int kSpace = 0x20;

// Scene 1 with its camera and scene 2 with its camera, planet and first spaceship, as the scene
// scripts fill their slots; scene 2 is current. The host's keys are driven frame by frame.
class DebugKeys : public ::testing::Test {
protected:
    void SetUp() override {
        m_scene1 = std::make_unique<Scene>(&m_app, "Emergence", 1);
        m_scene2 = std::make_unique<Scene>(&m_app, "Awakening", 2);
        m_app.m_scene01 = m_scene1.get();
        m_app.m_scene02 = m_scene2.get();
        m_app.m_currentScene = m_scene2.get();
        m_camera1 = AddCamera(*m_scene1, "DefaultCamera");
        m_camera2 = AddCamera(*m_scene2, "DefaultCamera2");

        auto mars = std::make_shared<GameObject>("Mars");
        mars->AddComponent(std::make_shared<TransformComponent>(&m_app));
        m_mars = std::make_shared<MarsComponent>(&m_app, -200.0f);
        mars->AddComponent(m_mars);
        m_scene2->AddGameObject(mars);
        // The scene's slot is filled separately from its object list, and the slot is what the
        // empty-slot test clears.
        m_scene2->m_mars = mars;

        auto ship = std::make_shared<GameObject>("Spaceship 01");
        ship->AddComponent(std::make_shared<TransformComponent>(&m_app));
        // The component is handed the object that will hold it; TearDown breaks the link from
        // object to component with ClearComponents.
        m_ship = std::make_shared<SpaceshipComponent>(&m_app, ship, m_scene2.get(), Float3{0, 0, 0});
        ship->AddComponent(m_ship);
        m_scene2->AddGameObject(ship);
        m_scene2->m_spaceship[0] = ship;

        m_keys = KeyState{};
        m_host.m_keys = &m_keys;
        m_host.m_application = &m_app;
    }

    // Also called in the middle of a test, followed by SetUp, to rebuild the scenes. The
    // components are cleared while both scenes still exist, and the application's plain pointers
    // are nulled because the fixture owns the scenes.
    void TearDown() override {
        for (Scene* scene : {m_scene1.get(), m_scene2.get()}) {
            for (const auto& object : scene->m_gameObjects) {
                object->ClearComponents();
            }
        }
        m_app.m_currentScene = nullptr;
        m_app.m_scene01 = nullptr;
        m_app.m_scene02 = nullptr;
    }

    // Puts the camera into both the default and the active slot. The transform is returned because
    // the tests read the turn from its yaw.
    std::shared_ptr<TransformComponent> AddCamera(Scene& scene, const char* name) {
        auto camera = std::make_shared<GameObject>(name);
        auto transform = std::make_shared<TransformComponent>(&m_app);
        camera->AddComponent(transform);
        camera->AddComponent(std::make_shared<CameraComponent>(&m_app, 45.0f, 0.1f, 1000.0f));
        scene.AddGameObject(camera);
        scene.SetDefaultCamera(camera);
        scene.SetActiveCamera(camera);
        return transform;
    }

    // One frame's key handling with exactly `down` held, then the copy the frame tick makes.
    void Frame(const std::vector<int>& down) {
        m_keys.current.fill(0);
        for (const int key : down) {
            m_keys.current[static_cast<std::size_t>(key)] = 1;
        }
        m_host.HandleDebugKeys();
        // Has to follow the key handling: copied earlier, a new press would look like a held key;
        // left out, a held key would look newly pressed in each frame.
        m_keys.previous = m_keys.current;
    }

    // The clock as it is once the music has started, at `seconds`.
    void Running(double seconds) {
        m_app.m_avSync.m_started = true;
        m_app.m_avSync.m_demoTime = seconds;
    }

    // Declared before the scenes and components so that it is destroyed after them, since they
    // were built with its address.
    Application m_app;
    std::unique_ptr<Scene> m_scene1;
    std::unique_ptr<Scene> m_scene2;
    std::shared_ptr<TransformComponent> m_camera1;
    std::shared_ptr<TransformComponent> m_camera2;
    std::shared_ptr<MarsComponent> m_mars;
    std::shared_ptr<SpaceshipComponent> m_ship;
    KeyState m_keys;
    DemoHost m_host;
};

// One digit acts per frame, the first newly pressed one in the order 1 to 9, then 0. The order in
// which a case lists its keys has no influence: 3 and 2 together seek to 20, 0 and 9 together to
// 90. A held digit does not block a new one, so 5 held with 7 pressed gives 70.
TEST_F(DebugKeys, DigitsSeekToTenTimesTheDigitAndOnlyOneActsPerFrame) {
    struct Case {
        const char* name;
        std::vector<int> heldBefore; // down in the previous frame already
        std::vector<int> down;       // down in this frame
        double expected;
    };
    const std::vector<Case> cases = {
        {"1", {}, {'1'}, 10.0},       {"2", {}, {'2'}, 20.0},           {"5", {}, {'5'}, 50.0},
        {"9", {}, {'9'}, 90.0},       {"0", {}, {'0'}, 100.0},          {"1 and 5", {}, {'1', '5'}, 10.0},
        {"0 and 9", {}, {'0', '9'}, 90.0}, {"3 and 2", {}, {'3', '2'}, 20.0},
        {"5 held, 7 pressed", {'5'}, {'5', '7'}, 70.0}, {"4 held only", {'4'}, {'4'}, 33.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 33 is no multiple of ten, so a result of 33 can only mean that no seek took place.
        Running(33.0);
        m_keys.current.fill(0);
        for (const int key : c.heldBefore) {
            m_keys.current[static_cast<std::size_t>(key)] = 1;
        }
        // The earlier keys go straight into previous without running the handler, so they count as
        // held and have not caused a seek of their own.
        m_keys.previous = m_keys.current;
        m_keys.current.fill(0);
        for (const int key : c.down) {
            m_keys.current[static_cast<std::size_t>(key)] = 1;
        }
        m_host.HandleDebugKeys();
        EXPECT_DOUBLE_EQ(m_app.m_avSync.m_demoTime, c.expected);
        // Drops the held keys, so that the next case starts with nothing down.
        m_keys = KeyState{};
    }
}

// Besides seeking to 10 s, the 1 key restarts the first ship, but only while scene 2 is current.
// The ship's 7 and the planet's 123 are marker values that show whether something was reset.
TEST_F(DebugKeys, OneRestartsTheFirstShipOfTheMainSceneOnly) {
    struct Case {
        const char* name;
        bool mainScene;
        int key;
        float expectedShipT;
    };
    for (const Case c : {Case{"1 in the main scene", true, '1', 0.0f}, Case{"1 in scene 1", false, '1', 7.0f},
                         Case{"2 in the main scene", true, '2', 7.0f}}) {
        SCOPED_TRACE(c.name);
        m_app.m_currentScene = c.mainScene ? m_scene2.get() : m_scene1.get();
        Running(33.0);
        m_ship->m_t = 7.0f;
        m_mars->m_yOffset = 123.0f;
        Frame({c.key});
        // Releases the key; two cases in a row use 1, and the second would otherwise count as held
        // and prove nothing.
        Frame({});
        EXPECT_FLOAT_EQ(m_ship->m_t, c.expectedShipT);
        EXPECT_FLOAT_EQ(m_mars->m_yOffset, 123.0f) << "the planet is left alone";
    }
}

// R acts on the press alone. It sets the clock and the ship to 0 and the planet's offset to -4,
// which is not the -200 its constructor was given.
TEST_F(DebugKeys, HeldRRestartsOnce) {
    Running(33.0);
    m_ship->m_t = 7.0f;
    m_mars->m_yOffset = 123.0f;
    Frame({kR});
    EXPECT_DOUBLE_EQ(m_app.m_avSync.m_demoTime, 0.0);
    EXPECT_FLOAT_EQ(m_mars->m_yOffset, -4.0f);
    EXPECT_FLOAT_EQ(m_ship->m_t, 0.0f);
    // Moves the clock and the ship off their restart values, so that a repeat during the five held
    // frames would show.
    m_app.m_avSync.m_demoTime = 5.0;
    m_ship->m_t = 1.0f;
    for (int frame = 0; frame < 5; ++frame) {
        Frame({kR});
    }
    EXPECT_DOUBLE_EQ(m_app.m_avSync.m_demoTime, 5.0);
    EXPECT_FLOAT_EQ(m_ship->m_t, 1.0f);
    Frame({});
    Frame({kR});
    EXPECT_DOUBLE_EQ(m_app.m_avSync.m_demoTime, 0.0) << "pressed again after a release";
}

// Outside the main scene R leaves planet and ship as they are, and it does so without a message,
// because their absence from scene 1 is no error.
TEST_F(DebugKeys, RInSceneOneRestartsOnlyTheClock) {
    m_app.m_currentScene = m_scene1.get();
    Running(33.0);
    m_ship->m_t = 7.0f;
    m_mars->m_yOffset = 123.0f;
    MessageCapture capture;
    Frame({kR});
    EXPECT_DOUBLE_EQ(m_app.m_avSync.m_demoTime, 0.0);
    EXPECT_FLOAT_EQ(m_ship->m_t, 7.0f);
    EXPECT_FLOAT_EQ(m_mars->m_yOffset, 123.0f);
    EXPECT_TRUE(capture.Messages().empty());
}

// Space toggles the pause once per press, and only after the clock has started. The first press
// comes before Running and must leave no pause behind that would take effect later.
TEST_F(DebugKeys, SpacePausesAndResumesOnceTheMusicHasStarted) {
    Frame({kSpace});
    EXPECT_FALSE(m_app.m_avSync.m_paused) << "before the first present nothing is paused";
    Frame({});
    Running(12.0);
    Frame({kSpace});
    EXPECT_TRUE(m_app.m_avSync.m_paused);
    Frame({kSpace});
    Frame({kSpace});
    EXPECT_TRUE(m_app.m_avSync.m_paused) << "holding does not repeat";
    Frame({});
    Frame({kSpace});
    EXPECT_FALSE(m_app.m_avSync.m_paused);
}

// Unlike the other keys, A and D act in each frame they are held. The turn is 0.2617994 radians
// (15 degrees) per second of clock step, positive for A and negative for D: a step of 0.5 gives
// 0.1308997, and three frames of 0.25 give 0.19634955. Held together they cancel, and a zero step
// turns nothing.
TEST_F(DebugKeys, AAndDTurnTheActiveCameraByTheLastClockStep) {
    struct Case {
        const char* name;
        double deltaTime;
        std::vector<std::vector<int>> frames;
        float expectedYaw;
    };
    const std::vector<Case> cases = {
        {"D", 0.5, {{kD}}, -0.1308997f},
        {"A", 0.5, {{kA}}, 0.1308997f},
        {"A and D cancel", 0.5, {{kA, kD}}, 0.0f},
        {"D held for three frames", 0.25, {{kD}, {kD}, {kD}}, -0.19634955f},
        {"clock standing still", 0.0, {{kD}, {kA}}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_camera2->m_yaw = 0.0f;
        // Nothing advances the clock in this fixture, so this one step applies to each frame of
        // the case.
        m_app.m_avSync.m_deltaTime = c.deltaTime;
        for (const auto& down : c.frames) {
            m_keys.current.fill(0);
            for (const int key : down) {
                m_keys.current[static_cast<std::size_t>(key)] = 1;
            }
            m_host.HandleDebugKeys();
            m_keys.previous = m_keys.current;
        }
        EXPECT_NEAR(m_camera2->m_yaw, c.expectedYaw, 1e-6f);
        EXPECT_FLOAT_EQ(m_camera1->m_yaw, 0.0f) << "only the current scene's camera";
        m_keys = KeyState{};
    }
}

// Switching to the scene that is already current is no restart: the clock keeps its 33. A real
// switch sets it to 0.
TEST_F(DebugKeys, FunctionKeysSwitchScenesAndRestartTheClock) {
    struct Case {
        const char* name;
        int from;
        int key;
        int expectedScene;
        double expectedTime;
    };
    for (const Case c : {Case{"F1 from the main scene", 2, kF1, 1, 0.0}, Case{"F1 in scene 1 does nothing", 1, kF1, 1, 33.0},
                         Case{"F2 from scene 1", 1, kF2, 2, 0.0}, Case{"F2 in the main scene does nothing", 2, kF2, 2, 33.0}}) {
        SCOPED_TRACE(c.name);
        m_app.m_currentScene = c.from == 1 ? m_scene1.get() : m_scene2.get();
        Running(33.0);
        MessageCapture capture;
        Frame({c.key});
        EXPECT_EQ(m_app.m_currentScene->m_sceneNo, c.expectedScene);
        EXPECT_DOUBLE_EQ(m_app.m_avSync.m_demoTime, c.expectedTime);
        EXPECT_TRUE(capture.Messages().empty());
        // Releases the key, since neighbouring cases press the same one.
        Frame({});
    }
}

TEST_F(DebugKeys, F3TogglesTheHandSteeredCamera) {
    EXPECT_FALSE(m_app.m_manualCamera);
    Frame({kF3});
    EXPECT_TRUE(m_app.m_manualCamera);
    Frame({kF3});
    EXPECT_TRUE(m_app.m_manualCamera) << "holding does not repeat";
    Frame({});
    Frame({kF3});
    EXPECT_FALSE(m_app.m_manualCamera);
}

// The scene keys, R and Space are handled before the digits, so the digit has the last word on the
// time. R with 3 ends at 30, where the opposite order would end at 0; F1 with 2 ends in scene 1 at
// 20, although the switch itself sets the clock to 0.
TEST_F(DebugKeys, KeysActInTheirOrderWithinAFrame) {
    struct Case {
        const char* name;
        int scene;
        std::vector<int> down;
        int expectedScene;
        double expectedTime;
        bool expectedPaused;
    };
    const std::vector<Case> cases = {
        {"R before a digit", 2, {kR, '3'}, 2, 30.0, false},
        {"a scene switch before a digit", 2, {kF1, '2'}, 1, 20.0, false},
        {"pause before a digit: the seek keeps the pause", 2, {kSpace, '4'}, 2, 40.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_app.m_currentScene = c.scene == 1 ? m_scene1.get() : m_scene2.get();
        Running(33.0);
        // Set explicitly because a case may leave the clock paused, and Space would then resume
        // it.
        m_app.m_avSync.m_paused = false;
        Frame(c.down);
        EXPECT_EQ(m_app.m_currentScene->m_sceneNo, c.expectedScene);
        EXPECT_DOUBLE_EQ(m_app.m_avSync.m_demoTime, c.expectedTime);
        EXPECT_EQ(m_app.m_avSync.m_paused, c.expectedPaused);
        Frame({});
    }
}

// An empty slot leads to an error message, and the key's remaining effects still take place. The
// comparison covers the number and order of messages too: F1 without scene 1 reports the failed
// lookup twice and then the failed switch.
TEST_F(DebugKeys, EmptySlotsAreReportedAndSkipped) {
    struct Case {
        const char* name;
        std::function<void()> empty;
        int key;
        std::vector<ShownMessage> messages;
    };
    // The lambdas capture the fixture, not a scene, so they empty the slots of the scenes that
    // SetUp has rebuilt by the time they run.
    const std::vector<Case> cases = {
        {"R without the planet", [&] { m_scene2->m_mars.reset(); }, kR, {{nullptr, "Could not get mars", "Error"}}},
        {"R without the first ship", [&] { m_scene2->m_spaceship[0].reset(); }, kR,
         {{nullptr, "m_spaceship is null", "Error"}}},
        {"1 without the first ship", [&] { m_scene2->m_spaceship[0].reset(); }, '1',
         {{nullptr, "m_spaceship is null", "Error"}}},
        {"D without an active camera", [&] { m_scene2->m_activeCamera.reset(); }, kD,
         {{nullptr, "Could not get active camera", "Error"}}},
        {"F1 without scene 1", [&] { m_app.m_scene01 = nullptr; }, kF1,
         {{nullptr, "Could not GetSceneNo(1)", "Error"},
          {nullptr, "Could not GetSceneNo(1)", "Error"},
          {nullptr, "Could not SetCurScene().", "Error"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case empties a slot, so the scenes are built afresh before the next one.
        TearDown();
        SetUp();
        Running(33.0);
        // D needs a step other than 0, or the missing camera might not matter.
        m_app.m_avSync.m_deltaTime = 0.5;
        m_ship->m_t = 7.0f;
        m_mars->m_yOffset = 123.0f;
        c.empty();
        MessageCapture capture;
        Frame({c.key});
        EXPECT_EQ(capture.Messages(), c.messages);
        // The rest of the key's work is done.
        EXPECT_EQ(m_app.m_currentScene, m_scene2.get());
        if (c.key == kR) {
            EXPECT_DOUBLE_EQ(m_app.m_avSync.m_demoTime, 0.0);
            // The part whose slot was emptied is exempt; the other one must have been restarted.
            // Without the planet the ship still has to be at 0, and without the ship the planet
            // still has to be at -4.
            EXPECT_TRUE(m_scene2->m_mars == nullptr || m_mars->m_yOffset == -4.0f);
            EXPECT_TRUE(m_scene2->m_spaceship[0] == nullptr || m_ship->m_t == 0.0f);
        }
    }
}

// The keys inside the frame tick: a small headless device, the main scene with a camera object
// (a transform only, so that nothing turns it but the keys), and a clock moved by hand.
class DebugKeysInTheFrame : public ::testing::Test {
protected:
    // The substituted clock counts in nanoseconds.
    static constexpr std::int64_t kMillisecond = 1000000;

    void SetUp() override {
        Settings().debugKeys = true;
        // The fade-out latch and the message queue live outside the Application, so an earlier
        // test could have left them set. A leftover quit message would make QuitPosted true here.
        ResetFadeOutLatch();
        DrainMessages();
        m_app = std::make_unique<Application>();
        ASSERT_TRUE(test_support::CreateHeadlessDevice(*m_app, 32, 32, m_app.get()));
        m_app->m_scene01 = new Scene(m_app.get(), "Scene01", 1);
        m_app->m_scene02 = new Scene(m_app.get(), "Scene02", 2);
        m_app->m_currentScene = m_app->m_scene02;
        auto camera = std::make_shared<GameObject>("DefaultCamera2");
        m_camera = std::make_shared<TransformComponent>(m_app.get());
        camera->AddComponent(m_camera);
        m_app->m_scene02->AddGameObject(camera);
        m_app->m_scene02->SetDefaultCamera(camera);
        m_app->m_scene02->SetActiveCamera(camera);
        m_host.m_keys = &m_keys;
        m_host.m_application = m_app.get();
        // Somewhere on the timeline, the music started.
        AudioVisualSync& clock = m_app->m_avSync;
        clock.m_started = true;
        clock.m_demoTime = 20.0;
        // Makes the first frame's step run from the present m_now, so that it equals the stepMs
        // passed to Frame.
        clock.m_lastTick = m_now;
    }

    // The host lets go of the application first. Scene 1 is deleted and its pointer nulled before
    // Shutdown runs, while scene 2 is still in place then. Messages and latches are cleared last,
    // so that nothing posted on the way reaches the next test.
    void TearDown() override {
        m_host.m_application = nullptr;
        delete m_app->m_scene01;
        m_app->m_scene01 = nullptr;
        m_app->Shutdown();
        m_app.reset();
        DrainMessages();
        ResetFirstPresentLatch();
        ResetFadeOutLatch();
    }

    // One frame of `stepMs` milliseconds with exactly `down` held.
    bool Frame(std::initializer_list<int> down, std::int64_t stepMs = 16) {
        m_keys.current.fill(0);
        for (const int key : down) {
            m_keys.current[static_cast<std::size_t>(key)] = 1;
        }
        // Time moves before the tick, which therefore sees a step of exactly stepMs. There is no
        // copy to previous here, because DemoHost::Frame makes it.
        m_now += stepMs * kMillisecond;
        return m_host.Frame();
    }

    std::int64_t m_now = 1000 * kMillisecond;
    // Reads m_now anew at each query, so advancing that member is enough to move the demo's clock.
    audio::ScopedClockOverride m_clock{[this] { return m_now; }};
    test_support::ScopedSettings m_settings;
    std::unique_ptr<Application> m_app;
    std::shared_ptr<TransformComponent> m_camera;
    KeyState m_keys;
    DemoHost m_host;
};

// The demo ends at 60 s, and a seek there takes effect within the same tick: 6 quits at once,
// while 5 lands at 50 and plays on.
TEST_F(DebugKeysInTheFrame, SeekingToTheEndQuitsInTheSameFrame) {
    struct Case {
        int key;
        bool quits;
    };
    for (const Case c : {Case{'5', false}, Case{'6', true}, Case{'7', true}, Case{'9', true}, Case{'0', true}}) {
        SCOPED_TRACE(static_cast<char>(c.key));
        m_app->m_avSync.m_demoTime = 20.0;
        ASSERT_TRUE(Frame({c.key}));
        EXPECT_EQ(QuitPosted(), c.quits);
        EXPECT_EQ(m_app->m_avSync.m_demoTime >= 60.0, c.quits);
        ASSERT_TRUE(Frame({}));
        // Removes the quit message, or the next case would find it.
        DrainMessages();
    }
}

// Keys are handled before the clock advances, so a turn uses the step of the frame before. D in
// the 250 ms frame turns by the earlier 0.5 s; D in the 100 ms frame adds 0.25 s, for 0.75 s in
// total, and its own 100 ms has not counted yet.
TEST_F(DebugKeysInTheFrame, TheTurnUsesThePreviousFramesStep) {
    ASSERT_TRUE(Frame({}, 500));
    ASSERT_TRUE(Frame({kD}, 250));
    EXPECT_NEAR(m_camera->m_yaw, -0.5f * 0.2617994f, 1e-6f);
    ASSERT_TRUE(Frame({kD}, 100));
    EXPECT_NEAR(m_camera->m_yaw, -0.75f * 0.2617994f, 1e-6f);
}

TEST_F(DebugKeysInTheFrame, WhilePausedNothingTurnsAndResumingSkipsThePause) {
    ASSERT_TRUE(Frame({}, 100));
    ASSERT_TRUE(Frame({kSpace}, 100));
    EXPECT_TRUE(m_app->m_avSync.m_paused);
    // Read after the frame that paused, so anything that frame still added is included.
    const double pausedAt = m_app->m_avSync.m_demoTime;
    ASSERT_TRUE(Frame({}, 100)); // the first paused frame steps 0
    for (int frame = 0; frame < 5; ++frame) {
        ASSERT_TRUE(Frame({kA}, 1000));
    }
    EXPECT_FLOAT_EQ(m_camera->m_yaw, 0.0f);
    EXPECT_DOUBLE_EQ(m_app->m_avSync.m_demoTime, pausedAt);
    // The 1000 ms of the resuming frame belong to the pause as well; only the 40 ms of the next
    // frame are added to pausedAt.
    ASSERT_TRUE(Frame({kSpace}, 1000));
    EXPECT_FALSE(m_app->m_avSync.m_paused);
    ASSERT_TRUE(Frame({}, 40));
    EXPECT_NEAR(m_app->m_avSync.m_demoTime, pausedAt + 0.04, 1e-9) << "the paused seconds do not count";
}

TEST_F(DebugKeysInTheFrame, WithTheSwitchOffNoKeyActs) {
    Settings().debugKeys = false;
    // Leaves a step of 0.5 s behind, so that A or D would visibly turn the camera if they acted.
    ASSERT_TRUE(Frame({}, 500));
    const std::vector<int> keys = {kR, kF1, kF2, kF3, kSpace, kD, kA, '1', '5', '6', '0'};
    for (const int key : keys) {
        SCOPED_TRACE(key);
        const double before = m_app->m_avSync.m_demoTime;
        ASSERT_TRUE(Frame({key}, 100));
        ASSERT_TRUE(Frame({}, 100));
        // Two frames of 100 ms must add exactly 0.2 s, which rules out a seek, a restart and a
        // pause together. The eleven keys bring the clock from 20.5 to 22.7 s, far from the end at
        // 60, so a quit could only come from a key.
        EXPECT_NEAR(m_app->m_avSync.m_demoTime, before + 0.2, 1e-9);
        EXPECT_FALSE(m_app->m_avSync.m_paused);
        EXPECT_FALSE(m_app->m_manualCamera);
        EXPECT_EQ(m_app->m_currentScene, m_app->m_scene02);
        EXPECT_FLOAT_EQ(m_camera->m_yaw, 0.0f);
        EXPECT_FALSE(QuitPosted());
    }
}

} // namespace
