#include "HUD/hud_text.h"
#include "app/application.h"
#include "app/demo_host.h"
#include "app/demo_settings.h"
#include "app/live_authoring.h"
#include "app/render_pass.h"
#include "archive/archive.h"
#include "assets/model.h"
#include "assets/texture.h"
#include "audio/audio_visual_sync.h"
#include "platform/file_watch.h"
#include "platform/message_pump.h"
#include "platform/resources.h"
#include "render/fade_overlay.h"
#include "render/graphics_device.h"
#include "render/skybox_renderer.h"
#include "support/dds_builder.h"
#include "support/headless_application.h"
#include "support/message_capture.h"
#include "support/model_text_builder.h"
#include "support/replaced_text.h"
#include "support/targa_builder.h"
#include "support/temp_dir.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::WithReplaced;
using Rgba = std::array<std::uint8_t, 4>;

fs::path FromEnvironment(const char* name, const char* relative) {
    const char* dir = std::getenv(name);
    return fs::path(dir != nullptr ? dir : ".") / relative;
}

std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The shipped text of a shader file of the source tree.
std::string Shipped(const std::string& path) {
    return ReadText(fs::path(LIVE_AUTHORING_TEST_SOURCE_DIR) / path);
}

std::size_t CountPixels(const gpu::Image& image, Rgba rgba) {
    std::size_t count = 0;
    for (std::size_t at = 0; at + 3 < image.pixels.size(); at += 4) {
        if (image.pixels[at] == rgba[0] && image.pixels[at + 1] == rgba[1] &&
            image.pixels[at + 2] == rgba[2]) {
            ++count;
        }
    }
    return count;
}

constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kMagenta{255, 0, 255, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kCyan{0, 255, 255, 255};

// demo-debug's start-up, headless, in a working directory that holds copies of the shader files
// (so that the cases can write them) and the overlay's font: the host with its live authoring.
class LiveAuthoringTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 180;

    void SetUp() override {
#ifndef _WIN32
        // Music on a machine without a sound card: SDL's silent output.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
#endif
        Settings().width = kWidth;
        Settings().height = kHeight;
        Settings().fullscreen = false;
        Settings().vsync = false;
        Settings().debugKeys = true;
        Settings().showHud = true;
        ResetFirstPresentLatch();
        ResetFadeOutLatch();
        for (const std::string& path : LiveShaderPaths()) {
            fs::create_directories(fs::path(path).parent_path());
            WriteText(path, Shipped(path));
        }
        fs::create_directories("data/font");
        for (const fs::directory_entry& font :
             fs::directory_iterator(FromEnvironment("DEMO_BUILD_DIR", "data/font"))) {
            fs::copy_file(font.path(), fs::path("data/font") / font.path().filename());
        }
    }

    void TearDown() override {
        m_host.Teardown();
        ResetFirstPresentLatch();
    }

    void StartHost() {
        Mount();
        // A machine without sound says so in a message box; the demo runs on without music.
        testing_support::MessageCapture quiet;
        ASSERT_TRUE(m_host.CreateApplication());
        // The clock starts at the first present; then late enough that the planet and a ship are
        // in view.
        Frame();
        m_host.m_application->m_avSync.PlayFrom(20.0);
    }

    // Takes the file changes the platform delivers until one for `path` came (or a second passed),
    // handing each to the live authoring as the window procedure does.
    bool AwaitChange(const std::string& path) {
        const auto end = std::chrono::steady_clock::now() + 1s;
        bool seen = false;
        while (!seen && std::chrono::steady_clock::now() < end) {
            platform::Message message;
            if (!platform::PeekAndDispatchMessage(message)) {
                std::this_thread::sleep_for(1ms);
                continue;
            }
            if (message.kind == platform::MessageKind::FileChanged) {
                m_host.m_liveAuthoring->FileChanged(message.path, LiveAuthoring::Clock::now());
                seen = seen || path == message.path;
            }
        }
        return seen;
    }

    // One frame of the host (its reloads first) with the fade overlay at `fade`, read back.
    gpu::Image Frame(float fade = 0.0f) {
        FadeOverlay& overlay = *m_host.m_application->m_fadeOverlay;
        overlay.m_alpha = fade;
        overlay.m_active = false;
        EXPECT_TRUE(m_host.Frame());
        gpu::Image image;
        EXPECT_EQ(m_host.m_application->m_graphics->m_swapChain->ReadBackPresented(&image), gpu::kOk);
        return image;
    }

    // Writes `text` to `path`, waits for the platform to report it and for the writes to settle,
    // and draws a frame.
    gpu::Image SaveAndDraw(const std::string& path, const std::string& text, float fade = 0.0f) {
        WriteText(path, text);
        EXPECT_TRUE(AwaitChange(path)) << path;
        std::this_thread::sleep_for(kSettleTime + 5ms);
        return Frame(fade);
    }

    test_support::ScopedSettings m_settings;
    testing_support::ScopedWorkingDirectory m_directory;
    // The shipped archive, as the executable carries it.
    std::vector<std::byte> m_archive = [] {
        const std::string bytes = ReadText(FromEnvironment("DEMO_BUILD_DIR", "orvane-alpha.zip"));
        std::vector<std::byte> archive(bytes.size());
        std::memcpy(archive.data(), bytes.data(), bytes.size());
        return archive;
    }();
    platform::ScopedResourceOverride m_resource{platform::kArchiveResourceId, m_archive};
    DemoHost m_host;
};

