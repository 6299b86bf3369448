// Any moment reached through the updates alone is the moment a run that draws every frame shows:
// the same pixels, whether reached by a capture's unseen frames or by demo-debug's seeks (forward
// and back), and the music from there is the decoded music's from there.
#include "HUD/hud_text.h"
#include "app/application.h"
#include "app/demo_host.h"
#include "app/demo_moments.h"
#include "capture_run.h"
#include "decoded_music.h"
#include "frame_timing.h"
#include "headless_demo.h"
#include "app/demo_settings.h"
#include "content/spaceship_component.h"
#include "program_runner.h"
#include "render/graphics_device.h"
#include "scene/scene.h"
#include "support/headless_application.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using capture_test::DecodedMusic;
using capture_test::Slice;

constexpr int kFps = 60;
constexpr capture::HeadlessDemo::Settings kSmall{128, 72, false};

struct Moment {
    const char* what;
    int scene;
    std::int64_t frame;
};

// One in each scene, one in the fade-in, one after the tracking turn at 44 s and one after 51 s.
constexpr Moment kMoments[] = {
    {"scene 1 at 8 s", 1, 480},
    {"the fade-in at 3 s", 2, 180},
    {"scene 2 at 28.5 s", 2, 1710},
    {"the tracking at 46 s", 2, 2760},
    {"the fade-out at 53 s", 2, 3180},
};

void StartIn(capture::HeadlessDemo& demo, int scene) {
    std::string error;
    ASSERT_TRUE(demo.Start(kSmall, &error)) << error;
    Application& app = *demo.Host()->m_application;
    app.SetCurScene(app.GetSceneNo(scene));
}

gpu::Image Picture(capture::HeadlessDemo& demo) {
    gpu::Image picture;
    std::string error;
    EXPECT_TRUE(demo.ReadPicture(&picture, &error)) << error;
    return picture;
}

// The pictures of a run that draws every frame, at the moments of `scene`.
std::map<std::int64_t, gpu::Image> DrawnPictures(int scene) {
    std::map<std::int64_t, gpu::Image> pictures;
    std::int64_t last = 0;
    for (const Moment& moment : kMoments) {
        if (moment.scene == scene) {
            last = std::max(last, moment.frame);
        }
    }
    capture::HeadlessDemo demo;
    StartIn(demo, scene);
    std::string error;
    for (std::int64_t frame = 0; frame <= last; ++frame) {
        EXPECT_TRUE(demo.RunFrame(frame, capture::FrameTime(frame, kFps), &error)) << error;
        for (const Moment& moment : kMoments) {
            if (moment.scene == scene && moment.frame == frame) {
                pictures[frame] = Picture(demo);
            }
        }
    }
    return pictures;
}

// The overlay reads its files from the working directory, as demo-debug does from build/run: lays
// them out in the current one, as scripts/stage.sh does.
void LayOutOverlayFiles() {
    namespace fs = std::filesystem;
    fs::create_directories("data");
    fs::create_directories("source");
    fs::create_directory_symlink(capture_test::BuildDirectory() / "data" / "font", "data/font");
    fs::create_directory_symlink(capture_test::SourceDirectory() / "source" / "HUD", "source/HUD");
}

bool SamePixels(const gpu::Image& a, const gpu::Image& b) {
    return a.width == b.width && a.height == b.height && !a.pixels.empty() && a.pixels == b.pixels;
}

TEST(AnyMoment, FramesRunThroughTheirUpdatesOnlyLeaveTheDrawnRunsPicture) {
    for (const int scene : {1, 2}) {
        const std::map<std::int64_t, gpu::Image> drawn = DrawnPictures(scene);
        for (const Moment& moment : kMoments) {
            if (moment.scene != scene) {
                continue;
            }
            // The capture's way: the frames before are run unseen, the moment's own is drawn.
            capture::HeadlessDemo demo;
            StartIn(demo, scene);
            std::string error;
            ASSERT_TRUE(demo.RunFrame(0, 0, &error)) << error;
            for (std::int64_t frame = 1; frame < moment.frame; ++frame) {
                ASSERT_TRUE(demo.RunFrameUnseen(frame, capture::FrameTime(frame, kFps), &error)) << error;
            }
            ASSERT_TRUE(demo.RunFrame(moment.frame, capture::FrameTime(moment.frame, kFps), &error)) << error;
            EXPECT_TRUE(SamePixels(Picture(demo), drawn.at(moment.frame))) << moment.what;
        }
    }
}

