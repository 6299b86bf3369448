/*
 * Checks a scene's object list and object slots, the text it writes to the application's log, and
 * the application's lookup and switching of scenes. Each test has an Application whose address
 * goes to its Scene, and reads the public fields directly to see what a call changed. Where error
 * boxes matter, MessageCapture collects them so that text, caption, owner and order can be
 * compared exactly. The log tests run in a temporary directory with the shared writeLog setting
 * on, and read the file back only after closing the log.
 */
#include "app/application.h"
#include "app/demo_settings.h"
#include "fake_components.h"
#include "scene/camera_component.h"
#include "scene/scene.h"
#include "scene/transform_component.h"
#include "support/message_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testing_support::MessageCapture;
using testing_support::ShownMessage;

// The transform is attached before the object is returned, so it comes first among the components.
// The table test relies on this when it expects TransformComponent ahead of the components added
// later.
std::shared_ptr<GameObject> ObjectAt(const std::string& name, Float4 position) {
    auto object = std::make_shared<GameObject>(name);
    auto transform = std::make_shared<TransformComponent>(nullptr);
    transform->m_position = position;
    object->AddComponent(transform);
    return object;
}

// ShownMessage compares all three fields, so a match also requires a null owner and exactly this
// caption.
ShownMessage ErrorBox(const std::string& text) {
    return {nullptr, text, "Error"};
}

// ---- slots ---------------------------------------------------------------------------------------

TEST(Scene, StartsEmptyWithItsNameAndNumber) {
    Application app;
    const Scene scene(&app, "Scene02", 2);
    EXPECT_EQ(scene.m_app, &app);
    EXPECT_EQ(scene.m_name, "Scene02");
    EXPECT_EQ(scene.m_sceneNo, 2);
    EXPECT_TRUE(scene.m_gameObjects.empty());
    EXPECT_EQ(scene.m_activeCamera, nullptr);
    EXPECT_EQ(scene.m_defaultCamera, nullptr);
    EXPECT_EQ(scene.m_mars, nullptr);
    EXPECT_EQ(scene.m_skybox, nullptr);
    for (const auto& ship : scene.m_spaceship) EXPECT_EQ(ship, nullptr);
}

