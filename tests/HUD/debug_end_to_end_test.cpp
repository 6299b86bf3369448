// demo-debug end to end: the real executable on an X server of its own (own_display.sh), its keys
// pressed with xdotool, and the overlay read back from screenshots by laying the expected text over
// them with the same font.
#include "HUD/font.h"
#include "assets/texture.h"
#include "support/demo_process.h"

#include "x_key_repeat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace end_to_end;
using namespace std::chrono_literals;

struct Rgb {
    float r, g, b;
};
constexpr Rgb kTitleColour{0.5f, 0.35f, 0.95f};
constexpr Rgb kPauseColour{0.5f, 0.2f, 1.0f};
constexpr Rgb kLightColour{0.5f, 0.8f, 1.0f};

struct Rect {
    int x, y, width, height;
};

// The overlay's font as the demo reads it, to say where a text covers whole pixels.
class FontSheet {
public:
    FontSheet() {
        const std::string build = std::getenv("DEMO_BUILD_DIR") != nullptr ? std::getenv("DEMO_BUILD_DIR") : ".";
        m_font.m_height = kFontHeight;
        m_font.m_spaceWidth = kFontSpaceWidth;
        m_ready = m_font.LoadGlyphs(build + "/" + kGlyphFilePath) &&
                  m_atlas.LoadTargaFromFile(build + "/" + Texture::kFontImagePath, false);
    }

    bool Ready() const { return m_ready; }

    // The share of the pixels that `text` at (x, y) covers wholly that show `colour` in the shot,
    // all dimmed alike: the overlay is drawn under the fade, which may still darken the frame.
    double Match(const Screenshot& shot, const std::string& text, int x, int y, Rgb colour) const {
        const float expected[3] = {colour.r * 255.0f, colour.g * 255.0f, colour.b * 255.0f};
        std::vector<std::array<int, 3>> pixels;
        int covered = 0;
        for (const char c : text) {
            if (c == ' ') {
                x += m_font.m_spaceWidth;
                continue;
            }
            const FontGlyph& glyph = m_font.m_glyphs[static_cast<std::size_t>(c - kFirstGlyphCode)];
            const int atlasLeft = static_cast<int>(std::lround(glyph.left * static_cast<float>(m_atlas.m_width)));
            for (int gy = 0; gy < static_cast<int>(m_font.m_height); ++gy) {
                for (int gx = 0; gx < glyph.width; ++gx) {
                    const std::size_t texel = (static_cast<std::size_t>(gy) * static_cast<std::size_t>(m_atlas.m_width) +
                                               static_cast<std::size_t>(atlasLeft + gx)) * 4 + 3;
                    if (m_atlas.m_pixels[texel] != 255) {
                        continue;
                    }
                    ++covered;
                    const int px = x + gx;
                    const int py = y + gy;
                    if (px < 0 || py < 0 || px >= shot.width || py >= shot.height) {
                        continue;
                    }
                    const std::size_t at = (static_cast<std::size_t>(py) * static_cast<std::size_t>(shot.width) +
                                            static_cast<std::size_t>(px)) * 3;
                    pixels.push_back({shot.rgb[at], shot.rgb[at + 1], shot.rgb[at + 2]});
                }
            }
            x += glyph.width + 1;
        }
        if (covered == 0 || pixels.empty()) {
            return 0.0;
        }
        // The dimming, from the strongest channel of the colour: the median over the pixels.
        const std::size_t strongest = static_cast<std::size_t>(
            std::max_element(std::begin(expected), std::end(expected)) - std::begin(expected));
        std::vector<float> ratios;
        for (const auto& p : pixels) {
            ratios.push_back(static_cast<float>(p[strongest]) / expected[strongest]);
        }
        std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2), ratios.end());
        const float dim = ratios[ratios.size() / 2];
        if (dim < 0.15f) {
            return 0.0;
        }
        int matching = 0;
        for (const auto& p : pixels) {
            bool same = true;
            for (std::size_t i = 0; i < 3; ++i) {
                same = same && std::abs(static_cast<float>(p[i]) - expected[i] * dim) <= 6.0f;
            }
            matching += same ? 1 : 0;
        }
        return static_cast<double>(matching) / covered;
    }

private:
    Font m_font;
    Texture m_atlas;
    bool m_ready = false;
};

