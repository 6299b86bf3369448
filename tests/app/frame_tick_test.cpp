/*
 * Runs the demo's frame tick and message loop on a small headless device and checks timing, fades,
 * key handling and the ways the demo ends. A case sets the demo time with StartClockAt, advances
 * the fake monotonic time in m_now, calls Frame, and then looks at the clock, the overlay, the
 * journal of component calls or the presented pixels. The first-present and fade-out latches and
 * the message queue outlive a single fixture, so they are reset both before and after each fixture
 * case. The last test needs no device and sends messages straight to the window procedure.
 */
#include "app/application.h"
#include "app/demo_host.h"
#include "app/demo_settings.h"
#include "app/render_pass.h"
#include "audio/steady_clock.h"
#include "content/shipped_stage.h"
#include "render/fade_overlay.h"
#include "render/graphics_device.h"
#include "scene/fake_components.h"
#include "scene/scene.h"
#include "support/headless_application.h"
#include "support/posted_messages.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using test_support::DrainMessages;
using test_support::QuitPosted;

using scene_testing::Journal;

constexpr int kSize = 32;
// The fake clock counts nanoseconds, so 16 * kMillisecond moves it by 16 ms.
constexpr std::int64_t kMillisecond = 1000000;

// Paints the whole back buffer white during its update, so the fade overlay shows in the picture.
class WhiteBackground : public Component {
public:
    explicit WhiteBackground(GraphicsDevice* graphics) : m_graphics(graphics) {}
    void Update(float, float) override {
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        // The clear happens in the update phase, and updates finish before objects draw, so the
        // overlay blends over plain white. The red channel of a pixel then shows directly how much
        // light the overlay lets through.
        m_graphics->m_context->ClearRenderTargetView(m_graphics->m_renderTargetView, white);
    }

private:
    GraphicsDevice* m_graphics;
};

// The real headless swap chain, except that the first `failures` presents fail.
class FlakySwapChain : public gpu::SwapChain {
public:
    // Takes over the caller's reference to `real` and gives it up in the destructor, so the caller
    // must not release it as well.
    FlakySwapChain(gpu::SwapChain* real, int failures) : m_real(real), m_failures(failures) {}
    ~FlakySwapChain() override { m_real->Release(); }
    gpu::Result GetBuffer(std::uint32_t index, gpu::Texture** texture) override {
        return m_real->GetBuffer(index, texture);
    }
    gpu::Result Present(std::uint32_t syncInterval, std::uint32_t flags) override {
        // Counts attempts, failed ones included, so a case can tell a retry from a present that
        // was skipped.
        ++presents;
        // With 3 failures, calls one to three return kDeviceRemoved without reaching the real
        // chain, and call four is the first to be forwarded.
        if (m_failures > 0) {
            --m_failures;
            return gpu::kDeviceRemoved;
        }
        return m_real->Present(syncInterval, flags);
    }
    gpu::Result SetFullscreenState(bool fullscreen) override {
        return m_real->SetFullscreenState(fullscreen);
    }
    gpu::SwapChainDesc GetDesc() const override { return m_real->GetDesc(); }
    gpu::Result KeepPresentedImages() override { return m_real->KeepPresentedImages(); }
    gpu::Result ReadBackPresented(gpu::Image* image) override { return m_real->ReadBackPresented(image); }

    int presents = 0;

private:
    gpu::SwapChain* m_real;
    int m_failures;
};