TEST(AnyMoment, WithTheOverlayTheUnseenFramesLeaveTheDrawnRunsText) {
    testing_support::ScopedWorkingDirectory directory;
    LayOutOverlayFiles();
    // Late enough for the frame counter's periods and the light line's half-second readings.
    constexpr std::int64_t kFrame = 200;
    std::vector<gpu::Image> pictures;
    for (const bool unseen : {false, true}) {
        capture::HeadlessDemo demo;
        std::string error;
        ASSERT_TRUE(demo.Start({320, 180, true}, &error)) << error;
        for (std::int64_t frame = 0; frame <= kFrame; ++frame) {
            const capture::Microseconds time = capture::FrameTime(frame, kFps);
            const bool ran = unseen && frame > 0 && frame < kFrame ? demo.RunFrameUnseen(frame, time, &error)
                                                                  : demo.RunFrame(frame, time, &error);
            ASSERT_TRUE(ran) << error;
        }
        pictures.push_back(Picture(demo));
    }
    EXPECT_TRUE(SamePixels(pictures[0], pictures[1]));
}

TEST(AnyMoment, SeeksForwardAndBackBringTheExactStateOfTheMoment) {
    for (const int scene : {1, 2}) {
        const std::map<std::int64_t, gpu::Image> drawn = DrawnPictures(scene);
        capture::HeadlessDemo demo;
        StartIn(demo, scene);
        DemoHost& host = *demo.Host();
        host.m_moments = std::make_unique<DemoMoments>(*host.m_application);
        DemoMoments& moments = *host.m_moments;
        std::string error;
        // Last moment first: going back must undo the fade-out's latch, the ships' flights and the
        // sky's turn; then forward again, from a later moment to an earlier one and on.
        std::vector<std::int64_t> order;
        for (const Moment& moment : kMoments) {
            if (moment.scene == scene) {
                order.push_back(moment.frame);
            }
        }
        std::sort(order.rbegin(), order.rend());
        std::vector<std::int64_t> ascending(order.rbegin(), order.rend());
        order.insert(order.end(), ascending.begin(), ascending.end());
        for (const std::int64_t frame : order) {
            if (frame == order.front()) {
                // The first moment as demo-debug --at starts there: right after the first present.
                host.m_startAt = MomentDemoTime(frame);
                ASSERT_TRUE(demo.RunFrame(0, 0, &error)) << error;
                ASSERT_TRUE(demo.RunFrame(frame, 0, &error)) << error;
                EXPECT_TRUE(SamePixels(Picture(demo), drawn.at(frame))) << "started at frame " << frame;
            }
            moments.Seek(frame);
            EXPECT_NEAR(demo.DemoTime(), static_cast<double>(capture::FrameTime(frame, kFps)) * 1e-6, 1e-9);
            // The stepped clock stands still at its origin: the next frame is drawn with no step, at
            // the moment's demo time.
            ASSERT_TRUE(demo.RunFrame(frame, 0, &error)) << error;
            EXPECT_TRUE(SamePixels(Picture(demo), drawn.at(frame))) << "scene " << scene << ", frame " << frame;
        }
        host.m_moments.reset();
    }
}

TEST(AnyMoment, MomentFramesAndTimesFollowTheSteppedClock) {
    EXPECT_EQ(MomentFrameAt(0.0), 0);
    EXPECT_EQ(MomentFrameAt(-3.0), 0);
    EXPECT_EQ(MomentFrameAt(28.5), 1710);
    EXPECT_EQ(MomentFrameAt(28.508), 1710);
    EXPECT_EQ(MomentFrameAt(1.0 / 60.0), 1);
    for (const std::int64_t frame : {1, 59, 60, 1710, 3599}) {
        // The clock's own sum lands on the frame it belongs to.
        EXPECT_EQ(MomentFrameAt(MomentDemoTime(frame)), frame);
        EXPECT_NEAR(MomentDemoTime(frame), static_cast<double>(capture::FrameTime(frame, kFps)) * 1e-6, 1e-9);
    }
}