// Mean absolute difference per channel between two shots within `area`.
double RegionDifference(const Screenshot& a, const Screenshot& b, Rect area) {
    double sum = 0.0;
    std::size_t count = 0;
    for (int y = std::max(area.y, 0); y < std::min(area.y + area.height, a.height); ++y) {
        for (int x = std::max(area.x, 0); x < std::min(area.x + area.width, a.width); ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) +
                                    static_cast<std::size_t>(x)) * 3;
            for (std::size_t i = 0; i < 3; ++i) {
                sum += std::abs(a.rgb[at + i] - b.rgb[at + i]);
                ++count;
            }
        }
    }
    return count == 0 ? 0.0 : sum / static_cast<double>(count);
}

// Holds a key down in the focused window for `duration`.
void HoldKey(unsigned long window, const std::string& key, std::chrono::milliseconds duration) {
    const std::string id = std::to_string(window);
    std::system(("xdotool windowfocus --sync " + id + " keydown " + key + " >/dev/null 2>&1").c_str());
    std::this_thread::sleep_for(duration);
    std::system(("xdotool keyup " + key + " >/dev/null 2>&1").c_str());
}

void Save(const Screenshot& shot, const std::string& name) {
    shot.SavePng(ScreenshotFolder() + "/" + name + ".png");
}