// The demo's frame tick on a small headless device, with a scene of recording components, the
// fade overlay as the start-up leaves it, and a monotonic clock that moves only when told.
class FrameTickTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both latches and the message queue may still hold what an earlier test left. A stale
        // quit would end a message loop early, and a set fade-out latch would keep the fade-out
        // from starting.
        ResetFirstPresentLatch();
        ResetFadeOutLatch();
        DrainMessages();

        m_application = std::make_unique<Application>();
        Application& app = *m_application;
        ASSERT_TRUE(test_support::CreateHeadlessDevice(app, kSize, kSize, &app));
        app.m_fadeOverlay = new FadeOverlay();
        ASSERT_TRUE(app.m_fadeOverlay->Create(app.m_graphics->m_device));
        StartStageFadeIn(*app.m_fadeOverlay);

        app.m_scene02 = new Scene(&app, "Scene02", 2);
        app.m_currentScene = app.m_scene02;
        auto background = std::make_shared<GameObject>("Background");
        background->AddComponent(std::make_shared<WhiteBackground>(app.m_graphics));
        auto first = std::make_shared<GameObject>("First");
        first->AddComponent(std::make_shared<scene_testing::RecordingComponent>(m_journal, "A"));
        first->AddComponent(std::make_shared<scene_testing::RecordingDrawComponent>(
            m_journal, "B", ComponentKind::Spaceship));
        auto second = std::make_shared<GameObject>("Second");
        second->AddComponent(
            std::make_shared<scene_testing::RecordingDrawComponent>(m_journal, "C", ComponentKind::Mars));
        // The order matters to the journal: A and B come from the first object and C from the
        // second. The background records nothing, so it never appears in the expected entries.
        for (const auto& object : {background, first, second}) {
            app.m_currentScene->m_gameObjects.push_back(object);
        }

        m_host.m_keys = new KeyState();
        // The host only borrows the application here; the fixture's unique_ptr owns it.
        m_host.m_application = m_application.get();

        // Most cases play somewhere on the timeline, after the first present has started the clock
        // (which would otherwise send it back to 0); the clock waits until a case starts it.
        app.m_graphics->EndScene();
        // Stopping the clock again keeps the present in SetUp from counting as the start of the
        // timeline. The first-present latch stays set, so later presents leave the time a case
        // chose alone.
        app.m_avSync.m_started = false;
        app.m_avSync.m_demoTime = 0.0;
    }

    // Back to the state before the first present of the process.
    void BeforeTheFirstPresent() {
        // The present in SetUp has already set this latch, so a case about the first present must
        // call this before its first Frame.
        ResetFirstPresentLatch();
        m_application->m_avSync.m_started = false;
        m_application->m_avSync.m_demoTime = 0.0;
        m_application->m_avSync.m_deltaTime = 0.0;
    }

    void TearDown() override {
        // The borrowed pointer is cleared before the application shuts down, so the host is not
        // left pointing at it. This also runs when an ASSERT in SetUp fails, in which case the key
        // table is still null and deleting it does nothing.
        m_host.m_application = nullptr;
        delete m_host.m_keys;
        m_host.m_keys = nullptr;
        if (m_application) {
            m_application->Shutdown();
        }
        DrainMessages();
        ResetFirstPresentLatch();
        ResetFadeOutLatch();
    }

    // The clock as the first successful present leaves it, at `seconds` of demo time.
    void StartClockAt(double seconds) {
        // Setting m_lastTick to the current fake time makes the next step exactly what the case
        // adds to m_now afterwards. Time added before this call is lost. The call also ends a
        // pause, so a paused case must set m_paused after it.
        AudioVisualSync& clock = m_application->m_avSync;
        clock.m_started = true;
        clock.m_paused = false;
        clock.m_demoTime = seconds;
        clock.m_lastTick = m_now;
    }

    // The pixel the camera would see in the middle of the last presented frame (red channel).
    int PresentedGrey() {
        gpu::Image image;
        EXPECT_EQ(m_application->m_graphics->m_swapChain->ReadBackPresented(&image), gpu::kOk);
        // Four bytes per pixel, row after row: for a size of 32 this is (16 * 32 + 16) * 4 = 2112,
        // the red byte of the pixel at column 16, row 16.
        return image.pixels[(kSize / 2 * kSize + kSize / 2) * 4];
    }

    FadeOverlay& Overlay() { return *m_application->m_fadeOverlay; }

    // Declared before the clock override, whose lambda reads it. Members are destroyed in reverse
    // order, so the host and the application go first, while the override and the time it returns
    // still exist.
    std::int64_t m_now = 1000 * kMillisecond;
    audio::ScopedClockOverride m_clock{[this] { return m_now; }};
    std::shared_ptr<Journal> m_journal = std::make_shared<Journal>();
    test_support::ScopedSettings m_settings;
    std::unique_ptr<Application> m_application;
    DemoHost m_host;
};

