// The real executables under an X server of their own (see own_display.sh), the dialog answered with
// xdotool as a person would answer it.
#include "support/demo_process.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace end_to_end;
using namespace std::chrono_literals;

constexpr auto kDialogTimeout = 30s;
constexpr auto kWindowTimeout = 30s;

unsigned long OpenDialog(DemoProcess& demo) {
    const std::optional<unsigned long> dialog = WaitForWindow(demo.Pid(), "Configuration", kDialogTimeout);
    if (!dialog) {
        ADD_FAILURE() << "no \"Configuration\" dialog";
        return 0;
    }
    return *dialog;
}

// The dialog's ways out that end the process at once: no window, no audio, exit code 0.
TEST(EndToEnd, DieEscapeAndClosingTheDialogExitAtOnceWithoutAWindow) {
    struct Case {
        const char* how;
        void (*answer)(unsigned long dialog);
    };
    const Case cases[] = {
        {"\"Die\" (Tab from \"Demo\", then Space)", [](unsigned long d) { PressKeys(d, "Tab space"); }},
        {"Escape", [](unsigned long d) { PressKeys(d, "Escape"); }},
        {"closing the dialog", [](unsigned long d) { RequestClose(d); }},
    };
    for (const Case& c : cases) {
        RunFolder folder;
        DemoProcess demo(folder, "demo");
        const unsigned long dialog = OpenDialog(demo);
        ASSERT_NE(dialog, 0u) << c.how;
        c.answer(dialog);
        const Clock::time_point answered = Clock::now();
        bool engineSeen = false;
        std::optional<int> code;
        while (!(code = demo.WaitExit(100ms)) && Clock::now() - answered < 10s) {
            engineSeen = engineSeen || !FindWindows(demo.Pid(), "Engine").empty();
        }
        ASSERT_TRUE(code.has_value()) << c.how << ": still running";
        EXPECT_EQ(*code, 0) << c.how;
        EXPECT_LT(Clock::now() - answered, 3s) << c.how << ": at once";
        EXPECT_FALSE(engineSeen) << c.how;
        EXPECT_EQ(folder.Read("demo-output.txt").find("Engine"), std::string::npos);
    }
}

// Starts the demo with the dialog's defaults (the desktop's mode, full screen, vertical sync).
unsigned long StartDemo(DemoProcess& demo) {
    const unsigned long dialog = OpenDialog(demo);
    if (dialog == 0) {
        return 0;
    }
    PressKeys(dialog, "Return");
    const std::optional<unsigned long> window = WaitForWindow(demo.Pid(), "Engine", kWindowTimeout);
    if (!window) {
        ADD_FAILURE() << "no \"Engine\" window";
        return 0;
    }
    return *window;
}

TEST(EndToEnd, EscapeDuringTheRunExitsWithZero) {
    RunFolder folder;
    DemoProcess demo(folder, "demo");
    const unsigned long window = StartDemo(demo);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(WaitForFirstPicture()) << "nothing was ever shown";
    ASSERT_TRUE(demo.Running());
    PressKeys(window, "Escape");
    const std::optional<int> code = demo.WaitExit(10s);
    ASSERT_TRUE(code.has_value()) << "Escape did not end the demo";
    EXPECT_EQ(*code, 0);
}

TEST(EndToEnd, ClosingTheDemoWindowExitsWithZero) {
    RunFolder folder;
    DemoProcess demo(folder, "demo");
    const unsigned long window = StartDemo(demo);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(WaitForFirstPicture()) << "nothing was ever shown";
    RequestClose(window);
    const std::optional<int> code = demo.WaitExit(10s);
    ASSERT_TRUE(code.has_value()) << "closing the window did not end the demo";
    EXPECT_EQ(*code, 0);
}

struct Sample {
    double wall; // seconds since the window appeared
    Screenshot shot;
};

