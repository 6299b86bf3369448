#pragma once

#include "HUD/font.h"
#include "HUD/font_shader.h"
#include "HUD/fps_counter.h"
#include "HUD/frame_time_window.h"
#include "HUD/hud_line.h"
#include "HUD/timeline_bar.h"
#include "platform/message_box.h"
#include "scene/math.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

class Application;

// The debug overlay: seven lines of text over the finished scene (and in demo-debug the loop and
// the timeline). Five are every overlay's of the
// demo (the frame rate, the scene's name, the light direction, the pause state and the demo time);
// two are our own, under the frame rate (the music offset and the frame times, see m_syncLine). Exists only in builds with the
// overlay switch on; the application creates it after the scenes and runs it every frame in its
// overlay pass, after the scene and before the fade.
class HudText {
public:
    HudText();
    ~HudText();
    HudText(const HudText&) = delete;
    HudText& operator=(const HudText&) = delete;

    // Compiles the font shader from its files, loads the font and creates the lines for a screen of
    // the given size (m_application must be set). Failures of the shader or the font are
    // announced over `window`. Only after a true result is the overlay updated and drawn.
    bool Create(int screenWidth, int screenHeight, platform::WindowHandle window);

    // Rewrites the lines for this frame: the frame rate (only when it changed), the demo time, the
    // light direction (every half second), the pause state and the scene title, then the timing
    // lines. False at the first of the five lines that cannot be rewritten; later lines keep their
    // previous text. Timing lines that cannot be rewritten are dropped, the five stay.
    bool Update(float frameTime, float demoTime);

    // What Update does besides writing the lines, for a frame that is run but not drawn: the frame
    // is counted and the light line takes its reading when it is due, so that the next frame drawn
    // shows what a run that drew every frame shows.
    void AdvanceUnseen(float frameTime);

    // Draws the lines with the font shader and the bound blend and depth states. False when the
    // shader's constants cannot be written.
    bool Draw(const Float4x4& world, const Float4x4& view, const Float4x4& projection);

    // Releases the lines, the frame counter, the font and the font shader. Safe at any point.
    void Release();

    // Shows `lines` (at most kHudErrorLines, each cut to a line's length) under the other lines, in
    // red, until the next call; an empty list hides them. For live authoring's errors: a shader that
    // does not compile or an asset that cannot be loaded. Allocates only when the lines change.
    void ShowErrorLines(std::span<const std::string> lines);

    // Whether Create succeeded (and Release has not run since).
    bool IsReady() const { return m_ready; }

    Application* m_application = nullptr;
    std::unique_ptr<FontShader> m_fontShader;
    std::unique_ptr<Font> m_font;
    std::unique_ptr<FpsCounter> m_fpsCounter;
    std::unique_ptr<HudLine> m_fpsLine;
    std::unique_ptr<HudLine> m_pauseLine;
    std::unique_ptr<HudLine> m_titleLine;
    std::unique_ptr<HudLine> m_timeLine;
    std::unique_ptr<HudLine> m_lightLine;
    // Under the frame rate: the demo clock against the music heard, and the frame times of the
    // last second. Off in captures, whose pictures keep the five lines only, and dropped (null)
    // when they cannot be made or rewritten: they never take the five lines with them.
    std::unique_ptr<HudLine> m_syncLine;
    std::unique_ptr<HudLine> m_frameTimesLine;
    bool m_showTimingLines = true;
    // The error lines ShowErrorLines made (made on first need), and how many of them show.
    std::vector<std::unique_ptr<HudLine>> m_errorLines;
    std::size_t m_shownErrorLines = 0;
    // demo-debug's own, for the author (builds with the debug keys): the loop, under the timing
    // lines while one is set, and the timeline at the bottom of the screen. Dropped (null) when
    // they cannot be made or rewritten.
    std::unique_ptr<HudLine> m_loopLine;
    std::unique_ptr<TimelineBar> m_timeline;
    FrameTimeWindow m_frameTimes;
    std::int32_t m_lastFps = -1;

    // The light line's text, kept between its refreshes; the pause line's text.
    std::array<char, 256> m_lightText{};
    std::array<char, 256> m_pauseText{};
    // Seconds of frame time since the light line was last refreshed.
    float m_lightTimer = 0.0f;

private:
    bool CreateLines(gpu::Device* device, gpu::DeviceContext* context, int screenWidth, int screenHeight);
    // The current scene's name, cut to the longest title the overlay shows.
    std::string SceneTitle() const;
    Float3 LightDirection() const;
    bool UpdateTimingLines();
    // The light line's text takes a new reading every half second of frame time.
    void AdvanceLightReading(float frameTime);
    // Whether the loop line has anything to show this frame.
    bool ShowsLoop() const;
    void DropTimingLines();

    bool m_ready = false;
};

// The overlay pass reports a missing no-depth-write state once per process; this forgets that it
// did (for tests).
void ResetOverlayPassReports();

// The music offset line's text for an offset in seconds (the demo clock less the music heard):
// milliseconds with their sign and one decimal, "-" for no offset (not a number).
std::string MusicOffsetText(double offsetSeconds);

// The most error lines the overlay shows at once.
inline constexpr std::size_t kHudErrorLines = 4;

// The highest frame rate the overlay shows; faster rates show as this.
inline constexpr std::int32_t kHudMaxShownFps = 99999;
// The longest scene title the overlay shows, in characters.
inline constexpr std::size_t kHudMaxTitleLength = 63;