TEST_F(FrameTickTest, EscapeHeldAtTheFirstFrameEndsBeforeAnythingIsPresented) {
    BeforeTheFirstPresent();
    m_host.m_keys->current[vk::kEscape] = 1;
    EXPECT_FALSE(m_host.Frame());
    EXPECT_TRUE(m_journal->empty()) << "nothing was updated or drawn";
    EXPECT_FALSE(FirstPresentDone());
    EXPECT_FALSE(m_application->m_avSync.m_started);
    EXPECT_EQ(m_host.m_keys->previous[vk::kEscape], 0) << "the frame ended before the key handling";
}

// Both halves of the key table hold Escape, so there is no change from up to down. The frame must
// end on the held state alone.
TEST_F(FrameTickTest, EscapeEndsTheDemoWhileHeldWithoutAnEdge) {
    EXPECT_TRUE(m_host.Frame());
    m_host.m_keys->current[vk::kEscape] = 1;
    m_host.m_keys->previous[vk::kEscape] = 1;
    EXPECT_FALSE(m_host.Frame());
}

// The second frame covers a release: the copy has to carry zeros over as well, or a key would look
// held for ever.
TEST_F(FrameTickTest, KeyTableIsCopiedEveryFrame) {
    m_host.m_keys->current[vk::kSpace] = 1;
    m_host.m_keys->current[vk::kLetterA + 3] = 1;
    ASSERT_TRUE(m_host.Frame());
    EXPECT_EQ(m_host.m_keys->previous, m_host.m_keys->current);
    m_host.m_keys->current[vk::kSpace] = 0;
    ASSERT_TRUE(m_host.Frame());
    EXPECT_EQ(m_host.m_keys->previous[vk::kSpace], 0);
}

TEST_F(FrameTickTest, TheClockStandsStillUntilAPresentSucceedsThenStartsAtZero) {
    BeforeTheFirstPresent();
    GraphicsDevice& graphics = *m_application->m_graphics;
    // The wrapper takes the device's reference to the real chain and then stands in its place in
    // the device.
    auto* flaky = new FlakySwapChain(graphics.m_swapChain, 3);
    graphics.m_swapChain = flaky;
    for (int frame = 0; frame < 3; ++frame) {
        m_now += 16 * kMillisecond;
        ASSERT_TRUE(m_host.Frame());
        EXPECT_FALSE(m_application->m_avSync.m_started) << frame;
        EXPECT_EQ(m_application->m_avSync.m_demoTime, 0.0) << frame;
        EXPECT_EQ(m_application->m_avSync.m_deltaTime, 0.0) << frame;
    }
    EXPECT_EQ(flaky->presents, 3) << "a failed present is retried next frame";
    EXPECT_FALSE(FirstPresentDone());
    // rfind with position 0 can only match at the start, so this is a prefix test. It picks out
    // the updates of the three failed frames, which must have seen a zero step and a zero time
    // although m_now had moved on by 48 ms.
    for (const std::string& entry : *m_journal) {
        if (entry.rfind("A.Update", 0) == 0) {
            EXPECT_EQ(entry, "A.Update(0.000000,0.000000)");
        }
    }

    m_now += 16 * kMillisecond;
    ASSERT_TRUE(m_host.Frame());
    EXPECT_TRUE(FirstPresentDone());
    EXPECT_TRUE(m_application->m_avSync.m_started);
    EXPECT_EQ(m_application->m_avSync.m_demoTime, 0.0) << "the clock starts at 0 with the first present";

    // 16.666999 ms later: whole microseconds only.
    m_now += 16666999;
    ASSERT_TRUE(m_host.Frame());
    // 16666999 ns is cut down to 16666 whole microseconds, which gives 0.016666 s; rounding would
    // have given 0.016667.
    EXPECT_EQ(m_application->m_avSync.m_deltaTime, 0.016666);
    EXPECT_EQ(m_application->m_avSync.m_demoTime, 0.016666);
}