// Each shader file changed in turn, drawn from the next frame: a pixel shader's colour appears,
// then its vertex shader sends the geometry away and the colour goes again.
TEST_F(LiveAuthoringTest, EachShaderFileIsUsedFromTheFrameAfterItsSave) {
    StartHost();
    ASSERT_NE(m_host.m_liveAuthoring, nullptr);
    struct Case {
        const char* path;
        const char* what;
        const char* by;
        float fade;
        Rgba colour;
        bool shown;
    };
    const Case cases[] = {
        {"source/render/skybox.ps", "return SkyboxTexture.Sample(SkyboxSampler, input.TexCoord);",
         "return float4(0.0f, 1.0f, 0.0f, 1.0f);", 0.0f, kGreen, true},
        {"source/render/skybox.vs", "    return output;",
         "    output.Position = float4(0.0f, 0.0f, 0.0f, 0.0f);\n    return output;", 0.0f, kGreen, false},
        {"source/render/light.ps", "return saturate(color + specular);",
         "return float4(1.0f, 0.0f, 1.0f, 1.0f);", 0.0f, kMagenta, true},
        {"source/render/light.vs", "    return output;",
         "    output.position = float4(0.0f, 0.0f, 0.0f, 0.0f);\n    return output;", 0.0f, kMagenta, false},
        {"source/render/fade.ps", "return float4(0.0f, 0.0f, 0.0f, alpha);",
         "return float4(0.0f, 0.0f, 1.0f, alpha);", 1.0f, kBlue, true},
        {"source/render/fade.vs", "    return output;",
         "    output.position = float4(0.0f, 0.0f, 0.0f, 0.0f);\n    return output;", 1.0f, kBlue, false},
        {"source/HUD/font.ps", "return float4(texel.rgb * pixelColor.rgb * coverage, coverage);",
         "return float4(0.0f, 1.0f, 1.0f, 1.0f);", 0.0f, kCyan, true},
        {"source/HUD/font.vs", "    return output;",
         "    output.position = float4(0.0f, 0.0f, 0.0f, 0.0f);\n    return output;", 0.0f, kCyan, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::size_t before = CountPixels(Frame(c.fade), c.colour);
        const gpu::Image after = SaveAndDraw(c.path, WithReplaced(ReadText(c.path), c.what, c.by), c.fade);
        if (c.shown) {
            EXPECT_EQ(before, 0u);
            EXPECT_GT(CountPixels(after, c.colour), 0u);
        } else {
            EXPECT_GT(before, 0u);
            EXPECT_EQ(CountPixels(after, c.colour), 0u);
        }
        EXPECT_TRUE(m_host.m_liveAuthoring->ErrorLines().empty());
    }
}

// A save that does not compile leaves the last good shader drawing and its error in the overlay
// (file, line, message) until a later save compiles; the clock runs on throughout.
TEST_F(LiveAuthoringTest, ABrokenSaveKeepsTheLastGoodShaderAndShowsItsErrorUntilAGoodOne) {
    StartHost();
    struct Case {
        const char* path;
        const char* what;
        const char* by;
        const char* errorStart; // a pattern: the file's name
    };
    const Case cases[] = {
        {"source/render/skybox.ps", "return float4(0.0f, 1.0f, 0.0f, 1.0f);",
         "return float4(0.0f, 1.0f, 0.0f);", "skybox\\.ps"},
        {"source/render/light.vs", "normalize(mul", "normalise(mul", "light\\.vs"},
        {"source/render/fade.ps", "float4(0.0f, 0.0f, 0.0f, alpha)", "float4(0.0f, 0.0f, 0.0f, alpah)",
         "fade\\.ps"},
        {"source/HUD/font.ps", "texel.a * pixelColor.a", "texel.a * pixelColour.a", "font\\.ps"},
    };
    const std::string green = WithReplaced(Shipped("source/render/skybox.ps"),
                                           "return SkyboxTexture.Sample(SkyboxSampler, input.TexCoord);",
                                           "return float4(0.0f, 1.0f, 0.0f, 1.0f);");
    const std::size_t greenPixels = CountPixels(SaveAndDraw("source/render/skybox.ps", green), kGreen);
    ASSERT_GT(greenPixels, 0u);
    HudText& overlay = *m_host.m_application->m_hudText;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string good = ReadText(c.path);
        const double timeBefore = m_host.m_application->m_avSync.m_demoTime;
        testing_support::MessageCapture capture;
        const gpu::Image broken = SaveAndDraw(c.path, WithReplaced(good, c.what, c.by));
        EXPECT_TRUE(capture.Messages().empty()) << "no message box: the demo goes on";
        // The ships move on, but the sky stays as the last good shader draws it.
        EXPECT_GT(CountPixels(broken, kGreen), greenPixels / 2) << "the picture is kept";
        EXPECT_GT(m_host.m_application->m_avSync.m_demoTime, timeBefore) << "the clock runs on";
        const std::vector<std::string>& lines = m_host.m_liveAuthoring->ErrorLines();
        ASSERT_FALSE(lines.empty());
        // The file and its line, in the words of the platform's compiler: "name(line...): error ..."
        // from Direct3D's and ours, "name:line:column: E5005: ..." from Wine's.
        EXPECT_TRUE(std::regex_search(lines[0], std::regex(std::string("^") + c.errorStart + "[(:][0-9]+")))
            << lines[0];
        ASSERT_GE(overlay.m_shownErrorLines, 1u);
        EXPECT_EQ(overlay.m_errorLines[0]->m_text, lines[0].substr(0, kHudLineMaxLength));

        SaveAndDraw(c.path, good);
        EXPECT_TRUE(m_host.m_liveAuthoring->ErrorLines().empty());
        EXPECT_EQ(overlay.m_shownErrorLines, 0u);
    }
}

