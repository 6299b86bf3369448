/*
 * Runs the two scene scripts and checks what they leave behind: objects, ids, slots, components,
 * transforms, ship timings and paths, and the text they write to the log. Ids come from one static
 * counter, so the expected numbers hold only when it starts at 0 and scene 1 is built before scene
 * 2. Tests of the finished scenes mainly go through BuiltScenes. The log tests drive an
 * Application by hand, because the log has to be opened before the scripts run and closed before
 * the file is read.
 */
#include "app/demo_settings.h"
#include "built_scenes.h"
#include "content/spaceship_component.h"
#include "scene/camera_component.h"
#include "support/message_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

using content_test::BuiltScenes;
using testing_support::MessageCapture;
using testing_support::ShownMessage;

struct Listed {
    std::string name;
    int id;
};

std::vector<Listed> ListOf(const Scene& scene) {
    std::vector<Listed> listed;
    for (const auto& object : scene.m_gameObjects) {
        listed.push_back({object->m_name, object->m_id});
    }
    return listed;
}

// Order counts as well as content. The size check guards the indexing, but a failed ASSERT returns
// from this helper alone and the calling test goes on.
void ExpectList(const Scene& scene, const std::vector<Listed>& expected) {
    const std::vector<Listed> actual = ListOf(scene);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].name, expected[i].name) << "position " << i;
        EXPECT_EQ(actual[i].id, expected[i].id) << "position " << i;
    }
}

TEST(SceneScripts, IdsListsAndSlotsOfBothScenes) {
    // Declared before the scenes so that it is already capturing while the scripts run; the last
    // check expects no message.
    MessageCapture messages;
    BuiltScenes built;
    ASSERT_TRUE(built.emergenceBuilt);
    ASSERT_TRUE(built.awakeningBuilt);
    Application& app = built.app;

    ASSERT_NE(app.m_scene01, nullptr);
    EXPECT_EQ(app.m_scene01->m_name, "Scene01");
    EXPECT_EQ(app.m_scene01->m_sceneNo, 1);
    ExpectList(*app.m_scene01, {{"Skybox", 0}, {"DefaultCamera", 1}});
    EXPECT_EQ(app.m_scene01->m_defaultCamera, app.m_scene01->m_gameObjects[1]);
    EXPECT_EQ(app.m_scene01->m_activeCamera, app.m_scene01->m_gameObjects[1]);
    // Scene 1 holds a sky object but fills none of the content slots.
    EXPECT_EQ(app.m_scene01->m_skybox, nullptr);
    EXPECT_EQ(app.m_scene01->m_mars, nullptr);
    for (const auto& ship : app.m_scene01->m_spaceship) {
        EXPECT_EQ(ship, nullptr);
    }

    Scene& main = built.Main();
    EXPECT_EQ(app.m_currentScene, &main);
    EXPECT_EQ(main.m_name, "Scene02");
    EXPECT_EQ(main.m_sceneNo, 2);
    ExpectList(main, {{"Skybox", 2}, {"DefaultCamera2", 3}, {"Mars Planet", 4}, {"Spaceship 01", 5},
                      {"Spaceship 03", 6}, {"Spaceship 04", 7}, {"Spaceship 05", 8}, {"Spaceship 02", 9},
                      {"Spaceship 06", 10}});
    EXPECT_EQ(main.m_skybox, main.m_gameObjects[0]);
    EXPECT_EQ(main.m_defaultCamera, main.m_gameObjects[1]);
    EXPECT_EQ(main.m_activeCamera, main.m_gameObjects[1]);
    EXPECT_EQ(main.m_mars, main.m_gameObjects[2]);
    // Ships are added in the order 1, 3, 4, 5, 2, 6, but the slots go by ship number. Spaceship 02
    // is the fifth ship added, so slot 1 holds id 9 while slot 2 holds Spaceship 03 with id 6.
    const std::vector<int> slotIds = {5, 9, 6, 7, 8, 10};
    for (std::size_t slot = 0; slot < slotIds.size(); ++slot) {
        ASSERT_NE(main.m_spaceship[slot], nullptr) << slot;
        EXPECT_EQ(main.m_spaceship[slot]->m_id, slotIds[slot]) << slot;
    }
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(SceneScripts, ComponentsInTheOrderAdded) {
    BuiltScenes built;
    const auto kinds = [](const std::shared_ptr<GameObject>& object) {
        std::vector<ComponentKind> result;
        for (const auto& component : object->m_components) {
            result.push_back(component->Kind());
        }
        return result;
    };
    using K = ComponentKind;
    for (const auto& object : built.app.m_scene01->m_gameObjects) {
        // Id 0 is the sky of scene 1, so the id alone picks the second component expected.
        EXPECT_EQ(kinds(object), (std::vector<K>{K::Transform, object->m_id == 0 ? K::Skybox : K::Camera}));
    }
    const std::vector<std::vector<K>> expected = {{K::Transform, K::Skybox}, {K::Transform, K::Camera},
                                                  {K::Transform, K::Mars}};
    // The table covers the sky, the camera and the planet; positions from 3 on are ships and share
    // one expected list.
    for (std::size_t i = 0; i < built.Main().m_gameObjects.size(); ++i) {
        const auto want = i < expected.size() ? expected[i] : std::vector<K>{K::Transform, K::Spaceship};
        EXPECT_EQ(kinds(built.Main().m_gameObjects[i]), want) << built.Main().m_gameObjects[i]->m_name;
    }
    const auto camera = built.Component<CameraComponent>("DefaultCamera2");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->m_fieldOfView, 45.0f);
    EXPECT_EQ(camera->m_nearPlane, 0.1f);
    EXPECT_EQ(camera->m_farPlane, 1000.0f);
    const auto firstCamera = built.app.m_scene01->m_gameObjects[1]->GetComponent<CameraComponent>();
    ASSERT_NE(firstCamera, nullptr);
    EXPECT_EQ(firstCamera->m_nearPlane, 0.3f);
    EXPECT_EQ(firstCamera->m_farPlane, 1000.0f);
}