TEST_F(FrameTickTest, EveryComponentIsUpdatedBeforeAnyObjectDrawsWithTheClocksValues) {
    // From 2.0 s a step of 250 ms gives the pair (0.25, 2.25) that updates and draws must both
    // receive.
    StartClockAt(2.0);
    m_now += 250 * kMillisecond;
    ASSERT_TRUE(m_host.Frame());
    const Journal expected = {
        "A.Update(0.250000,2.250000)", "B.Update", "C.Update", "B.Draw(0.250000,2.250000)",
        "C.Draw(0.250000,2.250000)",
    };
    EXPECT_EQ(*m_journal, expected);
}

TEST_F(FrameTickTest, FadeScheduleAtTheEdgesOfTheTimeline) {
    struct Case {
        const char* name;
        double from;         // demo time before the frame
        std::int64_t stepMs; // clock step of the frame
        float alphaBefore;   // the overlay as the frame finds it
        bool activeBefore;
        float targetBefore;
        float alphaAfter;
        bool activeAfter;
        bool fadeOutStarted;
        bool quit;
    };
    const float step125 = 0.125f * kFadeSpeed;
    const float step250 = 0.25f * kFadeSpeed;
    // The start times and steps are sums of binary fractions, so 5.75 + 0.25 is exactly 6.0 and
    // the edges are hit without rounding. They show that the fade-in steps only below 6, the
    // fade-out starts only above 51, and the quit comes at 60 itself. The fade-out takes its first
    // step in the frame that starts it, so its alpha is already step250 there.
    const Case cases[] = {
        {"fade-in below 6 s", 5.75, 125, 0.5f, true, 0.0f, 0.5f - step125, true, false, false},
        {"exactly 6.0 s does not step the fade-in", 5.75, 250, 0.5f, true, 0.0f, 0.5f, true, false, false},
        {"a fade-in that has ended stays", 3.0, 250, 0.0f, false, 0.0f, 0.0f, false, false, false},
        {"between 6 and 51 s nothing moves", 30.0, 250, 0.0026f, true, 0.0f, 0.0026f, true, false, false},
        {"exactly 51.0 s does not start the fade-out", 50.75, 250, 0.0f, false, 0.0f, 0.0f, false, false,
         false},
        {"after 51 s the fade-out starts from 0", 51.0, 250, 0.0f, false, 0.0f, step250, true, true, false},
        {"just before 60 s the demo goes on", 59.5, 250, 0.0f, false, 0.0f, step250, true, true, false},
        {"exactly 60.0 s ends the demo", 59.75, 250, 0.0f, false, 0.0f, step250, true, true, true},
    };
    for (const Case& c : cases) {
        // Rows must not depend on each other: an earlier one may have set the fade-out latch or
        // posted a quit, and the overlay keeps its state between frames.
        ResetFadeOutLatch();
        DrainMessages();
        Overlay().m_alpha = c.alphaBefore;
        Overlay().m_active = c.activeBefore;
        Overlay().m_targetAlpha = c.targetBefore;
        Overlay().m_fadeSpeed = kFadeSpeed;
        StartClockAt(c.from);
        m_now += c.stepMs * kMillisecond;
        // True even in the 60 s row, because the timeline's end is signalled by a posted quit and
        // not by the frame's return value.
        EXPECT_TRUE(m_host.Frame()) << c.name;
        EXPECT_FLOAT_EQ(Overlay().m_alpha, c.alphaAfter) << c.name;
        EXPECT_EQ(Overlay().m_active, c.activeAfter) << c.name;
        EXPECT_EQ(FadeOutStarted(), c.fadeOutStarted) << c.name;
        EXPECT_EQ(QuitPosted(), c.quit) << c.name;
    }
}