// The ways a save reaches the file: written in place, a new file renamed over it (as editors
// save), an edit of the file a link in the working directory stands for (as the staged run folder
// links the sources), and the file's removal (the program's own text is compiled again).
TEST_F(LiveAuthoringTest, EveryWayOfSavingIsSeen) {
    const std::string linked = "source/render/skybox.ps";
#ifndef _WIN32
    fs::create_directories("tree");
    WriteText("tree/skybox.ps", Shipped(linked));
    fs::remove(linked);
    fs::create_symlink(fs::absolute("tree/skybox.ps"), linked);
#endif
    StartHost();
    struct Case {
        const char* way;
        const char* path;
        void (*save)(const std::string& path, const std::string& text);
    };
    const Case cases[] = {
        {"in place", "source/render/light.ps",
         [](const std::string& path, const std::string& text) { WriteText(path, text); }},
        {"renamed over", "source/render/light.ps",
         [](const std::string& path, const std::string& text) {
             WriteText(path + ".swp", text);
             fs::rename(path + ".swp", path); // replaces the file, as an editor's save does
         }},
        {"removed", "source/render/light.ps",
         [](const std::string& path, const std::string&) { fs::remove(path); }},
#ifndef _WIN32
        // The run folder on Windows holds copies, not links.
        {"through a link", linked.c_str(),
         [](const std::string&, const std::string& text) { WriteText("tree/skybox.ps", text); }},
#endif
    };
    int edit = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        const std::size_t reloads = m_host.m_liveAuthoring->ReloadCount();
        // A comment of its own each time, so that every save changes the text.
        c.save(c.path, ReadText(c.path) + "// edit " + std::to_string(++edit) + "\n");
        EXPECT_TRUE(AwaitChange(c.path));
        std::this_thread::sleep_for(kSettleTime + 5ms);
        Frame();
        EXPECT_EQ(m_host.m_liveAuthoring->ReloadCount(), reloads + 1);
        EXPECT_TRUE(m_host.m_liveAuthoring->ErrorLines().empty());
    }
}