// Where in the decoded music `heard` starts: the sample frame within one of `expected`, or -1.
std::int64_t FoundNear(const std::vector<std::int16_t>& music, const std::vector<std::int16_t>& heard,
                       std::int64_t expected) {
    const auto frames = static_cast<std::int64_t>(heard.size() / 2);
    for (const std::int64_t offset : {0, -1, 1}) {
        const std::int64_t at = expected + offset;
        if (at >= 0 && Slice(music, at, at + frames) == heard) {
            return at;
        }
    }
    return -1;
}

std::vector<std::int16_t> Pull(capture::HeadlessDemo& demo, std::size_t frames) {
    std::vector<std::int16_t> samples(2 * frames);
    std::string error;
    EXPECT_TRUE(demo.PullAudio(samples, &error)) << error;
    return samples;
}

std::int64_t SampleAt(double seconds) {
    return static_cast<std::int64_t>(seconds * capture::HeadlessDemo::kSampleRate);
}

TEST(AnyMoment, TheMusicAfterASeekAStartOrAWrapIsThatMomentsSample) {
    const std::vector<std::int16_t> music = DecodedMusic();
    ASSERT_FALSE(music.empty());
    std::string error;
    {
        // A start at a moment (demo-debug --at): the first sample heard is the moment's.
        capture::HeadlessDemo demo;
        StartIn(demo, 2);
        DemoHost& host = *demo.Host();
        host.m_moments = std::make_unique<DemoMoments>(*host.m_application);
        host.m_startAt = 28.5;
        ASSERT_TRUE(demo.RunFrame(0, 0, &error)) << error;
        EXPECT_NEAR(demo.DemoTime(), 28.5, 1e-9);
        const std::int64_t expected = SampleAt(MomentDemoTime(1710));
        EXPECT_NE(FoundNear(music, Pull(demo, 2000), expected), -1) << "start at 28.5 s";

        // Seeks back and forth, with music of the old place pulled in between.
        for (const std::int64_t frame : {2400, 61, 3000}) {
            host.SeekToFrame(frame);
            const std::int64_t at = SampleAt(MomentDemoTime(frame));
            EXPECT_NE(FoundNear(music, Pull(demo, 1500), at), -1) << "seek to frame " << frame;
        }
        host.m_moments.reset();
    }
    {
        // A loop from 10 s to 10.5 s, entered just before its end: the music wraps exactly at the
        // end to the start, again and again.
        capture::HeadlessDemo demo;
        StartIn(demo, 2);
        ASSERT_TRUE(demo.RunFrame(0, 0, &error)) << error;
        AudioVisualSync& clock = demo.Host()->m_application->m_avSync;
        const std::int64_t start = SampleAt(MomentDemoTime(600));
        const std::int64_t end = SampleAt(MomentDemoTime(630));
        clock.LoopMusic(MomentDemoTime(600), MomentDemoTime(630));
        clock.PlayFrom(10.4);
        const std::int64_t from = SampleAt(10.4);
        const std::vector<std::int16_t> heard = Pull(demo, static_cast<std::size_t>(end - from + 2 * (end - start) + 100));
        std::vector<std::int16_t> expected = Slice(music, from, end);
        for (int pass = 0; pass < 2; ++pass) {
            const std::vector<std::int16_t> section = Slice(music, start, end);
            expected.insert(expected.end(), section.begin(), section.end());
        }
        const std::vector<std::int16_t> after = Slice(music, start, start + 100);
        expected.insert(expected.end(), after.begin(), after.end());
        EXPECT_TRUE(heard == expected);

        clock.EndMusicLoop();
        const std::vector<std::int16_t> onward = Pull(demo, 500);
        EXPECT_TRUE(onward == Slice(music, start + 100, start + 600)) << "without the loop it plays on";
    }
}