TEST(SceneScripts, TransformsOfTheMainScene) {
    struct Case {
        std::string name;
        Float4 position;
        Float4 scale;
    };
    // Positions carry w = 1 and scales w = 0. The sky and the camera have a scale of zero.
    const std::vector<Case> cases = {
        {"Skybox", {0, 0, 0, 1}, {0, 0, 0, 0}},
        {"DefaultCamera2", {0, 0, -1, 1}, {0, 0, 0, 0}},
        {"Mars Planet", {-2, 0, 100, 1}, {30, 30, 30, 0}},
        // The ships stand at their start positions until they start.
        {"Spaceship 01", {30, 0, 0, 1}, {0.25f, 0.25f, 0.25f, 0}},
        {"Spaceship 03", {34, 0, 0, 1}, {0.25f, 0.25f, 0.25f, 0}},
        {"Spaceship 04", {34, 0, 0, 1}, {0.25f, 0.25f, 0.25f, 0}},
        {"Spaceship 05", {34, 0, 0, 1}, {0.25f, 0.25f, 0.25f, 0}},
        {"Spaceship 02", {32, 0, 0, 1}, {0.25f, 0.25f, 0.25f, 0}},
        {"Spaceship 06", {32, 0, 0, 1}, {0.25f, 0.25f, 0.25f, 0}},
    };
    BuiltScenes built;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto transform = built.Component<TransformComponent>(c.name);
        ASSERT_NE(transform, nullptr);
        const Float4 p = transform->m_position;
        const Float4 s = transform->m_scale;
        EXPECT_EQ((std::vector<float>{p.x, p.y, p.z, p.w}),
                  (std::vector<float>{c.position.x, c.position.y, c.position.z, c.position.w}));
        EXPECT_EQ((std::vector<float>{s.x, s.y, s.z, s.w}), (std::vector<float>{c.scale.x, c.scale.y, c.scale.z, c.scale.w}));
        const Float4 r = transform->m_rotation;
        // Four rotation values, then yaw and spin. The rotation has w = 0 here, so its starting
        // value is not an identity quaternion.
        EXPECT_EQ((std::vector<float>{r.x, r.y, r.z, r.w, transform->m_yaw, transform->m_spin}),
                  (std::vector<float>(6, 0.0f)));
    }
    const auto firstCamera = built.app.m_scene01->m_gameObjects[1]->GetComponent<TransformComponent>();
    EXPECT_EQ(firstCamera->m_position.z, -3.0f);
    EXPECT_EQ(firstCamera->m_position.w, 1.0f);
}