TEST(Scene, EmptySlotsAreReportedAndGiveTheEmptyPointer) {
    // std::function lets read hold either a member function pointer such as &Scene::GetMars or a
    // lambda that fixes the index for GetSpaceship.
    struct Case {
        const char* accessor;
        std::function<std::shared_ptr<GameObject>(const Scene&)> read;
        std::function<void(Scene&, std::shared_ptr<GameObject>)> fill;
        const char* message;
    };
    // Ship indexes 0 and 5 are the two ends of the valid range; index 6 has its own test as the
    // first one outside it.
    const std::vector<Case> cases = {
        {"GetActiveCamera", &Scene::GetActiveCamera, [](Scene& s, auto o) { s.m_activeCamera = o; },
         "Could not get active camera"},
        {"GetDefaultCamera", &Scene::GetDefaultCamera, [](Scene& s, auto o) { s.m_defaultCamera = o; },
         "m_defaultCamera is nullptr"},
        {"GetMars", &Scene::GetMars, [](Scene& s, auto o) { s.m_mars = o; }, "Could not get mars"},
        {"GetSpaceship(0)", [](const Scene& s) { return s.GetSpaceship(0); },
         [](Scene& s, auto o) { s.m_spaceship[0] = o; }, "m_spaceship is null"},
        {"GetSpaceship(5)", [](const Scene& s) { return s.GetSpaceship(5); },
         [](Scene& s, auto o) { s.m_spaceship[5] = o; }, "m_spaceship is null"},
        {"GetSkybox", &Scene::GetSkybox, [](Scene& s, auto o) { s.m_skybox = o; }, "m_skybox is null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accessor);
        // A new scene for each case keeps a slot filled by one case from affecting the next.
        Application app;
        Scene scene(&app, "Scene02", 2);
        {
            // Lives only for the read of the empty slot. Its destructor puts the previous sink
            // back before the second capture begins, and that one must stay empty.
            MessageCapture capture;
            EXPECT_EQ(c.read(scene), nullptr);
            EXPECT_EQ(capture.Messages(), std::vector<ShownMessage>{ErrorBox(c.message)});
        }
        const auto object = std::make_shared<GameObject>("Filled");
        c.fill(scene, object);
        MessageCapture capture;
        EXPECT_EQ(c.read(scene), object);
        EXPECT_TRUE(capture.Messages().empty());
    }
}

TEST(Scene, SpaceshipIndexOutsideTheSlotsIsAnEmptySlot) {
    Application app;
    Scene scene(&app, "Scene02", 2);
    // With every slot filled, a null result below can come only from the index.
    for (auto& ship : scene.m_spaceship) ship = std::make_shared<GameObject>("Ship");
    MessageCapture capture;
    EXPECT_EQ(scene.GetSpaceship(6), nullptr);
    // The cast gives the largest std::size_t. A bounds check written as index + 1 <= 6 would wrap
    // to 0 and let it through, so this value tests more than index 6 does.
    EXPECT_EQ(scene.GetSpaceship(static_cast<std::size_t>(-1)), nullptr);
    EXPECT_EQ(capture.Messages(), (std::vector<ShownMessage>{ErrorBox("m_spaceship is null"), ErrorBox("m_spaceship is null")}));
}

TEST(Scene, SettingACameraToNothingIsReportedAndKeepsThePreviousOne) {
    Application app;
    Scene scene(&app, "Scene01", 1);
    const auto camera = std::make_shared<GameObject>("DefaultCamera");
    // One capture spans the accepted and the refused calls. It is still empty after the first two,
    // so the two messages compared at the end belong to the null calls, in call order.
    MessageCapture capture;
    EXPECT_TRUE(scene.SetActiveCamera(camera));
    EXPECT_TRUE(scene.SetDefaultCamera(camera));
    EXPECT_TRUE(capture.Messages().empty());
    EXPECT_FALSE(scene.SetActiveCamera(nullptr));
    EXPECT_FALSE(scene.SetDefaultCamera(nullptr));
    EXPECT_EQ(scene.m_activeCamera, camera);
    EXPECT_EQ(scene.m_defaultCamera, camera);
    EXPECT_EQ(capture.Messages(), (std::vector<ShownMessage>{ErrorBox("Could not set active camera"), ErrorBox("camObj is nullptr")}));
}

TEST(Scene, ObjectsAreKeptInTheOrderAdded) {
    Application app;
    Scene scene(&app, "Scene02", 2);
    // The three recorders share this journal, so the order of its entries is the order in which
    // the objects were updated.
    auto journal = std::make_shared<scene_testing::Journal>();
    std::vector<std::shared_ptr<GameObject>> objects;
    for (const char* name : {"A", "B", "C"}) {
        auto object = ObjectAt(name, {0, 0, 0, 1});
        object->AddComponent(std::make_shared<scene_testing::RecordingComponent>(journal, name));
        scene.AddGameObject(object);
        objects.push_back(object);
    }
    scene.AddGameObject(nullptr);  // ignored
    // Compares the shared pointers themselves, so it also proves that the null added last left no
    // entry behind.
    EXPECT_EQ(scene.m_gameObjects, objects);
    for (const auto& object : scene.m_gameObjects) object->UpdateComponents(0.0f, 1.0f);
    EXPECT_EQ(*journal, (scene_testing::Journal{"A.Update(0.000000,1.000000)", "B.Update(0.000000,1.000000)",
                                                 "C.Update(0.000000,1.000000)"}));
}

TEST(Scene, DestructionReleasesEverythingItHeld) {
    Application app;
    // Weak pointers watch the objects without keeping them alive; a shared pointer here would make
    // the checks after the block fail.
    std::weak_ptr<GameObject> listed, slotted;
    {
        Scene scene(&app, "Scene02", 2);
        // Declared after the scene, so it is destroyed first when the block ends. From then on the
        // scene holds the last reference to the listed object.
        auto object = ObjectAt("Listed", {0, 0, 0, 1});
        listed = object;
        scene.AddGameObject(object);
        scene.m_mars = std::make_shared<GameObject>("Slot only");
        slotted = scene.m_mars;
    }
    EXPECT_TRUE(listed.expired());
    EXPECT_TRUE(slotted.expired());
}

// ---- log -----------------------------------------------------------------------------------------

// A working directory of its own and the log switch on, as in the debug build.
class SceneLog : public testing::Test {
protected:
    // Runs after both members are constructed, so the Application already exists when the switch
    // goes on. No file is opened here: a test that needs one calls OpenLog itself.
    void SetUp() override { Settings().writeLog = true; }
    // Closes the log while the temporary directory still exists, since the members are destroyed
    // after this. The switch is shared by the whole program, so it must go off again for later
    // tests, one of which asserts that it is off.
    void TearDown() override {
        m_app.CloseLog();
        Settings().writeLog = false;
    }

    // Closes the log first so that buffered text has reached the file, which means it must be
    // called after the last write. If the file cannot be opened, the result is an empty string.
    std::string LogText() {
        m_app.CloseLog();
        std::ifstream in(kLogFileName);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Must stay declared before m_app: it is then constructed first and destroyed last, so the
    // application's whole life falls inside the temporary directory.
    testing_support::ScopedWorkingDirectory m_directory;
    Application m_app;
};

// Fills with spaces on the right and never cuts. "ID" at width 12 gains ten spaces, while a
// 49-character name at width 32 comes back unchanged, with no space after it.
std::string Padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

TEST_F(SceneLog, AddGameObjectWritesOneLineWithTheShortestPositionForm) {
    m_app.OpenLog();
    Scene scene(&m_app, "Scene01", 1);
    struct Case { const char* name; Float4 position; const char* shown; };
    // The expected texts follow a stream's default form of six significant digits: 1234567 has
    // exponent 6 and turns into 1.23457e+06, while -0.000125 has exponent -4 and keeps plain
    // decimals. The fourth component is not shown.
    const std::vector<Case> cases = {
        {"Skybox", {0, 0, 0, 1}, "0 0 0"},
        {"DefaultCamera", {0, 0, -3, 1}, "0 0 -3"},
        {"Spaceship 01", {30, 0, 0, 1}, "30 0 0"},
        {"Quarter", {0.25f, -1.5f, 100.0f, 1}, "0.25 -1.5 100"},
        {"Long", {1234567.0f, 0.1f, -0.000125f, 1}, "1.23457e+06 0.1 -0.000125"},
    };
    std::string expected;
    for (const Case& c : cases) {
        const auto object = ObjectAt(c.name, c.position);
        scene.AddGameObject(object);
        // The ID is read from the object, so the test depends on no particular number.
        expected += "Added GameObject with name: " + std::string(c.name) + " and ID: " + std::to_string(object->m_id) +
                    " to Scene: Scene01 spos: " + c.shown + "\n";
    }
    // Without a transform there is no position to show.
    const auto bare = std::make_shared<GameObject>("Bare");
    scene.AddGameObject(bare);
    // The " spos: " label is missing along with the numbers, so the line ends right after the
    // scene's name.
    expected += "Added GameObject with name: Bare and ID: " + std::to_string(bare->m_id) + " to Scene: Scene01\n";
    EXPECT_EQ(LogText(), expected);
}

TEST_F(SceneLog, TableListsObjectsPositionsAndComponents) {
    m_app.OpenLog();
    Scene scene(&m_app, "Scene02", 2);
    auto journal = std::make_shared<scene_testing::Journal>();

    const auto camera = ObjectAt("DefaultCamera2", {0, 0, -1, 1});
    camera->AddComponent(std::make_shared<CameraComponent>(&m_app));
    const auto ship = ObjectAt("Spaceship 05", {34, 0.25f, 0, 1});
    // Expected in the table as SpaceshipComponent, not under a name of its own.
    ship->AddComponent(std::make_shared<scene_testing::DerivedShip>(journal, "ship"));
    const auto planet = std::make_shared<GameObject>("Mars Planet");
    // Added before the transform on purpose of the check: the table must list MarsComponent first
    // here, which shows that it follows the order of adding and still finds the position.
    planet->AddComponent(std::make_shared<scene_testing::RecordingDrawComponent>(journal, "mars", ComponentKind::Mars));
    planet->AddComponent(std::make_shared<TransformComponent>(&m_app));
    planet->GetComponent<TransformComponent>()->m_position = {-2, 0, 100, 1};
    const auto sky = ObjectAt("Skybox", {0, 0, 0, 1});
    sky->AddComponent(std::make_shared<scene_testing::RecordingDrawComponent>(journal, "sky", ComponentKind::Skybox));
    const std::string longName = "A name much longer than its thirty-two characters";
    const auto odd = std::make_shared<GameObject>(longName);
    odd->AddComponent(std::make_shared<scene_testing::RecordingComponent>(journal, "odd"));
    // Filled directly because AddGameObject would write its own line for each object into the open
    // log, ahead of the table.
    for (const auto& object : {camera, ship, planet, sky, odd}) scene.m_gameObjects.push_back(object);

    EXPECT_TRUE(scene.LogGameObjects());
    m_app.m_log << 7.5f << '|' << 12 << '\n';  // later writes keep the stream's default form

    const auto id = [](const std::shared_ptr<GameObject>& object) { return Padded(std::to_string(object->m_id), 12); };
    // The position is written without padding, and an object without a transform has nothing after
    // its padded ID. The 49-character name runs straight into the ID because it exceeds its
    // column. The last line would change if the table left its number format on the stream; six
    // fixed decimals, for example, would give 7.500000.
    const std::string expected =
        "\nGameObjects\n" + Padded("Name", 32) + Padded("ID", 12) + Padded("Position", 32) + "\n" + std::string(68, '-') +
        "\n" +
        Padded("DefaultCamera2", 32) + id(camera) + "0 0 -1\n    TransformComponent\n    CameraComponent\n" +
        Padded("Spaceship 05", 32) + id(ship) + "34 0.25 0\n    TransformComponent\n    SpaceshipComponent\n" +
        Padded("Mars Planet", 32) + id(planet) + "-2 0 100\n    MarsComponent\n    TransformComponent\n" +
        Padded("Skybox", 32) + id(sky) + "0 0 0\n    TransformComponent\n    SkyboxComponent\n" +
        longName + id(odd) + "\n    Unknown component\n" +
        "\n7.5|12\n";
    EXPECT_EQ(LogText(), expected);
}

TEST_F(SceneLog, TableNeedsAnOpenLogFile) {
    // The fixture has turned the switch on but OpenLog is not called, so the refusal below comes
    // from the closed file and not from the setting.
    Scene scene(&m_app, "Scene01", 1);
    scene.m_gameObjects.push_back(ObjectAt("Skybox", {0, 0, 0, 1}));
    EXPECT_FALSE(scene.LogGameObjects());
}

TEST(SceneLogSwitchOff, AddGameObjectWritesNothing) {
    testing_support::ScopedWorkingDirectory directory;
    // Stops the test at once if the switch is still on, because the checks below would then say
    // nothing about the switched-off state.
    ASSERT_FALSE(Settings().writeLog);
    Application app;
    app.OpenLog();
    Scene scene(&app, "Scene01", 1);
    MessageCapture capture;
    scene.AddGameObject(ObjectAt("Skybox", {0, 0, 0, 1}));
    EXPECT_EQ(scene.m_gameObjects.size(), 1u);
    EXPECT_TRUE(capture.Messages().empty());
    // The directory started empty, so this shows that neither OpenLog nor AddGameObject created
    // the file.
    EXPECT_FALSE(std::ifstream(kLogFileName).good());
}

// ---- registry ------------------------------------------------------------------------------------

TEST(SceneRegistry, GetSceneNoGivesTheSceneOrReportsItMissing) {
    Application app;
    // Constructing a scene with number 1 does not register it: the lookup below still fails until
    // m_scene01 is set.
    Scene first(&app, "Scene01", 1);
    {
        MessageCapture capture;
        EXPECT_EQ(app.GetSceneNo(1), nullptr);
        EXPECT_EQ(app.GetSceneNo(2), nullptr);
        // A number with neither field behind it is reported in the same way as an unset scene.
        EXPECT_EQ(app.GetSceneNo(3), nullptr);
        EXPECT_EQ(capture.Messages(), (std::vector<ShownMessage>{ErrorBox("Could not GetSceneNo(1)"),
                                                                  ErrorBox("Could not GetSceneNo(2)"),
                                                                  ErrorBox("Could not GetSceneNo(3)")}));
    }
    Scene second(&app, "Scene02", 2);
    app.m_scene01 = &first;
    app.m_scene02 = &second;
    MessageCapture capture;
    EXPECT_EQ(app.GetSceneNo(1), &first);
    EXPECT_EQ(app.GetSceneNo(2), &second);
    EXPECT_TRUE(capture.Messages().empty());
}

TEST(SceneRegistry, SetCurSceneSwitchesAndRefusesNothing) {
    Application app;
    Scene first(&app, "Scene01", 1), second(&app, "Scene02", 2);
    MessageCapture capture;
    app.SetCurScene(&second);
    EXPECT_EQ(app.m_currentScene, &second);
    app.SetCurScene(&first);
    EXPECT_EQ(app.m_currentScene, &first);
    EXPECT_TRUE(capture.Messages().empty());
    // A refused null leaves the current scene in place. The capture was empty just before, so the
    // single message comes from this call.
    app.SetCurScene(nullptr);
    EXPECT_EQ(app.m_currentScene, &first);
    EXPECT_EQ(capture.Messages(), std::vector<ShownMessage>{ErrorBox("Could not SetCurScene().")});
}

} // namespace