// The real demo in demo-debug's shape: the debug keys on, the way to any moment there, keys and the
// pointer given frame by frame on the stepped clock (which stands still: every frame's step is 0
// unless a seek gives the moment's own).
class AuthorControls : public ::testing::Test {
protected:
    void Start(bool overlay) {
        std::string error;
        ASSERT_TRUE(m_demo.Start({320, 180, overlay}, &error)) << error;
        Settings().debugKeys = true;
        DemoHost& host = *m_demo.Host();
        host.m_moments = std::make_unique<DemoMoments>(*host.m_application);
        ASSERT_TRUE(m_demo.RunFrame(0, 0, &error)) << error;
    }
    void TearDown() override {
        if (m_demo.Host() != nullptr) {
            m_demo.Host()->m_moments.reset();
        }
        m_demo.Stop();
    }

    // One frame with `key` pressed in it, then one with it let go.
    void Press(int key) {
        KeyState& keys = *m_demo.Host()->m_keys;
        keys.current[static_cast<std::size_t>(key)] = 1;
        Frame();
        keys.current[static_cast<std::size_t>(key)] = 0;
        Frame();
    }
    void Frame(capture::Microseconds time = 0) {
        std::string error;
        ASSERT_TRUE(m_demo.RunFrame(m_frames++, time, &error)) << error;
    }
    Application& App() { return *m_demo.Host()->m_application; }
    std::int64_t Shown() { return MomentFrameAt(App().m_avSync.m_demoTime); }
    float FirstShipProgress() {
        return App().m_currentScene->GetSpaceship(0)->GetComponent<SpaceshipComponent>()->m_t;
    }

    test_support::ScopedSettings m_settings;
    capture::HeadlessDemo m_demo;
    std::int64_t m_frames = 1;
};

TEST_F(AuthorControls, SeekKeysStepBySecondsAndFramesWithTheExactStateAndTheDigitsOnlyMoveTheClock) {
    Start(false);
    constexpr int kLeft = 0x25;
    constexpr int kRight = 0x27;
    constexpr int kComma = 0xBC;
    constexpr int kPeriod = 0xBE;
    struct Step {
        int key;
        std::int64_t frame;
    };
    // From frame 0: a second on twice, back one, a frame on, a frame back twice; never before 0.
    for (const Step& step : {Step{kRight, 60}, Step{kRight, 120}, Step{kLeft, 60}, Step{kPeriod, 61},
                             Step{kComma, 60}, Step{kComma, 59}, Step{kLeft, 0}, Step{kLeft, 0}}) {
        Press(step.key);
        EXPECT_EQ(Shown(), step.frame) << "key " << step.key;
        EXPECT_DOUBLE_EQ(App().m_avSync.m_demoTime, MomentDemoTime(step.frame));
    }
    // Paused, the frame keys step frame by frame and the clock stays paused.
    Press(0x20);
    ASSERT_TRUE(App().m_avSync.m_paused);
    for (std::int64_t frame = 1; frame <= 3; ++frame) {
        Press(kPeriod);
        EXPECT_EQ(Shown(), frame);
    }
    EXPECT_TRUE(App().m_avSync.m_paused);
    Press(0x20);

    // The state comes with the moment: the first ship has flown as far as a run from the start.
    Press(kRight);
    const float progressAtOneSecondOn = FirstShipProgress();
    for (int i = 0; i < 30; ++i) {
        Press(kRight);
    }
    const float progressLater = FirstShipProgress();
    EXPECT_GT(progressLater, progressAtOneSecondOn);
    // A digit moves the clock alone, as it always has: the ship stays where it was.
    Press('2');
    EXPECT_DOUBLE_EQ(App().m_avSync.m_demoTime, 20.0);
    EXPECT_EQ(FirstShipProgress(), progressLater);
}

