/*
 * Runs start-up against archives whose entries can be replaced or removed, and compares the
 * message boxes shown, the members that exist and what is left after shutdown. One test drives
 * Application directly through a table of failures and takes a snapshot between the failed
 * Initialise and Shutdown. Another checks the values a successful start leaves behind, and the
 * last goes through DemoHost, where a missing file surfaces as a message box. Every run needs the
 * same order: the resource override in place, then Mount, then the application or host. Settings
 * and the present and fade latches live outside the fixture, so SetUp puts them into a known state
 * before each test.
 */
#include "app/application.h"
#include "app/demo_host.h"
#include "app/demo_settings.h"
#include "app/render_pass.h"
#include "app/scene_script_override.h"
#include "archive/archive.h"
#include "assets/model.h"
#include "content/scene_scripts.h"
#include "platform/resources.h"
#include "render/fade_overlay.h"
#include "render/graphics_device.h"
#include "render/light_shader.h"
#include "scene/scene.h"
#include "support/headless_application.h"
#include "support/message_capture.h"
#include "support/temp_dir.h"
#include "test_archive.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <physfs.h>
#include <string>
#include <vector>

namespace {

using app_testing::EditedArchive;
using testing_support::MessageCapture;
using testing_support::ShownMessage;

// Edited in two ways below: with content that is no model, Initialise itself reports the failure;
// with the entry removed, the host reports an error that names the file.
constexpr const char* kMarsGeometry = "dat/models/new-mars.txt";

// Which members of the Application exist.
struct Members {
    // Present and the expected rows fill these by position, so a new flag in the middle shifts the
    // meaning of every later value without a compile error.
    bool graphics, scene01, scene02, models, lightShader, light, noDepthWrite, skybox, fadeOverlay;
    bool operator==(const Members&) const = default;
};

// The four models share one flag, so a partly built set reads the same as none. The depth state is
// reached through m_graphics, hence the null check before it.
Members Present(const Application& app) {
    const bool models = app.m_marsModel && app.m_plutoModel && app.m_sunModel && app.m_spaceshipModel;
    return {app.m_graphics != nullptr,
            app.m_scene01 != nullptr,
            app.m_scene02 != nullptr,
            models,
            app.m_lightShader != nullptr,
            app.m_light != nullptr,
            app.m_graphics != nullptr && app.m_graphics->m_noDepthWriteState != nullptr,
            app.m_skyboxRenderer != nullptr,
            app.m_fadeOverlay != nullptr};
}

// Lets a failed comparison print the flags by name; it has to stay in the namespace of Members for
// GoogleTest to find it.
std::ostream& operator<<(std::ostream& out, const Members& m) {
    return out << "graphics " << m.graphics << ", scene01 " << m.scene01 << ", scene02 " << m.scene02
               << ", models " << m.models << ", light shader " << m.lightShader << ", light " << m.light
               << ", no-depth-write " << m.noDepthWrite << ", skybox " << m.skybox << ", fade "
               << m.fadeOverlay;
}

// Wider than Present: it also covers the current scene, the HUD text and the log file. Shutdown
// therefore has to reset its pointers to null, because deleting the objects alone would not pass.
bool NothingLeft(const Application& app) {
    return !app.m_graphics && !app.m_scene01 && !app.m_scene02 && !app.m_currentScene && !app.m_marsModel &&
           !app.m_plutoModel && !app.m_sunModel && !app.m_spaceshipModel && !app.m_lightShader &&
           !app.m_light && !app.m_skyboxRenderer && !app.m_fadeOverlay && !app.m_hudText &&
           !app.m_log.is_open();
}

// Start-up as the host runs it, headless: the archive mounted from the (possibly edited) bytes, the
// application created, its music loaded, then Initialise.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The cases expect exactly the messages of the failure they make: a machine without a sound
        // card would add the no-audio message first, so the music plays into SDL's silent output.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        Settings().width = 96;
        Settings().height = 54;
        Settings().fullscreen = false;
        Settings().vsync = false;
        ResetFirstPresentLatch();
        ResetFadeOutLatch();
    }
    void TearDown() override { ResetFirstPresentLatch(); }

    // Constructed before SetUp and destroyed after TearDown, so the changes SetUp makes to the
    // settings fall within its lifetime.
    test_support::ScopedSettings m_settings;
    testing_support::ScopedWorkingDirectory m_directory;
};

// Fails without creating a scene, so the matching row expects scene01 to be absent.
bool FailingScript(Application*) {
    return false;
}

// A script that registers its scene and then fails, as the real ones do when the log cannot be
// written.
bool FailingAwakening(Application* app) {
    // The scene is stored in the application before the failure, so its row expects scene02 to be
    // present and Shutdown has to release it.
    app->m_scene02 = new Scene(app, "Scene02", 2);
    app->SetCurScene(app->m_scene02);
    return false;
}