// A narrow display makes the ships start earlier, by 1 s for Spaceship 01 (21 against 22) and by 2
// s for Spaceship 02 (40 against 42). The delay from start to roll is the same on both shapes, so
// the two times have to move together.
TEST(SceneScripts, StartAndRollTimesFollowTheDisplayShape) {
    struct Times {
        float start;
        float rollStart;
    };
    struct Ship {
        std::string name;
        Times narrow;
        Times wide;
    };
    const std::vector<Ship> ships = {
        {"Spaceship 01", {21, 23}, {22, 24}}, {"Spaceship 03", {27, 29}, {28, 30}},
        {"Spaceship 04", {33, 35}, {34, 36}}, {"Spaceship 05", {33, 35.15f}, {34, 36.15f}},
        {"Spaceship 02", {40, 43}, {42, 45}}, {"Spaceship 06", {40, 43}, {42, 45}},
    };
    struct Display {
        const char* label;
        float aspectRatio;
        bool narrow;
    };
    // The limit lies above 1.78 (1920 / 1080), and exactly 2 already counts as wide. Ordered
    // comparisons with NaN are false, so NaN ends up wide as long as narrow is the branch that
    // needs a true comparison; turning the condition round would move it.
    const std::vector<Display> displays = {
        {"1920 x 1080", 1920.0f / 1080.0f, true},
        {"1920 x 1200", 1920.0f / 1200.0f, true},
        {"1080 x 1920 (the settings' default)", 1080.0f / 1920.0f, true},
        {"2560 x 1080", 2560.0f / 1080.0f, false},
        {"exactly 2:1", 2.0f, false},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), false},
    };
    for (const Display& display : displays) {
        SCOPED_TRACE(display.label);
        // The ratio takes effect while the scripts run, so each display needs scenes of its own.
        BuiltScenes built(display.aspectRatio);
        for (const Ship& ship : ships) {
            SCOPED_TRACE(ship.name);
            const auto behaviour = built.Component<SpaceshipComponent>(ship.name);
            ASSERT_NE(behaviour, nullptr);
            ASSERT_NE(behaviour->m_spline, nullptr);
            const Times expected = display.narrow ? ship.narrow : ship.wide;
            EXPECT_EQ(behaviour->m_spline->m_startTime, expected.start);
            EXPECT_EQ(behaviour->m_spline->m_rollStartTime, expected.rollStart);
        }
    }
}

// No device is assigned to the application. The expected 22 s is the wide start of Spaceship 01;
// the narrow one would be 21 s.
TEST(SceneScripts, WithoutAGraphicsDeviceTheDisplayCountsAsWide) {
    Application app;
    GameObject::s_nextId = 0;
    ASSERT_TRUE(BuildAwakening(&app));
    const auto behaviour = app.m_scene02->m_spaceship[0]->GetComponent<SpaceshipComponent>();
    EXPECT_EQ(behaviour->m_spline->m_startTime, 22.0f);
    // There is no BuiltScenes destructor to do this here, so the scene has to be released by hand
    // before app goes out of scope.
    content_test::ReleaseScenes(app);
}