TEST_F(AuthorControls, TheLoopPlaysItsSectionOverAndOverUntilCleared) {
    Start(false);
    constexpr int kLoopStart = 0xDB;
    constexpr int kLoopEnd = 0xDD;
    constexpr int kLoopClear = 0xDC;
    DemoHost& host = *m_demo.Host();
    host.SeekToFrame(600);
    Frame();
    Press(kLoopStart);
    host.SeekToFrame(630);
    Frame();
    Press(kLoopEnd);
    const AuthorLoop& loop = App().m_loop;
    ASSERT_TRUE(loop.IsSet());
    EXPECT_EQ(loop.StartFrame(), 600);
    EXPECT_EQ(loop.EndFrame(), 630);
    // Setting the end there sends the demo back to the start.
    EXPECT_EQ(Shown(), 600);

    // The stepped clock runs a frame a frame from here: always inside the section, wrapping at its end.
    const capture::Microseconds origin = 0;
    bool wrapped = false;
    std::int64_t previous = Shown();
    for (std::int64_t k = 1; k <= 75; ++k) {
        Frame(origin + capture::FrameTime(k, kFps));
        const double now = App().m_avSync.m_demoTime;
        EXPECT_GE(now, MomentDemoTime(600) - 1e-9);
        EXPECT_LT(now, MomentDemoTime(630));
        wrapped = wrapped || Shown() < previous;
        previous = Shown();
    }
    EXPECT_TRUE(wrapped);

    Press(kLoopClear);
    EXPECT_FALSE(loop.IsSet());
    // A start alone loops to the demo's end; an end before the start drops the start.
    Press(kLoopStart);
    EXPECT_EQ(loop.EndFrame(), AuthorLoop::kDemoEndFrame);
    const std::int64_t start = *loop.start;
    host.SeekToFrame(start - 30);
    Frame();
    Press(kLoopEnd);
    EXPECT_FALSE(loop.start.has_value());
    EXPECT_EQ(loop.EndFrame(), start - 30);
}

TEST_F(AuthorControls, AClickOrADragOnTheTimelineGoesToThatMomentAndTheReleasePlaysOn) {
    testing_support::ScopedWorkingDirectory directory;
    LayOutOverlayFiles();
    Start(true);
    ASSERT_NE(App().m_hudText, nullptr);
    // The capture's overlay is made without the debug keys; demo-debug's has its timeline.
    App().m_hudText->m_timeline = std::make_unique<TimelineBar>();
    ASSERT_TRUE(App().m_hudText->m_timeline->Create(App().m_graphics->m_device, 320, 180));
    const TimelineGeometry geometry = App().m_hudText->m_timeline->Geometry();
    const int y = (geometry.top + geometry.bottom) / 2;
    const auto column = [&](double seconds) {
        return static_cast<int>(std::lround(geometry.left + seconds / kTimelineSeconds * (geometry.right - geometry.left)));
    };
    DemoHost& host = *m_demo.Host();
    // The window procedure writes to the process's host, as the demo's StartUp makes it.
    SetCurrentHost(&host);
    struct Forget {
        ~Forget() { SetCurrentHost(nullptr); }
    } forget;
    const auto pointer = [&](platform::MessageKind kind, int x, int atY) {
        platform::Message message{kind, 0};
        message.x = x;
        message.y = atY;
        DemoWindowProcedure(message);
        Frame();
    };
    EXPECT_FALSE(App().m_timelineShown) << "the picture stays clear until the author moves the mouse";
    // Above the bar a press does nothing but show the timeline.
    pointer(platform::MessageKind::PointerDown, column(30.0), geometry.hitTop - 40);
    pointer(platform::MessageKind::PointerUp, column(30.0), geometry.hitTop - 40);
    EXPECT_EQ(Shown(), 0);
    EXPECT_TRUE(App().m_timelineShown);

    pointer(platform::MessageKind::PointerDown, column(30.0), y);
    EXPECT_EQ(Shown(), MomentFrameAt(geometry.SecondsAt(column(30.0))));
    EXPECT_TRUE(App().m_avSync.m_paused) << "clock and music hold while the pointer drags";
    for (const double seconds : {31.0, 45.5, 12.25}) {
        pointer(platform::MessageKind::PointerMove, column(seconds), y - 30);
        EXPECT_EQ(Shown(), MomentFrameAt(geometry.SecondsAt(column(seconds))));
    }
    // Dragged beyond the bar's end: the last frame before the demo's end.
    pointer(platform::MessageKind::PointerMove, geometry.right + 300, y);
    EXPECT_EQ(Shown(), AuthorLoop::kDemoEndFrame - 1);
    pointer(platform::MessageKind::PointerUp, column(20.0), y);
    EXPECT_EQ(Shown(), MomentFrameAt(geometry.SecondsAt(column(20.0))));
    EXPECT_FALSE(App().m_avSync.m_paused) << "the release plays on from there";
    EXPECT_FALSE(host.m_scrubbing);
}

} // namespace