// The whole minute: full screen at the desktop's size, the picture's story as the timeline tells
// it, the end by itself at 60 s of demo time with exit code 0.
TEST(EndToEnd, DemoRunsItsMinuteAndExitsWithZero) {
    RunFolder folder;
    DemoProcess demo(folder, "demo");
    const unsigned long window = StartDemo(demo);
    ASSERT_NE(window, 0u);
    const Clock::time_point shown = Clock::now();
    const Geometry screen = [] {
        const Screenshot shot = TakeScreenshot();
        return Geometry{0, 0, shot.width, shot.height};
    }();
    const Geometry placed = WindowGeometry(window);
    EXPECT_EQ(placed.x, 0);
    EXPECT_EQ(placed.y, 0);
    EXPECT_EQ(placed.width, screen.width) << "full screen at the desktop's mode";
    EXPECT_EQ(placed.height, screen.height);

    std::vector<Sample> samples;
    std::optional<int> code;
    while (!(code = demo.WaitExit(0ms)) && Clock::now() - shown < 150s) {
        Screenshot shot = TakeScreenshot();
        const double wall = std::chrono::duration<double>(Clock::now() - shown).count();
        if (!shot.rgb.empty() && demo.Running()) {
            samples.push_back({wall, std::move(shot)});
        }
        std::this_thread::sleep_for(250ms);
    }
    ASSERT_TRUE(code.has_value()) << "still running after 150 s";
    EXPECT_EQ(*code, 0);
    const double end = std::chrono::duration<double>(Clock::now() - shown).count();
    // The demo ends at 60 s of demo time; its clock started with the first frame, shortly after the
    // window appeared. Anchored at the end, each sample's demo time is known to within the start-up.
    EXPECT_GT(end, 59.0);
    EXPECT_LT(end, 75.0) << "the minute took far longer than a minute";
    const double startOffset = end - 60.0;
    std::printf("end after %.1f s, first frame about %.1f s after the window\n", end, startOffset);

    auto demoTime = [&](const Sample& s) { return s.wall - startOffset; };
    const std::string folderOut = ScreenshotFolder();
    // The first frame shows the stars through an overlay that is still almost opaque: the first
    // picture that is not wholly black is the start of the fade-in.
    const Sample* first = nullptr;
    double fadedIn = 0.0;           // brightest picture once the fade-in is over, before the planet rises
    double halfway = 1e9;           // darkest picture in the middle of the fade-in
    double planetBeforeSwing = 1.0; // least of the planet in view before the camera follows a ship
    double planetAfterSwing = 0.0;  // most of it once the camera follows the ship
    for (const Sample& sample : samples) {
        const double t = demoTime(sample);
        const double mean = sample.shot.MeanBrightness();
        const double planet = sample.shot.PlanetShare();
        std::printf("t %6.2f  mean %6.2f  planet %.4f\n", t, mean, planet);
        if (first == nullptr && sample.shot.BrightShare(2) > 0.0) {
            first = &sample;
        }
        if (t > 6.5 && t < 9.0) {
            fadedIn = std::max(fadedIn, mean);
        } else if (t > 1.0 && t < 3.5) {
            // Wide enough that a start-up estimate off by a second on a loaded machine still finds a
            // picture from the middle of the fade.
            halfway = std::min(halfway, mean);
        } else if (t > 11.0 && t < 20.0) {
            EXPECT_GT(planet, 0.02) << "the planet has risen, t = " << t;
        } else if (t > 38.0 && t < 44.0) {
            planetBeforeSwing = std::min(planetBeforeSwing, planet);
        } else if (t > 49.5 && t < 51.0) {
            planetAfterSwing = std::max(planetAfterSwing, planet);
        } else if (t > 57.5) {
            EXPECT_LT(mean, 1.0) << "black at the end, t = " << t;
        }
        char name[64];
        std::snprintf(name, sizeof name, "/demo_%05.1f.png", t);
        sample.shot.SavePng(folderOut + name);
    }
    ASSERT_NE(first, nullptr) << "nothing was ever shown";
    EXPECT_GT(fadedIn, 5.0) << "the stars are seen once the fade-in is over";
    EXPECT_LT(first->shot.MeanBrightness(), 0.35 * fadedIn) << "dark at the start";
    EXPECT_LT(halfway, 0.85 * fadedIn) << "still fading in after two seconds";
    EXPECT_GT(halfway, first->shot.MeanBrightness()) << "brighter as the fade-in goes on";
    // After 44 s the view swings round to follow a ship and leaves the planet behind.
    EXPECT_GT(planetBeforeSwing, 0.02);
    EXPECT_LT(planetAfterSwing, 0.005);
    std::printf("%zu screenshots in %s\n", samples.size(), folderOut.c_str());
}

} // namespace

