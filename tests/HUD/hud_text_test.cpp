/*
 * Checks the text overlay from creation to release: its first texts, what each Update writes into
 * the lines, and what remains when something fails. The tests reach straight into the overlay's
 * members, replacing the frame counter's clock, shrinking a line's maximum length or swapping the
 * device, to bring about states that real time and a working device would not give reliably. Many
 * run a table of cases, and those that need a fresh overlay for each case call SetUp again inside
 * the loop. Most compare stored texts and colours, while the failure tests also look at rendered
 * pixels.
 */
#include "hud_fixture.h"

#include "assets/texture.h"
#include "render/failing_device.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace hud_test {
namespace {

using testing_support::MessageCapture;
using testing_support::ShownMessage;

// Milliseconds, moved by hand. The value outlives a test, so each one that installs FakeClock sets
// it before relying on it.
std::uint32_t g_now = 0;
std::uint32_t FakeClock() { return g_now; }

struct Colour {
    float r, g, b;
};
constexpr Colour kGreen{0, 1, 0};
constexpr Colour kYellow{1, 1, 0};
constexpr Colour kRed{1, 0, 0};
// From here on, the colours Update gives the lines, in place of those they are created with. The
// demo time line shares kTitle with the scene title.
constexpr Colour kTitle{0.5f, 0.35f, 0.95f};
constexpr Colour kLight{0.5f, 0.8f, 1.0f};
constexpr Colour kPause{0.5f, 0.2f, 1.0f};

void ExpectColour(const HudLine& line, Colour c) {
    EXPECT_FLOAT_EQ(line.m_color.x, c.r);
    EXPECT_FLOAT_EQ(line.m_color.y, c.g);
    EXPECT_FLOAT_EQ(line.m_color.z, c.b);
    EXPECT_FLOAT_EQ(line.m_color.w, 1.0f);
}

using HudTextCreate = HudTest;

TEST_F(HudTextCreate, MakesFiveLinesWithTheirFirstTexts) {
    ASSERT_TRUE(CreateOverlay());
    const HudText& hud = *m_application.m_hudText;
    EXPECT_TRUE(hud.IsReady());
    // No measured rate is -1, so the first Update sees a change and writes the frame rate line
    // even when the rate is 0.
    EXPECT_EQ(hud.m_lastFps, -1);
    EXPECT_EQ(hud.m_fpsCounter->m_periodMs, 500);
    EXPECT_FLOAT_EQ(hud.m_font->m_height, 32.0f);
    EXPECT_EQ(hud.m_font->m_spaceWidth, 3);
    struct Case {
        const HudLine* line;
        const char* text;
        Colour colour;
    };
    for (const Case& c : {Case{hud.m_fpsLine.get(), "0", kGreen}, Case{hud.m_pauseLine.get(), "vspace records", kGreen},
                          Case{hud.m_titleLine.get(), "Awakening", kYellow}, Case{hud.m_timeLine.get(), "time", kGreen},
                          Case{hud.m_lightLine.get(), "star", kGreen}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.line->m_text, c.text);
        ExpectColour(*c.line, c.colour);
        EXPECT_EQ(c.line->m_maxLength, 64);
        // Six vertices for each of the 64 characters, two triangles per glyph: 64 * 6 = 384.
        EXPECT_EQ(c.line->m_vertexCount, 384);
        EXPECT_EQ(c.line->m_indexCount, 384);
        EXPECT_EQ(c.line->m_screenWidth, m_width);
        EXPECT_EQ(c.line->m_screenHeight, m_height);
    }
}

TEST_F(HudTextCreate, FailuresAreAnnouncedAndThePassIsSkipped) {
    struct Case {
        const char* name;
        OverlayFiles files;
        std::vector<ShownMessage> messages;
    };
    const std::vector<Case> cases = {
        {"no font files", OverlayFiles::NoFont, {{nullptr, "Could not initialize the font object.", "Error"}}},
        {"no shader files",
         OverlayFiles::NoShaders,
         {{nullptr, "source/HUD/font.vs", "Missing Shader File"},
          {nullptr, "Could not initialize the font shader object.", "Error"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the complete screen that SetUp made with one that lacks the files of this case.
        SetUpScreen(64, 64, c.files);
        MessageCapture capture;
        EXPECT_FALSE(CreateOverlay());
        EXPECT_EQ(capture.Messages(), c.messages);
        EXPECT_FALSE(m_application.m_hudText->IsReady());
        // The frame is put together by hand because RenderFrame drops the result of DrawHudPass,
        // which is what matters here.
        m_application.m_graphics->BeginScene();
        EXPECT_FALSE(m_application.DrawHudPass(0.016f, 1.0f));
        const gpu::Image image = PresentAndRead();
        EXPECT_TRUE(LitBounds(image, {0, 0, 64, 64}).Empty());
        // The skipped pass must stay quiet: only the messages from creation are there, otherwise
        // every frame would announce the failure again.
        EXPECT_EQ(capture.Messages().size(), c.messages.size());
    }
}

// The music offset and frame times lines are ours, beside the five: when the device cannot make
// their buffers, or one of them cannot be rewritten, the five lines are made, rewritten and drawn
// all the same, and the two are gone.
TEST_F(HudTextCreate, TimingLinesThatCannotBeMadeOrRewrittenLeaveTheFiveLines) {
    using render_test::Creation;
    using render_test::FailingDevice;
    // Creates the overlay on a device that refuses buffer number `refused` (0: none); the number of
    // buffers asked for.
    const auto createRefusing = [this](int refused) {
        // A reference to the pointer itself, so that assigning to it changes the device the
        // application creates its buffers with.
        gpu::Device*& device = m_application.m_graphics->m_device;
        gpu::Device* const real = device;
        auto* failing = new FailingDevice(real, Creation::Buffer, refused);
        device = failing;
        EXPECT_TRUE(CreateOverlay());
        // The real device is put back before the wrapper is released, so the application is not
        // left pointing at a freed object.
        device = real;
        const int calls = failing->Calls(Creation::Buffer);
        failing->Release();
        return calls;
    };
    // A first run that refuses nothing, just to learn how many buffers creation asks for. The
    // cases below count back from that total, so buffers added before the timing lines do not
    // upset them.
    const int buffers = createRefusing(0);
    ASSERT_GE(buffers, 14) << "two buffers for each of the seven lines";
    struct Case {
        std::string name;
        int refusedBuffer; // 0: none refused, the sync line cannot take its text instead
    };
    // The timing lines are made last, so their buffers are the final four requests. With a total
    // of 14 the refused ones would be 11, 12, 13 and 14.
    const std::vector<Case> cases = {
        {"the music offset line's vertex buffer", buffers - 3},
        {"the music offset line's index buffer", buffers - 2},
        {"the frame times line's vertex buffer", buffers - 1},
        {"the frame times line's index buffer", buffers},
        {"the music offset line cannot be rewritten", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        createRefusing(c.refusedBuffer);
        HudText& hud = *m_application.m_hudText;
        ASSERT_TRUE(hud.IsReady());
        // In this case both lines were created properly and are dropped only during the first
        // Update, when the 15 characters of the music offset text meet a limit of 3. In the others
        // they are already off after Create.
        if (c.refusedBuffer == 0) {
            hud.m_syncLine->m_maxLength = 3; // "music offset: -" no longer fits
        } else {
            EXPECT_FALSE(hud.m_showTimingLines);
        }
        const gpu::Image image = RenderFrame(0.016f, 1.0f);
        EXPECT_FALSE(hud.m_showTimingLines);
        EXPECT_EQ(hud.m_syncLine, nullptr);
        EXPECT_EQ(hud.m_frameTimesLine, nullptr);
        EXPECT_EQ(hud.m_timeLine->m_text, "0:01:0");
        EXPECT_EQ(hud.m_pauseLine->m_text, "pause: off");
        EXPECT_EQ(hud.m_titleLine->m_text, "Awakening");
        // The five are drawn (the time line at the bottom), nothing where the two were.
        EXPECT_FALSE(LitBounds(image, TextRect("0:01:0", m_width / 2 - 100, m_height - 40)).Empty());
        // The band across the full width, from y 56 up to but not including 112, has to stay
        // black.
        EXPECT_TRUE(LitBounds(image, {0, 56, m_width, 112}).Empty());
        // A further Update has to get by with both line pointers null.
        EXPECT_TRUE(hud.Update(0.016f, 2.0f)) << "and on the next frame";
    }
}

TEST_F(HudTextCreate, ReleaseFreesEverythingAndIsSafeTwice) {
    ASSERT_TRUE(CreateOverlay());
    HudText& hud = *m_application.m_hudText;
    hud.Release();
    EXPECT_FALSE(hud.IsReady());
    EXPECT_EQ(hud.m_fontShader, nullptr);
    EXPECT_EQ(hud.m_font, nullptr);
    EXPECT_EQ(hud.m_fpsCounter, nullptr);
    EXPECT_EQ(hud.m_fpsLine, nullptr);
    EXPECT_EQ(hud.m_pauseLine, nullptr);
    EXPECT_EQ(hud.m_titleLine, nullptr);
    EXPECT_EQ(hud.m_timeLine, nullptr);
    EXPECT_EQ(hud.m_lightLine, nullptr);
    // The second call finds the pointers already null. TearDown will call Release once more after
    // the test.
    hud.Release();
    EXPECT_FALSE(hud.Update(0.016f, 1.0f));
}

using HudTextUpdate = HudTest;

TEST_F(HudTextUpdate, FrameRateTextAndColour) {
    struct Case {
        std::int32_t periodMs;
        int frames;
        const char* text;
        Colour colour;
    };
    // The rate is frames * 1000 / period, so 75 frames in 500 ms give 150. Half a second yields
    // only even rates, which is why 59 and 29 use a full second. The cases sit on both sides of
    // the limits: green from 60, yellow from 30 to 59, red below 30.
    const std::vector<Case> cases = {
        {500, 75, "150", kGreen}, {500, 40, "80", kGreen}, {500, 30, "60", kGreen},  {1000, 59, "59", kYellow},
        {500, 20, "40", kYellow}, {500, 15, "30", kYellow}, {1000, 29, "29", kRed}, {500, 10, "20", kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetUp();
        ASSERT_TRUE(CreateOverlay());
        HudText& hud = *m_application.m_hudText;
        hud.m_fpsCounter->m_clock = FakeClock;
        hud.m_fpsCounter->m_periodMs = c.periodMs;
        g_now = 5000;
        hud.m_fpsCounter->Start();
        // All frames but the last run with the clock standing still. The last one comes after the
        // clock has moved by a whole period, so it is counted and closes the period.
        for (int i = 1; i < c.frames; ++i) {
            ASSERT_TRUE(hud.Update(0.016f, 1.0f));
        }
        g_now += static_cast<std::uint32_t>(c.periodMs);
        ASSERT_TRUE(hud.Update(0.016f, 1.0f));
        EXPECT_EQ(hud.m_lastFps, std::stoi(c.text));
        EXPECT_EQ(hud.m_fpsLine->m_text, c.text);
        ExpectColour(*hud.m_fpsLine, c.colour);
    }
}

TEST_F(HudTextUpdate, FrameRatesAboveTheCapShowAsTheCap) {
    ASSERT_TRUE(CreateOverlay());
    HudText& hud = *m_application.m_hudText;
    hud.m_fpsCounter->m_clock = FakeClock;
    g_now = 0;
    hud.m_fpsCounter->Start();
    // Setting the count directly saves running tens of thousands of updates. 61728 frames in 500
    // ms make 123456 per second; the counter keeps that number and only the text is limited to
    // 99999.
    hud.m_fpsCounter->m_frameCount = 61727; // the next frame ends the period with 61728 frames
    g_now = 500;
    ASSERT_TRUE(hud.Update(0.016f, 1.0f));
    EXPECT_EQ(hud.m_fpsCounter->m_fps, 123456);
    EXPECT_EQ(hud.m_fpsLine->m_text, "99999");
    ExpectColour(*hud.m_fpsLine, kGreen);
}

TEST_F(HudTextUpdate, TheFrameRateLineIsRewrittenOnlyWhenTheRateChanges) {
    ASSERT_TRUE(CreateOverlay());
    HudText& hud = *m_application.m_hudText;
    hud.m_fpsCounter->m_clock = FakeClock;
    g_now = 0;
    hud.m_fpsCounter->Start();
    ASSERT_TRUE(hud.Update(0.016f, 1.0f)); // 0 differs from the first -1
    EXPECT_EQ(hud.m_fpsLine->m_text, "0");
    EXPECT_EQ(hud.m_fpsLine->m_screenWidth, m_width);

    // A mark the line keeps until it is rewritten.
    const auto mark = [&] { hud.m_fpsLine->m_color = {0.25f, 0.25f, 0.25f, 1.0f}; };
    // Works because rewriting a line also sets its colour, and none of the frame rate colours has
    // a red part of 0.25.
    const auto rewritten = [&] { return hud.m_fpsLine->m_color.x != 0.25f; };
    // Runs the given number of updates and lets the last one end a 500 ms period, so the resulting
    // rate is twice the number of frames counted.
    const auto period = [&](int frames) {
        for (int i = 1; i < frames; ++i) {
            ASSERT_TRUE(hud.Update(0.016f, 1.0f));
        }
        g_now += 500;
        ASSERT_TRUE(hud.Update(0.016f, 1.0f));
    };
    mark();
    period(29); // with the frame above, 30 frames in this period
    EXPECT_TRUE(rewritten());
    EXPECT_EQ(hud.m_fpsLine->m_text, "60");
    mark();
    period(30);
    EXPECT_FALSE(rewritten()) << "same rate";
    // No new mark is needed, as the line was not rewritten and still carries the last one. 31
    // frames in half a second make 62.
    period(31);
    EXPECT_TRUE(rewritten());
    EXPECT_EQ(hud.m_fpsLine->m_text, "62");
}

TEST_F(HudTextUpdate, DemoTimeAsMinutesSecondsAndTenths) {
    ASSERT_TRUE(CreateOverlay());
    HudText& hud = *m_application.m_hudText;
    struct Case {
        float demoTime;
        const char* text;
    };
    // Tenths are cut off, not rounded: 59.96 stays 0:59:9 instead of turning into a full minute,
    // and 0.05 shows as zero. Seconds always take two digits, minutes as many as they need.
    for (const Case c : {Case{61.25f, "1:01:2"}, Case{9.99f, "0:09:9"}, Case{0.0f, "0:00:0"}, Case{59.96f, "0:59:9"},
                         Case{60.0f, "1:00:0"}, Case{0.05f, "0:00:0"}, Case{600.5f, "10:00:5"}}) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(hud.Update(0.016f, c.demoTime));
        EXPECT_EQ(hud.m_timeLine->m_text, c.text);
        ExpectColour(*hud.m_timeLine, kTitle);
    }
}

TEST_F(HudTextUpdate, LightDirectionIsReadEveryHalfSecond) {
    ASSERT_TRUE(CreateOverlay());
    HudText& hud = *m_application.m_hudText;
    // Two decimals, rounded, so 0.025 appears as 0.03. The string is a named local because the
    // steps keep a pointer into it.
    const std::string first = "lightDir: :x:-0.50 y:0.03 z:-1.00";
    struct Step {
        float frameTime;
        Float3 direction;
        const char* text;
    };
    // The numbers at the right are the timer as each Update finds it. It is compared with 0.5
    // first and the frame time is added afterwards, so the fourth step reads the light, resets the
    // timer and leaves 0.2 for the fifth. The direction changes in the fifth step but shows only
    // in the seventh, when the timer stands at 0.8.
    const std::vector<Step> steps = {
        {0.2f, {-0.5f, 0.025f, -1.0f}, "sunlight dir:"}, // timer 0: not above 0.5
        {0.2f, {-0.5f, 0.025f, -1.0f}, "sunlight dir:"}, // 0.2
        {0.2f, {-0.5f, 0.025f, -1.0f}, "sunlight dir:"}, // 0.4
        {0.2f, {-0.5f, 0.025f, -1.0f}, first.c_str()},   // 0.6: read, timer back to 0
        {0.3f, {1.0f, 2.0f, 3.0f}, first.c_str()},       // 0.2
        {0.3f, {1.0f, 2.0f, 3.0f}, first.c_str()},       // 0.5: not above
        {0.3f, {1.0f, 2.0f, 3.0f}, "lightDir: :x:1.00 y:2.00 z:3.00"},
    };
    for (const Step& step : steps) {
        m_application.m_light->m_direction = step.direction;
        ASSERT_TRUE(hud.Update(step.frameTime, 1.0f));
        EXPECT_EQ(hud.m_lightLine->m_text, step.text);
        ExpectColour(*hud.m_lightLine, kLight);
    }
}

TEST_F(HudTextUpdate, PauseStateAndSceneTitle) {
    ASSERT_TRUE(CreateOverlay());
    HudText& hud = *m_application.m_hudText;
    ASSERT_TRUE(hud.Update(0.016f, 1.0f));
    EXPECT_EQ(hud.m_pauseLine->m_text, "pause: off");
    ExpectColour(*hud.m_pauseLine, kPause);
    EXPECT_EQ(hud.m_titleLine->m_text, "Awakening");
    ExpectColour(*hud.m_titleLine, kTitle);

    m_application.m_avSync.m_paused = true;
    // A local scene that the application merely points to, so m_currentScene has to be set back
    // before the test ends and the scene is destroyed.
    Scene other(&m_application, "Emergence", 1);
    m_application.m_currentScene = &other;
    ASSERT_TRUE(hud.Update(0.016f, 1.0f));
    EXPECT_EQ(hud.m_pauseLine->m_text, "pause: on");
    EXPECT_EQ(hud.m_titleLine->m_text, "Emergence");

    // A name longer than the title's 63 characters is cut, not refused.
    other.m_name = std::string(70, 'n');
    ASSERT_TRUE(hud.Update(0.016f, 1.0f));
    EXPECT_EQ(hud.m_titleLine->m_text, std::string(63, 'n'));
    m_application.m_currentScene = m_scene.get();
    m_application.m_avSync.m_paused = false;
}

TEST_F(HudTextUpdate, AFailingLineStopsTheUpdateAndLeavesLaterLinesAsTheyWere) {
    ASSERT_TRUE(CreateOverlay());
    HudText& hud = *m_application.m_hudText;
    // Update writes the time line before the light, pause and title lines. Its failure therefore
    // leaves those three with the texts they had from creation, and no message is shown.
    hud.m_timeLine->m_maxLength = 3; // "0:01:0" no longer fits
    MessageCapture capture;
    EXPECT_FALSE(hud.Update(0.016f, 1.0f));
    EXPECT_EQ(hud.m_timeLine->m_text, "time");
    EXPECT_EQ(hud.m_lightLine->m_text, "star");
    EXPECT_EQ(hud.m_pauseLine->m_text, "vspace records");
    EXPECT_EQ(hud.m_titleLine->m_text, "Awakening");
    EXPECT_TRUE(capture.Messages().empty());
}

TEST_F(HudTextUpdate, LineTextsUpToSixtyFourCharacters) {
    ASSERT_TRUE(CreateOverlay());
    HudText& hud = *m_application.m_hudText;
    HudLine& line = *hud.m_titleLine;
    gpu::DeviceContext* context = m_application.m_graphics->m_context;
    struct Case {
        std::size_t length;
        bool accepted;
    };
    for (const Case c : {Case{64, true}, Case{65, false}, Case{0, true}, Case{300, false}}) {
        SCOPED_TRACE(c.length);
        // Reset for each case, so that a refused text can be told from one that was accepted
        // earlier.
        line.m_text = "before";
        const std::string text(c.length, 'W');
        // Called directly on the line, past the cut to 63 characters that Update applies to scene
        // names. This shows the line's own limit: 64 characters fit, 65 are refused, and an empty
        // text is accepted.
        EXPECT_EQ(line.UpdateLine(context, *hud.m_font, text, 0, 0, 0.1f, 0.2f, 0.3f), c.accepted);
        EXPECT_EQ(line.m_text, c.accepted ? text : "before");
        // The colour is taken either way.
        ExpectColour(line, {0.1f, 0.2f, 0.3f});
    }
}

} // namespace
} // namespace hud_test

namespace hud_test {
namespace {

TEST_F(HudTextUpdate, TimingLinesShowTheMusicOffsetAndTheLastSecondsFrameTimes) {
    struct Case {
        const char* name;
        bool vsync;
        std::uint32_t refreshNumerator;
        std::vector<std::uint32_t> frameEnds;
        const char* frameTimes;
    };
    // The figures are shortest, average and longest frame. The first Update only sets the starting
    // point, so six ends give five times: 16, 17, 17, 50 and 16 ms, which add up to 116 and
    // average 23.2. The missed count is of late frames, not of refreshes: the 50 ms frame spans
    // three refreshes at 60 Hz yet counts once. At 120 Hz a refresh lasts about 8.3 ms, so both
    // frames are late. Without vertical sync or a known refresh rate the count is left out.
    const Case cases[] = {
        {"vertical sync at 60 Hz", true, 60, {5000, 5016, 5033, 5050, 5100, 5116}, "frame ms: 16.0 23.2 50.0 missed 1"},
        {"vertical sync at 120 Hz", true, 120, {5000, 5016, 5033}, "frame ms: 16.0 16.5 17.0 missed 2"},
        {"no vertical sync", false, 60, {5000, 5016, 5033, 5100}, "frame ms: 16.0 33.3 67.0"},
        {"refresh rate unknown", true, 0, {5000, 5016, 5033}, "frame ms: 16.0 16.5 17.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Has to follow SetUp, which turns vertical sync off. TearDown restores the settings
        // afterwards.
        Settings().vsync = c.vsync;
        Settings().refreshNumerator = c.refreshNumerator;
        Settings().refreshDenominator = 1;
        ASSERT_TRUE(CreateOverlay());
        HudText& hud = *m_application.m_hudText;
        // The frame times are taken from the same clock as the frame rate, so replacing this one
        // controls both.
        hud.m_fpsCounter->m_clock = FakeClock;
        for (const std::uint32_t end : c.frameEnds) {
            g_now = end;
            ASSERT_TRUE(hud.Update(0.016f, 1.0f));
        }
        EXPECT_EQ(hud.m_frameTimesLine->m_text, c.frameTimes);
        // No music plays in this application.
        EXPECT_EQ(hud.m_syncLine->m_text, "music offset: -");
    }
}

// The clock ahead of the music is a positive offset, behind it a negative one.
TEST(MusicOffsetText, SignedMillisecondsWithOneDecimalAndADashForNone) {
    // Seconds become milliseconds, and the sign depends on the rounded value: 0.00006 s is 0.06 ms
    // and shows as +0.1, while -0.00004 s is -0.04 ms and shows as 0.0 without a sign.
    // Not-a-number stands for having no offset.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0.0123, "music offset: +12.3 ms"},
        {-0.0045, "music offset: -4.5 ms"},
        {0.0, "music offset: 0.0 ms"},
        {-0.0, "music offset: 0.0 ms"},
        {-0.00004, "music offset: 0.0 ms"}, // shows as zero: no sign
        {0.00006, "music offset: +0.1 ms"},
        {-1.5, "music offset: -1500.0 ms"},
        {std::nan(""), "music offset: -"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MusicOffsetText(c.seconds), c.text) << c.seconds;
    }
}

TEST_F(HudTextUpdate, WithoutTimingLinesTheyKeepTheirFirstEmptyTexts) {
    ASSERT_TRUE(CreateOverlay());
    HudText& hud = *m_application.m_hudText;
    // Switched off before the first Update. Unlike after a failure, the two line objects still
    // exist here and are simply not written.
    hud.m_showTimingLines = false;
    ASSERT_TRUE(hud.Update(0.016f, 1.0f));
    EXPECT_EQ(hud.m_syncLine->m_text, "");
    EXPECT_EQ(hud.m_frameTimesLine->m_text, "");
}

} // namespace
} // namespace hud_test