// An editor's burst of writes (several writes of one file, one after the other) is reloaded once,
// after the last.
TEST_F(LiveAuthoringTest, ABurstOfWritesGivesOneReload) {
    StartHost();
    const std::string path = "source/render/light.ps";
    const std::string text = ReadText(path);
    for (int write = 0; write < 5; ++write) {
        WriteText(path, text + "// write " + std::to_string(write) + "\n");
    }
    EXPECT_TRUE(AwaitChange(path));
    // Whatever else of the burst is still on its way.
    AwaitChange("none");
    std::this_thread::sleep_for(kSettleTime + 5ms);
    Frame();
    Frame();
    EXPECT_EQ(m_host.m_liveAuthoring->ReloadCount(), 1u);
}

// When a change is reloaded: not before its file has had no change for the settle time, each file
// on its own clock, and once however many changes came.
TEST_F(LiveAuthoringTest, AChangeIsReloadedOnceItsWritesHaveSettled) {
    StartHost();
    LiveAuthoring& live = *m_host.m_liveAuthoring;
    const LiveAuthoring::Clock::time_point t0 = LiveAuthoring::Clock::now();
    struct Step {
        const char* what;
        std::vector<std::pair<const char*, std::chrono::milliseconds>> changes;
        std::chrono::milliseconds at;
        int reloads;
    };
    const Step steps[] = {
        {"three writes 10 ms apart, asked 25 ms after the last",
         {{"source/render/light.ps", 0ms},
          {"source/render/light.ps", 10ms},
          {"source/render/light.ps", 20ms}},
         45ms,
         0},
        {"the same, asked at the settle time after the last", {}, 20ms + kSettleTime, 1},
        {"nothing left", {}, 200ms, 0},
        {"two files, the second later",
         {{"source/render/light.ps", 300ms}, {"source/render/skybox.ps", 320ms}},
         300ms + kSettleTime,
         1},
        {"then the second", {}, 320ms + kSettleTime, 1},
        {"a path that is not watched", {{"source/render/other.ps", 400ms}}, 500ms, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (const auto& [path, when] : step.changes) {
            live.FileChanged(path, t0 + when);
        }
        EXPECT_EQ(live.ReloadSettled(t0 + step.at), step.reloads);
    }
}

// Only demo-debug reads the files: the release's switches leave a changed file in the working
// directory unread and nothing watched, while demo-debug draws with it from its first frame.
TEST_F(LiveAuthoringTest, OnlyTheDebugBuildReadsTheShaderFiles) {
    const std::string path = "source/render/skybox.ps";
    const std::string green =
        WithReplaced(Shipped(path), "return SkyboxTexture.Sample(SkyboxSampler, input.TexCoord);",
                     "return float4(0.0f, 1.0f, 0.0f, 1.0f);");
    struct Case {
        const char* build;
        bool debugKeys;
        bool green;
    };
    for (const Case& c : {Case{"release", false, false}, Case{"debug", true, true}}) {
        SCOPED_TRACE(c.build);
        WriteText(path, green);
        Settings().debugKeys = c.debugKeys;
        Settings().showHud = c.debugKeys;
        ResetFirstPresentLatch();
        StartHost();
        EXPECT_EQ(m_host.m_liveAuthoring != nullptr, c.debugKeys);
        EXPECT_EQ(CountPixels(Frame(), kGreen) > 0, c.green);
        WriteText(path, Shipped(path));
        std::this_thread::sleep_for(kSettleTime + 5ms);
        // The release takes no file change from the platform: nothing is watched.
        platform::Message message;
        bool changeDelivered = false;
        while (platform::PeekAndDispatchMessage(message)) {
            changeDelivered = changeDelivered || message.kind == platform::MessageKind::FileChanged;
        }
        EXPECT_EQ(changeDelivered, c.debugKeys);
        m_host.Teardown();
    }
}

// A cube map of 4 x 4 faces all of one colour, in the DX10 form of an uncompressed RGBA8 file.
std::string OneColourCube(Rgba rgba) {
    testing_support::DdsFileFields fields;
    fields.width = 4;
    fields.height = 4;
    fields.caps2 = 0xFE00;                                     // a cube with all six faces
    fields.dx10 = testing_support::DdsDx10Fields{28, 3, 4, 1}; // R8G8B8A8_UNORM, 2D, cube
    const std::size_t texels = 6 * 4 * 4;
    std::string file = testing_support::BuildDdsFile(fields, texels * 4);
    for (std::size_t i = 0; i < texels; ++i) {
        for (std::size_t c = 0; c < 4; ++c) {
            file[file.size() - texels * 4 + i * 4 + c] = static_cast<char>(rgba[c]);
        }
    }
    return file;
}

std::string SmallModel() {
    std::vector<ModelVertex> vertices(3);
    vertices[1].x = 1.0f;
    vertices[2].y = 1.0f;
    return testing_support::BuildModelText(vertices);
}

std::string SmallTexture() {
    return testing_support::BuildTargaFile(
        2, 2, 32,
        testing_support::Bgra(255, 0, 0) + testing_support::Bgra(255, 0, 0) +
            testing_support::Bgra(255, 0, 0) + testing_support::Bgra(255, 0, 0));
}

// What of the application an asset's reload changes.
struct AssetState {
    std::int32_t marsVertices;
    std::int32_t plutoVertices;
    std::int32_t shipVertices;
    std::int32_t marsTextureWidth;
    std::int32_t plutoTextureWidth;
    std::int32_t shipTextureWidth;
    const void* skyView;
    std::uint64_t music;
    bool operator==(const AssetState&) const = default;
};

AssetState StateOf(const Application& app) {
    return {app.m_marsModel->m_vertexCount,       app.m_plutoModel->m_vertexCount,
            app.m_spaceshipModel->m_vertexCount,  app.m_marsModel->m_texture->m_width,
            app.m_plutoModel->m_texture->m_width, app.m_spaceshipModel->m_texture->m_width,
            app.m_skyboxRenderer->m_cubeView,     static_cast<std::uint64_t>(app.m_avSync.m_stream)};
}

// The content folder laid over the archive: a file written there takes the place of the archive's
// and is loaded again from the next frame, each kind of asset; a damaged file leaves its asset as
// it was and says why in the overlay.
TEST_F(LiveAuthoringTest, EachAssetOfTheContentFolderIsLoadedAgainAndADamagedOneRefused) {
    fs::create_directories("dat/models");
    StartHost();
    Application& app = *m_host.m_application;
    const std::string music = [] {
        // The archive's own music under the folder, as a regenerated one would come.
        std::ifstream file(FromEnvironment("DEMO_BUILD_DIR", "dat/vertical-cosmos_34.mp3"), std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }();
    ASSERT_FALSE(music.empty());
    struct Case {
        const char* path;
        std::string content;
        bool loads;
        void (*expect)(const AssetState& before, const AssetState& after);
    };
    const Case cases[] = {
        {"dat/models/new-mars.txt", SmallModel(), true,
         [](const AssetState& before, const AssetState& after) {
             EXPECT_EQ(after.marsVertices, 3);
             EXPECT_EQ(after.plutoVertices, 3) << "the moon is the planet's geometry";
             EXPECT_EQ(after.shipVertices, before.shipVertices);
         }},
        {"dat/models/spaceship-y11.4.txt", SmallModel(), true,
         [](const AssetState&, const AssetState& after) { EXPECT_EQ(after.shipVertices, 3); }},
        {"dat/models/planet_mars_texture.tga", SmallTexture(), true,
         [](const AssetState& before, const AssetState& after) {
             EXPECT_EQ(after.marsTextureWidth, 2);
             EXPECT_EQ(after.plutoTextureWidth, before.plutoTextureWidth);
         }},
        {"dat/models/planet_pluto_texture.tga", SmallTexture(), true,
         [](const AssetState&, const AssetState& after) { EXPECT_EQ(after.plutoTextureWidth, 2); }},
        {"dat/models/spaceship-11.tga", SmallTexture(), true,
         [](const AssetState&, const AssetState& after) { EXPECT_EQ(after.shipTextureWidth, 2); }},
        {"dat/skybox03.dds", OneColourCube(kGreen), true,
         [](const AssetState& before, const AssetState& after) { EXPECT_NE(after.skyView, before.skyView); }},
        {"dat/vertical-cosmos_34.mp3", music, true,
         [](const AssetState& before, const AssetState& after) { EXPECT_NE(after.music, before.music); }},
        {"dat/models/new-mars.txt", "Vertex Count: 3\nData:\n1 2 3\n", false, nullptr},
        {"dat/models/spaceship-11.tga", SmallTexture().substr(0, 20), false, nullptr},
        {"dat/skybox03.dds", OneColourCube(kGreen).substr(0, 200), false, nullptr},
        {"dat/vertical-cosmos_34.mp3", std::string(4096, 'x'), false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.loads ? "" : ", damaged"));
        const AssetState before = StateOf(app);
        const double timeBefore = app.m_avSync.m_demoTime;
        const gpu::Image frame = SaveAndDraw(c.path, c.content);
        const AssetState after = StateOf(app);
        EXPECT_GE(app.m_avSync.m_demoTime, timeBefore) << "the clock keeps its time";
        const std::vector<std::string>& lines = m_host.m_liveAuthoring->ErrorLines();
        if (c.loads) {
            c.expect(before, after);
            EXPECT_TRUE(lines.empty()) << lines.front();
        } else {
            EXPECT_EQ(after, before) << "the asset stays as it was";
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].rfind(fs::path(c.path).filename().string() + ": ", 0), 0u) << lines[0];
            EXPECT_EQ(app.m_hudText->m_shownErrorLines, 1u);
            // Removed again: the archive's own file counts again, and the error goes.
            fs::remove(c.path);
            EXPECT_TRUE(AwaitChange(c.path));
            std::this_thread::sleep_for(kSettleTime + 5ms);
            Frame();
            EXPECT_TRUE(m_host.m_liveAuthoring->ErrorLines().empty());
            EXPECT_EQ(app.m_hudText->m_shownErrorLines, 0u);
        }
        if (std::string(c.path) == "dat/skybox03.dds" && c.loads) {
            EXPECT_GT(CountPixels(frame, kGreen), 0u) << "the new sky shows from the next frame";
        }
    }
}

} // namespace