namespace {

std::string AddedLine(const std::string& name, int id, const std::string& scene,
                      const std::string& position) {
    return "Added GameObject with name: " + name + " and ID: " + std::to_string(id) + " to Scene: " + scene +
           " spos: " + position + "\n";
}

struct Row {
    std::string name;
    int id;
    std::string position;
    std::vector<std::string> components;
};

std::string Padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string ObjectTable(const std::vector<Row>& rows) {
    std::string table = "\nGameObjects\n" + Padded("Name", 32) + Padded("ID", 12) + Padded("Position", 32) +
                        "\n" + std::string(68, '-') + "\n";
    for (const Row& row : rows) {
        table += Padded(row.name, 32) + Padded(std::to_string(row.id), 12) + row.position + "\n";
        for (const std::string& component : row.components) {
            table += "    " + component + "\n";
        }
    }
    return table + "\n";
}

// What one start-up of demo-debug appends to its log: each scene's heading, one line per object
// added, and the scene's object table.
std::string ExpectedLog() {
    const std::vector<std::string> sky = {"TransformComponent", "SkyboxComponent"};
    const std::vector<std::string> camera = {"TransformComponent", "CameraComponent"};
    const std::vector<std::string> mars = {"TransformComponent", "MarsComponent"};
    const std::vector<std::string> ship = {"TransformComponent", "SpaceshipComponent"};
    const std::vector<Row> scene1 = {{"Skybox", 0, "0 0 0", sky}, {"DefaultCamera", 1, "0 0 -3", camera}};
    const std::vector<Row> scene2 = {
        {"Skybox", 2, "0 0 0", sky},          {"DefaultCamera2", 3, "0 0 -1", camera},
        {"Mars Planet", 4, "-2 0 100", mars}, {"Spaceship 01", 5, "30 0 0", ship},
        {"Spaceship 03", 6, "34 0 0", ship},  {"Spaceship 04", 7, "34 0 0", ship},
        {"Spaceship 05", 8, "34 0 0", ship},  {"Spaceship 02", 9, "32 0 0", ship},
        {"Spaceship 06", 10, "32 0 0", ship},
    };
    std::string log = "Emergence\n=========\n\n";
    for (const Row& row : scene1) {
        log += AddedLine(row.name, row.id, "Scene01", row.position);
    }
    log += ObjectTable(scene1);
    log += "Awakening\n=========\n\n";
    for (const Row& row : scene2) {
        log += AddedLine(row.name, row.id, "Scene02", row.position);
    }
    return log + ObjectTable(scene2);
}

// The start-up benchmark starts and stops the demo's window system several times in one process,
// and so meets a display whose last client has only just left. An X server that resets itself
// then refuses a connection now and then while it does, and the demo does not start; the servers
// these tests and the benchmarks run on (own_display.sh) keep running as they are.
TEST(EndToEnd, TheDisplayTakesEveryConnectionRightAfterItsLastClientLeft) {
    constexpr int kConnections = 200;
    EXPECT_EQ(RefusedReconnections(kConnections), 0) << "of " << kConnections << " connections in a row";
}

TEST(EndToEnd, DebugBuildLogsBothScenesObjects) {
    RunFolder folder;
    DemoProcess demo(folder, "demo-debug");
    const unsigned long window = StartDemo(demo);
    ASSERT_NE(window, 0u);
    // The log is written by the start-up, which has ended once the first frames show.
    ASSERT_TRUE(WaitForFirstPicture()) << "nothing was ever shown";
    PressKeys(window, "Escape");
    const std::optional<int> code = demo.WaitExit(20s);
    ASSERT_TRUE(code.has_value()) << "Escape did not end demo-debug";
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(folder.Read("default-log.txt"), ExpectedLog());
}

} // namespace