TEST(DebugBuildEndToEnd, PauseSeekSceneSwitchAndHandTurnedCameraOnTheOverlay) {
    const FontSheet font;
    ASSERT_TRUE(font.Ready());
    // A held key repeats as key-down messages, and the demo takes one message per frame: at the few
    // frames a second of a software renderer the repeats of a held key would queue up for seconds
    // after it is let go. Without repeat, a hold is one key-down and one key-up.
    TurnKeyRepeatOff();
    RunFolder folder;
    DemoProcess demo(folder, "demo-debug");
    const std::optional<unsigned long> dialog = WaitForWindow(demo.Pid(), "Configuration", 30s);
    ASSERT_TRUE(dialog.has_value()) << "no \"Configuration\" dialog";
    PressKeys(*dialog, "Return");
    const std::optional<unsigned long> window = WaitForWindow(demo.Pid(), "Engine", 30s);
    ASSERT_TRUE(window.has_value()) << "no \"Engine\" window";
    const Screenshot first = TakeScreenshot();
    const int w = first.width;
    const int h = first.height;
    const std::string size = std::to_string(w) + "x" + std::to_string(h);

    const auto shows = [&](const Screenshot& shot, const std::string& text, int x, int y, Rgb colour) {
        return font.Match(shot, text, x, y, colour) > 0.97;
    };
    const auto time = [&](const Screenshot& shot, const std::string& text) {
        return shows(shot, text, w / 2 - 100, h - 40, kTitleColour);
    };
    const auto title = [&](const Screenshot& shot, const std::string& text) {
        return shows(shot, text, w / 2 - 100, 20, kTitleColour);
    };
    const auto pause = [&](const Screenshot& shot, const std::string& text) {
        return shows(shot, text, 20, h - 64, kPauseColour);
    };
    const auto light = [&](const Screenshot& shot, const std::string& text) {
        return shows(shot, text, 20, h - 96, kLightColour);
    };

    // The clock starts with the first frame presented, which lifts the black of the fade a little.
    // Once the overlay shows the clock running, the demo is paused and sent to 30 s: the clock
    // stands still at exactly 30.0.
    ASSERT_TRUE(WaitForFirstPicture()) << "nothing was ever shown";
    ASSERT_TRUE(WaitForShot([&](const Screenshot& shot) { return pause(shot, "pause: off"); }))
        << "the overlay never showed the running clock";
    ASSERT_TRUE(demo.Running());
    PressKeys(*window, "space 3");
    const std::optional<Screenshot> paused =
        WaitForShot([&](const Screenshot& shot) { return time(shot, "0:30:0") && pause(shot, "pause: on"); });
    ASSERT_TRUE(paused.has_value()) << "not paused at 0:30:0";
    Save(*paused, "debug_" + size + "_paused_at_30");
    EXPECT_TRUE(title(*paused, "Scene02"));
    // A wrong text does not pass for the right one.
    EXPECT_LT(font.Match(*paused, "0:31:0", w / 2 - 100, h - 40, kTitleColour), 0.9);
    EXPECT_LT(font.Match(*paused, "pause: off", 20, h - 64, kPauseColour), 0.9);
    std::this_thread::sleep_for(2s);
    EXPECT_TRUE(time(TakeScreenshot(), "0:30:0")) << "the clock stands";

    // F1: scene 1, the clock back at 0 and still paused.
    PressKeys(*window, "F1");
    const std::optional<Screenshot> sceneOne =
        WaitForShot([&](const Screenshot& shot) { return title(shot, "Scene01") && time(shot, "0:00:0"); });
    ASSERT_TRUE(sceneOne.has_value()) << "no switch to scene 1 at 0:00:0";
    Save(*sceneOne, "debug_" + size + "_scene_1");
    EXPECT_TRUE(pause(*sceneOne, "pause: on"));

    // Running again in scene 1. Its sky does not turn with the camera, but the light does: the
    // light line shows the camera's yaw, 0 until A is held. The fade-in, unfinished when the clock
    // was sent back, is given the time to end.
    PressKeys(*window, "space");
    ASSERT_TRUE(WaitForShot([&](const Screenshot& shot) { return pause(shot, "pause: off"); }));
    const auto pastTheFadeIn = [&](const Screenshot& shot) {
        for (const char* shown : {"0:06:", "0:07:", "0:08:", "0:09:", "0:1", "0:2", "0:3", "0:4", "0:5"}) {
            if (time(shot, shown)) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(WaitForShot(pastTheFadeIn, 60s)) << "the clock did not pass the fade-in's end";
    const std::string straight = "lightDir: :x:-2.00 y:0.05 z:-2.00";
    ASSERT_TRUE(WaitForShot([&](const Screenshot& shot) { return light(shot, straight); }))
        << "the light of a camera looking straight ahead";
    // Held for a few frames even when the machine is busy and the frames are long.
    HoldKey(*window, "a", 2500ms);
    const std::optional<Screenshot> turnedLeft =
        WaitForShot([&](const Screenshot& shot) { return !light(shot, straight); });
    ASSERT_TRUE(turnedLeft.has_value()) << "A did not turn the camera";
    Save(*turnedLeft, "debug_" + size + "_scene_1_turned_by_hand");

    // The main scene's camera turns by itself; F3 hands it over, and then it stands until D is held.
    const Rect lightLine{20, h - 96, 700, 32};
    PressKeys(*window, "F2");
    const std::optional<Screenshot> turning = WaitForShot([&](const Screenshot& shot) { return title(shot, "Scene02"); });
    ASSERT_TRUE(turning.has_value()) << "no switch to scene 2";
    EXPECT_TRUE(WaitForShot([&](const Screenshot& shot) { return RegionDifference(*turning, shot, lightLine) > 0.5; }))
        << "the main scene's camera turns by itself";
    PressKeys(*window, "F3");
    std::optional<Screenshot> standing;
    Screenshot previous = TakeScreenshot();
    for (const Clock::time_point end = Clock::now() + 40s; !standing && Clock::now() < end;) {
        std::this_thread::sleep_for(1500ms);
        Screenshot shot = TakeScreenshot();
        if (RegionDifference(previous, shot, lightLine) < 0.2) {
            standing = std::move(shot);
        } else {
            previous = std::move(shot);
        }
    }
    ASSERT_TRUE(standing.has_value()) << "F3 did not stop the camera's own turn";
    HoldKey(*window, "d", 2500ms);
    const std::optional<Screenshot> turnedRight =
        WaitForShot([&](const Screenshot& shot) { return RegionDifference(*standing, shot, lightLine) > 0.5; });
    ASSERT_TRUE(turnedRight.has_value()) << "D did not turn the camera";
    Save(*turnedRight, "debug_" + size + "_scene_2_turned_by_hand");

    // 6: seeking to 60 s ends the demo at once, with exit code 0.
    PressKeys(*window, "6");
    const std::optional<int> code = demo.WaitExit(30s);
    ASSERT_TRUE(code.has_value()) << "6 did not end the demo; its output:\n" << folder.Read("demo-output.txt");
    EXPECT_EQ(*code, 0);
}

} // namespace