TEST_F(FrameTickTest, TheOverlayDarkensThePictureAndIsNotDrawnOnceClear) {
    StartClockAt(0.0);
    m_now += 1 * kMillisecond;
    ASSERT_TRUE(m_host.Frame());
    EXPECT_LE(PresentedGrey(), 1) << "opaque black at the start";

    // Only the alpha is changed. The fade-in begun in SetUp is still active, and a 1 ms step
    // hardly moves it, so white comes out at about half of 255.
    StartClockAt(3.0);
    Overlay().m_alpha = 0.5f;
    m_now += 1 * kMillisecond;
    ASSERT_TRUE(m_host.Frame());
    EXPECT_NEAR(PresentedGrey(), 128, 2) << "half way through the fade-in";

    // The frame lands on 5.992 s, still below 6, so the fade-in takes one more step. An alpha of
    // 0.0001 is small enough for that step to reach the target and switch the overlay off.
    StartClockAt(5.99);
    Overlay().m_alpha = 0.0001f;
    m_now += 2 * kMillisecond;
    ASSERT_TRUE(m_host.Frame());
    EXPECT_FALSE(Overlay().m_active) << "the fade-in ended on its target";
    EXPECT_EQ(PresentedGrey(), 255) << "no overlay once clear";
}

TEST_F(FrameTickTest, TheFadeOutHappensOnceAndTheScreenStaysBlackAfterASeekBack) {
    StartClockAt(51.0);
    // Thirty steps of 250 ms lead from 51.0 to 58.5 s, long enough for the whole fade and still
    // short of the end at 60 s.
    for (int frame = 0; frame < 30; ++frame) {
        m_now += 250 * kMillisecond;
        ASSERT_TRUE(m_host.Frame());
    }
    EXPECT_EQ(Overlay().m_alpha, 1.0f) << "black after about six seconds of fade";
    EXPECT_FALSE(Overlay().m_active);
    EXPECT_LE(PresentedGrey(), 1);

    // Going back does not clear the fade-out latch, and at 30 s no fade is stepped, so the alpha
    // stays at 1. The later jump to 52 s is past the start of the fade-out again, but the latch
    // keeps it from restarting at 0.
    StartClockAt(30.0);
    m_now += 250 * kMillisecond;
    ASSERT_TRUE(m_host.Frame());
    EXPECT_EQ(Overlay().m_alpha, 1.0f);
    EXPECT_TRUE(FadeOutStarted());
    EXPECT_LE(PresentedGrey(), 1);

    StartClockAt(52.0);
    m_now += 250 * kMillisecond;
    ASSERT_TRUE(m_host.Frame());
    EXPECT_EQ(Overlay().m_alpha, 1.0f) << "the fade-out does not start again";
}

TEST_F(FrameTickTest, WhilePausedTheStepIsZeroAndTheOverlayStandsStill) {
    StartClockAt(2.0);
    // Must follow StartClockAt, which clears the pause. At 2 s the fade-in would otherwise be
    // stepping, so an unchanged alpha comes from the zero step.
    m_application->m_avSync.m_paused = true;
    Overlay().m_alpha = 0.7f;
    m_now += 500 * kMillisecond;
    ASSERT_TRUE(m_host.Frame());
    EXPECT_EQ(m_application->m_avSync.m_deltaTime, 0.0);
    EXPECT_EQ(m_application->m_avSync.m_demoTime, 2.0);
    EXPECT_FLOAT_EQ(Overlay().m_alpha, 0.7f);
}