TEST(SceneScripts, PathsAndRollsOfTheSixShips) {
    const Float4 identity{0, 0, 0, 1};
    // Rolls about z, with z = sin(angle / 2) and w = cos(angle / 2). 0.38268343 and 0.9238795 are
    // the sine and cosine of 22.5 degrees, so these two roll by 45 degrees. rollFull is a turn of
    // 360 degrees (sin 180 = 0, cos 180 = -1): the same attitude as identity with the opposite
    // sign.
    const Float4 rollMinusQuarter{0, 0, -0.38268343f, 0.9238795f};
    const Float4 rollQuarter{0, 0, 0.38268343f, 0.9238795f};
    const Float4 rollFull{0, 0, 0, -1};
    struct Ship {
        std::string name;
        float rollAngle;
        Float4 from;
        Float4 to;
        bool fullRoll;
        std::string pathName;
        std::vector<Float3> points;
    };
    // Roll angles are in radians. Spaceship 02 goes from a bank of 45 degrees to level and
    // Spaceship 06 does so from the other side. For Spaceship 04 and 05 both ends are the same
    // attitude, so the two quaternions need fullRoll beside them to tell a whole turn from none.
    const std::vector<Ship> ships = {
        {"Spaceship 01", 0, identity, rollMinusQuarter, false, "Spaceship Spline 1",
         {{120, 0, 100}, {70, 0, 60}, {20, 0, 50}, {4, 0, 0}, {20, 0, -50}, {60, 0, -600}, {100, 0, -100}}},
        {"Spaceship 03", 0, identity, rollMinusQuarter, false, "Spaceship Spline 3",
         {{120, 0, 100}, {70, 0, 60}, {20, 0, 50}, {-20, 0, 0}, {-60, 0, 0}, {-1000, 0, 0}, {-1400, 0, 0}}},
        {"Spaceship 04", 1.5707964f, identity, rollFull, true, "Spaceship Spline 4",
         {{-120, 0, 100}, {-60, 0, 60}, {-20, 0, 50}, {20, 0, 0}, {60, 0, 0}, {1000, 0, 0}, {1400, 0, 0}}},
        {"Spaceship 05", 1.5707964f, identity, rollFull, true, "Spaceship Spline 5",
         {{-125, 1, 100}, {-62.5f, 1, 60}, {-22.5f, 1, 50}, {17.5f, 1, 0}, {60, 0, 0}, {1000, 0, 0}, {1400, 0, 0}}},
        {"Spaceship 02", 0.7853982f, rollQuarter, identity, false, "Spaceship Spline 5",
         {{-120, 0, 100}, {-60, 0, 60}, {-20, 0, 50}, {-20, 0, 0}, {-60, 0, 0}, {-100, 0, 0}, {-140, 0, 0}}},
        {"Spaceship 06", -0.7853982f, {0, 0, -0.38268343f, 0.9238795f}, identity, false, "Spaceship Spline 6",
         {{120, 0, 100}, {70, 0, 60}, {20, 0, 50}, {-10, 0, -1}, {-60, 0, -4}, {-100, 0, -3}, {-140, 0, -3}}},
    };
    BuiltScenes built;
    for (const Ship& ship : ships) {
        SCOPED_TRACE(ship.name);
        const auto behaviour = built.Component<SpaceshipComponent>(ship.name);
        ASSERT_NE(behaviour, nullptr);
        const Spline& path = *behaviour->m_spline;
        EXPECT_EQ(path.m_name, ship.pathName);
        EXPECT_EQ(path.m_rollAngle, ship.rollAngle);
        EXPECT_EQ(path.m_rollDuration, 5.0f);
        EXPECT_EQ(path.m_fullRoll, ship.fullRoll);
        // The tolerance leaves room for rounding, but the sign still counts: a w of 1 would not
        // pass for the -1 of a full roll.
        for (const auto& [actual, expected] : {std::pair{path.m_rollFrom, ship.from}, std::pair{path.m_rollTo, ship.to}}) {
            EXPECT_NEAR(actual.x, expected.x, 1e-6f);
            EXPECT_NEAR(actual.y, expected.y, 1e-6f);
            EXPECT_NEAR(actual.z, expected.z, 1e-6f);
            EXPECT_NEAR(actual.w, expected.w, 1e-6f);
        }
        ASSERT_EQ(path.m_points.size(), ship.points.size());
        for (std::size_t i = 0; i < ship.points.size(); ++i) {
            EXPECT_EQ(path.m_points[i].x, ship.points[i].x) << i;
            EXPECT_EQ(path.m_points[i].y, ship.points[i].y) << i;
            EXPECT_EQ(path.m_points[i].z, ship.points[i].z) << i;
        }
        // Seven points give four segments, one for each run of four neighbouring points: 7 - 3 =
        // 4.
        EXPECT_EQ(path.m_segments.size(), 4u);
        EXPECT_EQ(behaviour->m_t, 0.0f);
    }
    // The path begins at its second point, (70, 0, 60), and not at the first, (120, 0, 100).
    // Changing where a ship enters therefore means changing the second entry of its list.
    const Float3 first = built.Component<SpaceshipComponent>("Spaceship 01")->m_spline->GetPoint(0.0f);
    EXPECT_EQ(first.x, 70.0f);
    EXPECT_EQ(first.y, 0.0f);
    EXPECT_EQ(first.z, 60.0f);
}