TEST_F(StartupTest, EveryFatalStepReportsOverTheWindowAndShutdownReleasesWhatWasBuilt) {
    struct Case {
        const char* failure;
        std::map<std::string, std::optional<std::string>> archive;
        // May be empty, in which case the row runs with the fixture's settings.
        std::function<void()> arrange; // anything else made missing or broken
        // A null script here or in awakening stands for the real builder, chosen where
        // ScopedSceneScripts is made.
        SceneScript emergence;
        SceneScript awakening;
        std::vector<ShownMessage> messages;
        // The state after the failed Initialise and before Shutdown.
        Members built;
    };
    const char* const notAModel = "this is not a model\n";
    // The flags show how far start-up got. A broken model or texture still gives models as true,
    // since all four objects exist by the time one fails to load. Without the cube map, the
    // shader, light and depth state are already there, and only the skybox and fade are missing.
    const Case cases[] = {
        {"a back buffer of no size",
         {},
         [] { Settings().width = 0; },
         nullptr,
         nullptr,
         {{nullptr, "Could not initialize Direct3D", "Error"}},
         {true, false, false, false, false, false, false, false, false}},
        {"a log file that cannot be opened",
         {},
         [] {
             // Two messages follow: one from the scene about the log, then one from Initialise
             // about the step. The scene object already exists by then, so scene01 is true here,
             // unlike in the FailingScript row.
             Settings().writeLog = true;
             std::filesystem::create_directory(kLogFileName); // a folder where the file should be
         },
         nullptr,
         nullptr,
         {{nullptr, "The log file is not open", "Scene"}, {nullptr, "Could not initialize Scene01", "Error"}},
         {true, true, false, false, false, false, false, false, false}},
        {"scene 2 cannot be built",
         {},
         nullptr,
         nullptr,
         FailingAwakening,
         {{nullptr, "Could not initialize Scene02", "Error"}},
         {true, true, true, false, false, false, false, false, false}},
        {"scene 1 cannot be built",
         {},
         nullptr,
         FailingScript,
         nullptr,
         {{nullptr, "Could not initialize Scene01", "Error"}},
         {true, false, false, false, false, false, false, false, false}},
        {"a planet model that is no model",
         {{kMarsGeometry, notAModel}},
         nullptr,
         nullptr,
         nullptr,
         {{nullptr, "Could not initialize the model object.", "Error"}},
         {true, true, true, true, false, false, false, false, false}},
        {"a broken moon texture",
         {{"dat/models/planet_pluto_texture.tga", "TGA?"}},
         nullptr,
         nullptr,
         nullptr,
         {{nullptr, "Could not initialize the model object.", "Error"}},
         {true, true, true, true, false, false, false, false, false}},
        {"a broken ship model",
         {{"dat/models/spaceship-y11.4.txt", notAModel}},
         nullptr,
         nullptr,
         nullptr,
         {{nullptr, "Could not initialize the model object.", "Error"}},
         {true, true, true, true, false, false, false, false, false}},
        {"no ship texture",
         {{"dat/models/spaceship-11.tga", std::nullopt}},
         nullptr,
         nullptr,
         nullptr,
         {{nullptr, "Could not initialize the model object.", "Error"}},
         {true, true, true, true, false, false, false, false, false}},
        {"no cube map",
         {{"dat/skybox03.dds", std::nullopt}},
         nullptr,
         nullptr,
         nullptr,
         {{nullptr, "The cubemap file doesn't exist.", "Error"}},
         {true, true, true, true, true, true, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        // Taken before arrange runs, so that a row's changes stay its own. A width of 0 carried
        // over from the first row would stop every later one at Direct3D.
        const test_support::ScopedSettings settings;
        if (c.arrange) {
            c.arrange();
        }
        // Bytes returns a reference into this object, so it is declared before the override and
        // outlives it.
        const EditedArchive archive(c.archive);
        const platform::ScopedResourceOverride resource(platform::kArchiveResourceId, archive.Bytes());
        const ScopedSceneScripts scripts(c.emergence ? c.emergence : BuildEmergence,
                                         c.awakening ? c.awakening : BuildAwakening);
        Mount();
        Application app;
        app.m_avSync.LoadMusic();
        // Starts after the music is loaded, so the exact comparison covers only what is shown from
        // Initialise on.
        MessageCapture capture;
        // EXPECT rather than ASSERT, so that a wrong result still reaches Shutdown and the
        // clean-up below.
        EXPECT_FALSE(app.Initialise(Settings().width, Settings().height, nullptr));
        EXPECT_EQ(capture.Messages(), c.messages);
        EXPECT_EQ(Present(app), c.built);
        app.Shutdown();
        EXPECT_TRUE(NothingLeft(app));
        EXPECT_EQ(PHYSFS_isInit(), 0) << "the archive is unmounted";
        // The working directory is shared by all rows. remove_all handles the folder made by the
        // log row and does nothing when the path is absent.
        std::filesystem::remove_all(kLogFileName);
    }
}

TEST_F(StartupTest, AFullStartUpBuildsEverythingWithItsPlacementsAndStartsBlack) {
    const EditedArchive archive;
    const platform::ScopedResourceOverride resource(platform::kArchiveResourceId, archive.Bytes());
    Mount();
    Application app;
    app.m_avSync.LoadMusic();
    MessageCapture capture;
    // ASSERT, because the checks below dereference the models, the light and the overlay.
    ASSERT_TRUE(app.Initialise(Settings().width, Settings().height, nullptr));
    EXPECT_TRUE(capture.Messages().empty());
    EXPECT_EQ(Present(app), (Members{true, true, true, true, true, true, true, true, true}));
    EXPECT_EQ(app.m_currentScene, app.m_scene02);
    EXPECT_EQ(app.m_hudText, nullptr) << "no overlay without its switch";
    EXPECT_FALSE(std::filesystem::exists(kLogFileName)) << "no log without its switch";

    struct Placement {
        const char* name;
        const Model* model;
        Float3 position;
        Float3 scale;
    };
    // Exact float comparison works here because the values are expected as set, not as results of
    // arithmetic.
    const Placement placements[] = {
        {"mars", app.m_marsModel, {0, 0, 0}, {1, 1, 1}},
        {"pluto", app.m_plutoModel, {1, 0, 0}, {0.25f, 0.25f, 0.25f}},
        {"sun", app.m_sunModel, {1.0f, -0.025f, 1.0f}, {0.25f, 0.25f, 0.25f}},
        {"spaceship", app.m_spaceshipModel, {0, 0, 0}, {1, 1, 1}},
    };
    for (const Placement& p : placements) {
        EXPECT_EQ(p.model->m_position.x, p.position.x) << p.name;
        EXPECT_EQ(p.model->m_position.y, p.position.y) << p.name;
        EXPECT_EQ(p.model->m_position.z, p.position.z) << p.name;
        EXPECT_EQ(p.model->m_scale.x, p.scale.x) << p.name;
        EXPECT_EQ(p.model->m_scale.y, p.scale.y) << p.name;
        EXPECT_EQ(p.model->m_scale.z, p.scale.z) << p.name;
    }
    EXPECT_GT(app.m_marsModel->m_vertexCount, 0);
    EXPECT_GT(app.m_spaceshipModel->m_vertexCount, 0);
    // The object exists and counts towards the models flag, yet it has neither vertices nor a
    // texture.
    EXPECT_EQ(app.m_sunModel->m_vertexCount, 0) << "the sun is never loaded";
    EXPECT_EQ(app.m_sunModel->m_texture, nullptr);

    const Light& light = *app.m_light;
    EXPECT_EQ(light.m_ambientColor.x, 0.3f);
    EXPECT_EQ(light.m_ambientColor.w, 1.0f);
    EXPECT_EQ(light.m_diffuseColor.y, 1.0f);
    EXPECT_EQ(light.m_direction.x, -0.5f);
    EXPECT_EQ(light.m_direction.y, 0.025f);
    EXPECT_EQ(light.m_direction.z, -1.0f);
    EXPECT_EQ(light.m_specularColor.z, 0.5f);
    EXPECT_EQ(light.m_specularPower, 32.0f);

    const FadeOverlay& fade = *app.m_fadeOverlay;
    // Fully opaque and heading for transparent, so the first picture is black.
    EXPECT_EQ(fade.m_alpha, 1.0f);
    EXPECT_EQ(fade.m_targetAlpha, 0.0f);
    EXPECT_EQ(fade.m_fadeSpeed, 0.1667f);
    EXPECT_TRUE(fade.m_active);
    EXPECT_NE(fade.m_pixelShader, nullptr);

    app.Shutdown();
    EXPECT_TRUE(NothingLeft(app));
}

// The host's part: the music first, and the runtime errors of the archive and the shaders turned
// into a message box over the window instead of an unhandled exception.
TEST_F(StartupTest, TheHostReportsWhatTheApplicationThrowsAndStillTearsDown) {
    struct Case {
        const char* failure;
        std::map<std::string, std::optional<std::string>> archive;
        bool started;
        std::vector<ShownMessage> messages;
    };
    // A message does not by itself mean failure: without music the host reports it and still
    // starts, while a missing model ends the start.
    const Case cases[] = {
        {"no music: a silent demo",
         {{"dat/vertical-cosmos_34.mp3", std::nullopt}},
         true,
         {{nullptr, "dat/vertical-cosmos_34.mp3 doesn't exist", "AudioVisualSync"}}},
        {"no planet model",
         {{kMarsGeometry, std::nullopt}},
         false,
         {{nullptr, "Failed to open file: dat/models/new-mars.txt", "Error"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        const EditedArchive archive(c.archive);
        const platform::ScopedResourceOverride resource(platform::kArchiveResourceId, archive.Bytes());
        Mount();
        DemoHost host;
        // Set up before CreateApplication because the host loads the music inside it, and the
        // first row expects that message.
        MessageCapture capture;
        EXPECT_EQ(host.CreateApplication(), c.started);
        EXPECT_EQ(capture.Messages(), c.messages);
        // Runs after the failed start as well as the successful one, and must leave null pointers
        // and an unmounted archive both times, so that the next row can mount its own.
        host.Teardown();
        EXPECT_EQ(host.m_application, nullptr);
        EXPECT_EQ(host.m_keys, nullptr);
        EXPECT_EQ(PHYSFS_isInit(), 0);
    }
}

} // namespace