TEST_F(FrameTickTest, TheLoopRunsOneFramePerPassAndEndsOnQuitEscapeOrSixtySeconds) {
    // A quit already waiting ends the loop before any frame.
    platform::PostQuitMessage(0);
    RunMessageLoop(m_host);
    EXPECT_TRUE(m_journal->empty());

    // The frame that reaches 60 s posts the quit; the loop ends at its next pass.
    StartClockAt(59.0);
    struct StepClock : Component {
        std::int64_t* now;
        explicit StepClock(std::int64_t* n) : now(n) {}
        // Moves the time from inside the frame, because the loop gives the test no chance to do so
        // between frames. The clock has been read by then, so each 400 ms counts only in the
        // following frame.
        void Update(float, float) override { *now += 400 * kMillisecond; }
    };
    auto ticker = std::make_shared<GameObject>("Ticker");
    ticker->AddComponent(std::make_shared<StepClock>(&m_now));
    // Put at the front, so the time moves before the other objects are updated; their values still
    // come from the clock reading taken earlier in the frame.
    m_application->m_currentScene->m_gameObjects.insert(m_application->m_currentScene->m_gameObjects.begin(),
                                                        ticker);
    m_journal->clear();
    RunMessageLoop(m_host);
    // 59.0 -> 59.0 (no step yet) -> 59.4 -> 59.8 -> 60.2: four frames, the last one posts the quit.
    int frames = 0;
    for (const std::string& entry : *m_journal) {
        frames += entry.rfind("A.Update", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(frames, 4);
    EXPECT_GE(m_application->m_avSync.m_demoTime, kDemoLength);

    // Escape ends the loop from inside the frame.
    m_journal->clear();
    // Ten seconds is far from the end of the timeline, so only Escape can stop this loop. The
    // empty journal shows that it stopped before any update.
    StartClockAt(10.0);
    m_host.m_keys->current[vk::kEscape] = 1;
    RunMessageLoop(m_host);
    EXPECT_TRUE(m_journal->empty());
}

TEST(WindowProcedure, KeysGoToTheCurrentHostsTableAndClosingPostsTheQuit) {
    DemoHost host;
    host.m_keys = new KeyState();
    SetCurrentHost(&host);
    using platform::MessageKind;
    EXPECT_TRUE(DemoWindowProcedure({MessageKind::KeyDown, vk::kEscape}));
    EXPECT_EQ(host.m_keys->current[vk::kEscape], 1);
    // A second key is held down while Escape is released, to show that a key-up clears its own
    // entry and no other.
    EXPECT_TRUE(DemoWindowProcedure({MessageKind::KeyDown, vk::kF1 + 2}));
    EXPECT_TRUE(DemoWindowProcedure({MessageKind::KeyUp, vk::kEscape}));
    EXPECT_EQ(host.m_keys->current[vk::kEscape], 0);
    EXPECT_EQ(host.m_keys->current[vk::kF1 + 2], 1);
    // A code beyond the table is taken and ignored: neither half of the table changes, whatever
    // lies next to it in memory.
    const KeyState before = *host.m_keys;
    // 256 is the first code past the end, -1 lies before the start, and 0x7FFFFFFF is the largest
    // int. Both key-down and key-up must check the range, since both write to the table.
    for (const int outside : {256, 300, -1, 0x7FFFFFFF}) {
        EXPECT_TRUE(DemoWindowProcedure({MessageKind::KeyDown, outside})) << outside;
        EXPECT_TRUE(DemoWindowProcedure({MessageKind::KeyUp, outside})) << outside;
    }
    EXPECT_EQ(host.m_keys->current, before.current);
    EXPECT_EQ(host.m_keys->previous, before.previous);
    for (const MessageKind kind : {MessageKind::Close, MessageKind::Destroy}) {
        EXPECT_TRUE(DemoWindowProcedure({kind, 0}));
        platform::Message message;
        // Taking the quit out of the queue here means the next kind has to post one of its own to
        // pass.
        ASSERT_TRUE(platform::PeekAndDispatchMessage(message));
        EXPECT_EQ(message.kind, MessageKind::Quit);
    }
    // The host is unregistered before its key table is deleted, so the window procedure has no way
    // to reach the freed table.
    SetCurrentHost(nullptr);
    EXPECT_TRUE(DemoWindowProcedure({MessageKind::KeyDown, vk::kSpace})) << "no host: nothing to write";
    delete host.m_keys;
}

} // namespace