// The log switch outlives a single test, so it is turned on for each one and then put back. The
// old value is saved by the member initialiser, which runs when the fixture is constructed and so
// before SetUp changes it.
class SceneScriptLog : public ::testing::Test {
protected:
    void SetUp() override { Settings().writeLog = true; }
    void TearDown() override { Settings().writeLog = m_savedWriteLog; }

    // Binary mode keeps the line ends as they are in the file, so the comparison sees them too. A
    // log that cannot be opened gives an empty string.
    static std::string ReadLog() {
        std::ifstream in(kLogFileName, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    testing_support::ScopedWorkingDirectory m_directory;
    bool m_savedWriteLog = Settings().writeLog;
};

// Text that fills the width or exceeds it comes back unchanged. The comparison has to guard the
// subtraction, since sizes are unsigned and 32 - 40 would wrap to a huge count. "Skybox" at width
// 32 gets 26 spaces.
std::string Padded(const std::string& text, std::size_t width) {
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

// One row of the object table with the class names of its components.
std::string TableRow(const std::string& name, int id, const std::string& position,
                     const std::vector<std::string>& components) {
    std::string row = Padded(name, 32) + Padded(std::to_string(id), 12) + position + "\n";
    for (const std::string& component : components) {
        row += "    " + component + "\n";
    }
    return row;
}

// The last title is padded too, so the title line is 76 characters long with trailing blanks,
// while the rule below it has 68 dashes. The log is compared as a whole, so both lengths matter.
std::string TableHead() {
    return "\nGameObjects\n" + Padded("Name", 32) + Padded("ID", 12) + Padded("Position", 32) + "\n" +
           std::string(68, '-') + "\n";
}

TEST_F(SceneScriptLog, BothScriptsWriteHeadingsAddedLinesAndTables) {
    MessageCapture messages;
    {
        // Declared before app so that it outlives it, as app holds a pointer to it.
        GraphicsDevice graphics;
        graphics.m_aspectRatio = 16.0f / 9.0f;
        Application app;
        app.m_graphics = &graphics;
        app.OpenLog();
        ASSERT_TRUE(app.m_log.is_open());
        GameObject::s_nextId = 0;
        ASSERT_TRUE(BuildEmergence(&app));
        ASSERT_TRUE(BuildAwakening(&app));
        // Closed before ReadLog opens the file, so that no text is still waiting in a buffer.
        app.CloseLog();
        content_test::ReleaseScenes(app);
        app.m_graphics = nullptr;
    }
    const std::string ship = "SpaceshipComponent";
    const std::string transform = "TransformComponent";
    // Each script writes its heading, a line for each object added, then a table of its scene and
    // a blank line. Scene 2 goes on counting at id 2. Coordinates appear in short form, as -3 and
    // not -3.000000.
    const std::string expected =
        "Emergence\n=========\n\n"
        "Added GameObject with name: Skybox and ID: 0 to Scene: Scene01 spos: 0 0 0\n"
        "Added GameObject with name: DefaultCamera and ID: 1 to Scene: Scene01 spos: 0 0 -3\n" +
        TableHead() + TableRow("Skybox", 0, "0 0 0", {transform, "SkyboxComponent"}) +
        TableRow("DefaultCamera", 1, "0 0 -3", {transform, "CameraComponent"}) + "\n" +
        "Awakening\n=========\n\n"
        "Added GameObject with name: Skybox and ID: 2 to Scene: Scene02 spos: 0 0 0\n"
        "Added GameObject with name: DefaultCamera2 and ID: 3 to Scene: Scene02 spos: 0 0 -1\n"
        "Added GameObject with name: Mars Planet and ID: 4 to Scene: Scene02 spos: -2 0 100\n"
        "Added GameObject with name: Spaceship 01 and ID: 5 to Scene: Scene02 spos: 30 0 0\n"
        "Added GameObject with name: Spaceship 03 and ID: 6 to Scene: Scene02 spos: 34 0 0\n"
        "Added GameObject with name: Spaceship 04 and ID: 7 to Scene: Scene02 spos: 34 0 0\n"
        "Added GameObject with name: Spaceship 05 and ID: 8 to Scene: Scene02 spos: 34 0 0\n"
        "Added GameObject with name: Spaceship 02 and ID: 9 to Scene: Scene02 spos: 32 0 0\n"
        "Added GameObject with name: Spaceship 06 and ID: 10 to Scene: Scene02 spos: 32 0 0\n" +
        TableHead() + TableRow("Skybox", 2, "0 0 0", {transform, "SkyboxComponent"}) +
        TableRow("DefaultCamera2", 3, "0 0 -1", {transform, "CameraComponent"}) +
        TableRow("Mars Planet", 4, "-2 0 100", {transform, "MarsComponent"}) +
        TableRow("Spaceship 01", 5, "30 0 0", {transform, ship}) +
        TableRow("Spaceship 03", 6, "34 0 0", {transform, ship}) +
        TableRow("Spaceship 04", 7, "34 0 0", {transform, ship}) +
        TableRow("Spaceship 05", 8, "34 0 0", {transform, ship}) +
        TableRow("Spaceship 02", 9, "32 0 0", {transform, ship}) +
        TableRow("Spaceship 06", 10, "32 0 0", {transform, ship}) + "\n";
    EXPECT_EQ(ReadLog(), expected);
    EXPECT_TRUE(messages.Messages().empty());
}

// Shows how far each script gets before its heading fails. The scene is already stored in the
// application, and scene 2 is also made current, but no object has been added. A false return
// therefore still leaves scenes to release.
TEST_F(SceneScriptLog, AHeadingThatCannotBeWrittenStopsTheScriptWithItsSceneRegistered) {
    MessageCapture messages;
    Application app; // the log switch is on but the file was never opened
    EXPECT_FALSE(BuildEmergence(&app));
    ASSERT_NE(app.m_scene01, nullptr);
    EXPECT_TRUE(app.m_scene01->m_gameObjects.empty());
    EXPECT_EQ(app.m_currentScene, nullptr);

    EXPECT_FALSE(BuildAwakening(&app));
    ASSERT_NE(app.m_scene02, nullptr);
    EXPECT_TRUE(app.m_scene02->m_gameObjects.empty());
    EXPECT_EQ(app.m_currentScene, app.m_scene02);
    // One message from each script, both alike: a script stops at the failed heading and does not
    // go on to report later lines.
    const std::vector<ShownMessage> expected(2, ShownMessage{nullptr, "The log file is not open", "Scene"});
    EXPECT_EQ(messages.Messages(), expected);
    content_test::ReleaseScenes(app);
}

// With no application there is no slot to hold a scene, so the null check has to come before
// anything is registered.
TEST(SceneScripts, NoApplicationBuildsNothing) {
    EXPECT_FALSE(BuildEmergence(nullptr));
    EXPECT_FALSE(BuildAwakening(nullptr));
}

} // namespace
