/*
 * Keeps the overlay's text lines and draws them over the scene. Create makes the font shader, the
 * font and then the lines, and only its success sets m_ready, which the per-frame methods test
 * before they touch members that may be null. A drawn frame runs Update, which counts the frame
 * and rewrites the lines, then Draw, which binds and draws them; an undrawn frame runs
 * AdvanceUnseen, which moves the same counters on. The frame rate, scene name, light, pause and
 * time lines are required, while the timing lines, the loop line and the timeline are dropped when
 * they fail.
 */
#include "HUD/hud_text.h"

#include "app/application.h"
#include "app/demo_moments.h"
#include "app/demo_settings.h"
#include "render/graphics_device.h"
#include "render/light_shader.h"
#include "scene/scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// Releases each line that exists, in the order given, and leaves its member empty.
void ReleaseLines(std::initializer_list<std::unique_ptr<HudLine>*> lines) {
    for (std::unique_ptr<HudLine>* line : lines) {
        // Members may be empty here, because a line can have been dropped earlier or not yet made
        // when Create failed.
        if (*line != nullptr) {
            (*line)->Release();
            line->reset();
        }
    }
}

// Stands in the light line until its first reading, which needs more than half a second of frame
// time.
constexpr const char* kInitialLightText = "sunlight dir:";
constexpr const char* kInitialPauseText = "pause:";
// How often the light line takes a new reading, in seconds of frame time.
constexpr float kLightRefreshSeconds = 0.5f;

struct Colour {
    float red;
    float green;
    float blue;
};

constexpr Colour kGreen{0.0f, 1.0f, 0.0f};
constexpr Colour kYellow{1.0f, 1.0f, 0.0f};
constexpr Colour kRed{1.0f, 0.0f, 0.0f};
constexpr Colour kTitleColour{0.5f, 0.35f, 0.95f};
constexpr Colour kLightColour{0.5f, 0.8f, 1.0f};
constexpr Colour kPauseColour{0.5f, 0.2f, 1.0f};
constexpr Colour kSyncColour{1.0f, 0.6f, 0.2f};
constexpr Colour kFrameTimesColour{0.6f, 0.9f, 0.6f};
// The timing lines, one and two font heights under the frame rate.
constexpr int kSyncLineY = 52;
constexpr int kFrameTimesLineY = 84;
// The error lines, from two font heights under the timing lines (the row between is the timeline's
// loop line), one font height apart.
constexpr int kFirstErrorLineY = kFrameTimesLineY + 2 * 32;
// With the first row at 84 + 64 = 148, the four error lines sit at 148, 180, 212 and 244.
constexpr int kErrorLineStep = 32;
constexpr Colour kErrorColour{1.0f, 0.35f, 0.35f};

// `text` as an overlay line can show it: characters without a glyph become '?', and it is cut to
// the line's length.
std::string ShowableText(std::string_view text) {
    // The cut comes first, so the result stays within the length that UpdateLine accepts.
    std::string shown(text.substr(0, static_cast<std::size_t>(kHudLineMaxLength)));
    for (char& c : shown) {
        // The tab is tested before the range check, which would otherwise turn it into '?', its
        // code 9 being below 32. Bytes above 127 become '?' whether char is signed (they are
        // negative) or unsigned, so a two-byte UTF-8 letter shows as two question marks.
        if (c == '\t') {
            c = ' ';
        } else if (c < 32 || c > 126) {
            c = '?';
        }
    }
    return shown;
}

// demo-debug's loop, on the row after the timing lines.
constexpr int kLoopLineY = kFrameTimesLineY + 32;
constexpr Colour kLoopColour{1.0f, 0.6f, 0.2f};

// "loop: 12.50 s to 20.00 s", the ends of the section played over and over.
std::string LoopText(const AuthorLoop& loop) {
    // snprintf stops at 63 characters and the terminator, which is within the 64 characters a line
    // has room for.
    char text[64];
    std::snprintf(text, sizeof text, "loop: %.2f s to %.2f s", MomentDemoTime(loop.StartFrame()),
                  MomentDemoTime(loop.EndFrame()));
    return text;
}

// Green from 60 frames per second, yellow from 30, red below.
Colour FrameRateColour(std::int32_t fps) {
    if (fps >= 60) {
        return kGreen;
    }
    return fps >= 30 ? kYellow : kRed;
}

// "minutes:seconds:tenths", each part truncated.
std::string DemoTimeText(double seconds) {
    // For 83.47 seconds: 1 minute, a rest of 23.47, 23 whole seconds and 4 tenths, so "1:23:4".
    // Truncating keeps the text from running ahead of the clock.
    const int minutes = static_cast<int>(seconds) / 60;
    const double rest = seconds - minutes * 60;
    const int wholeSeconds = static_cast<int>(rest);
    const int tenths = static_cast<int>((rest - wholeSeconds) * 10.0);
    char text[64];
    std::snprintf(text, sizeof text, "%d:%02d:%d", minutes, wholeSeconds, tenths);
    return text;
}

bool UpdateLine(HudLine& line, gpu::DeviceContext* context, const Font& font, std::string_view text, int x, int y,
                Colour colour) {
    return line.UpdateLine(context, font, text, x, y, colour.red, colour.green, colour.blue);
}

bool CreateLine(HudLine& line, gpu::Device* device, gpu::DeviceContext* context, const Font& font,
                std::string_view text, int x, int y, Colour colour, int screenWidth, int screenHeight) {
    line.m_screenWidth = screenWidth;
    line.m_screenHeight = screenHeight;
    // The full length is reserved whatever the first text is, so a line created with "0" or an
    // empty text can take a longer one later in the same buffers.
    line.m_maxLength = kHudLineMaxLength;
    return line.CreateLine(device, context, font, text, x, y, colour.red, colour.green, colour.blue);
}

} // namespace

std::string MusicOffsetText(double offsetSeconds) {
    // Not a number fails every comparison, so it has to be caught before the sign and size are
    // looked at.
    if (std::isnan(offsetSeconds)) {
        return "music offset: -";
    }
    const double milliseconds = offsetSeconds * 1000.0;
    char text[64];
    // A figure that shows as 0.0 has no side: no sign, whichever side of zero it lies.
    if (std::abs(milliseconds) < 0.05) {
        std::snprintf(text, sizeof text, "music offset: 0.0 ms");
    } else {
        // 0.0123 seconds gives "+12.3 ms" and -0.00006 seconds gives "-0.1 ms", while 0.00004
        // seconds (0.04 ms) takes the unsigned branch above.
        std::snprintf(text, sizeof text, "music offset: %+.1f ms", milliseconds);
    }
    return text;
}

// Both buffers hold terminated text from the start, so Update can pass the light text on before a
// reading has been taken.
HudText::HudText() {
    std::snprintf(m_lightText.data(), m_lightText.size(), "%s", kInitialLightText);
    std::snprintf(m_pauseText.data(), m_pauseText.size(), "%s", kInitialPauseText);
}

HudText::~HudText() {
    Release();
}

// Works in stages and stops at the first failure with m_ready false; what was made up to then
// stays in its members for Release to free.
bool HudText::Create(int screenWidth, int screenHeight, platform::WindowHandle window) {
    m_ready = false;
    GraphicsDevice* graphics = m_application != nullptr ? m_application->m_graphics : nullptr;
    gpu::Device* device = graphics != nullptr ? graphics->m_device : nullptr;
    gpu::DeviceContext* context = graphics != nullptr ? graphics->m_context : nullptr;
    // Without a device, a context and a positive size this returns before an object is made or a
    // message shown.
    if (device == nullptr || context == nullptr || screenWidth <= 0 || screenHeight <= 0) {
        return false;
    }

    m_fontShader = std::make_unique<FontShader>();
    if (!m_fontShader->Create(device, window, kFontVertexShaderPath, kFontPixelShaderPath)) {
        platform::ShowMessage(window, "Could not initialize the font shader object.", "Error");
        return false;
    }

    m_font = std::make_unique<Font>();
    m_font->m_height = kFontHeight;
    m_font->m_spaceWidth = kFontSpaceWidth;
    if (!m_font->Load(device, context)) {
        platform::ShowMessage(window, "Could not initialize the font object.", "Error");
        return false;
    }

    // m_ready turns true only here, after the font, the shader, the counter and the five required
    // lines exist. Update, Draw and ShowErrorLines rely on that and use them without null checks
    // of their own.
    m_ready = CreateLines(device, context, screenWidth, screenHeight);
    return m_ready;
}

// Returns false at the first of the five required lines that fails; failures of the optional parts
// further down only empty their members.
bool HudText::CreateLines(gpu::Device* device, gpu::DeviceContext* context, int screenWidth, int screenHeight) {
    m_fpsCounter = std::make_unique<FpsCounter>();
    m_fpsCounter->m_periodMs = 500;
    m_fpsCounter->Start();
    // A rate that no period yields, so the first Update finds a difference even at 0 frames per
    // second and rewrites the line.
    m_lastFps = -1;

    const Font& font = *m_font;
    const int w = screenWidth;
    const int h = screenHeight;
    // The texts, places and colours given to these five lines last until the first Update, which
    // rewrites them all; creation needs only some text the font can lay out.
    m_fpsLine = std::make_unique<HudLine>();
    if (!CreateLine(*m_fpsLine, device, context, font, "0", 10, 20, kGreen, w, h)) {
        return false;
    }
    m_pauseLine = std::make_unique<HudLine>();
    if (!CreateLine(*m_pauseLine, device, context, font, "vspace records", 20, h - 40, kGreen, w, h)) {
        return false;
    }
    const std::string title = SceneTitle();
    m_titleLine = std::make_unique<HudLine>();
    // Centred by the title's measured width: on a 1280-pixel screen a title 180 pixels wide starts
    // at 550. Update later starts it at a fixed 100 pixels left of the middle, here 540.
    if (!CreateLine(*m_titleLine, device, context, font, title, (w - font.TextWidth(title)) / 2, 20, kYellow, w, h)) {
        return false;
    }
    m_timeLine = std::make_unique<HudLine>();
    if (!CreateLine(*m_timeLine, device, context, font, "time", 10, h - 40, kGreen, w, h)) {
        return false;
    }
    m_lightLine = std::make_unique<HudLine>();
    if (!CreateLine(*m_lightLine, device, context, font, "star", 10, h - 40, kGreen, w, h)) {
        return false;
    }
    // The timing lines are extras beside the five: when they cannot be made, the five show alone.
    m_syncLine = std::make_unique<HudLine>();
    m_frameTimesLine = std::make_unique<HudLine>();
    // If the sync line fails, the second creation is not attempted, yet both objects exist by then
    // and are dropped together.
    if (!CreateLine(*m_syncLine, device, context, font, "", 20, kSyncLineY, kSyncColour, w, h) ||
        !CreateLine(*m_frameTimesLine, device, context, font, "", 20, kFrameTimesLineY, kFrameTimesColour, w, h)) {
        DropTimingLines();
    }
    // The loop line and the timeline fail independently of each other. A null member is the sign
    // of failure that ShowsLoop and Draw test later.
    if (Settings().debugKeys) {
        m_loopLine = std::make_unique<HudLine>();
        if (!CreateLine(*m_loopLine, device, context, font, "", 20, kLoopLineY, kLoopColour, w, h)) {
            ReleaseLines({&m_loopLine});
        }
        m_timeline = std::make_unique<TimelineBar>();
        if (!m_timeline->Create(device, w, h)) {
            m_timeline.reset();
        }
    }
    return true;
}

// The line is tested as well as the loop, since it is null without the debug keys or after a
// failed write.
bool HudText::ShowsLoop() const {
    return m_loopLine != nullptr && m_application != nullptr && m_application->m_loop.IsSet();
}

void HudText::DropTimingLines() {
    // Clearing the flag is what keeps Update from calling UpdateTimingLines, which dereferences
    // both lines unchecked.
    m_showTimingLines = false;
    ReleaseLines({&m_syncLine, &m_frameTimesLine});
}

// Must run only while both timing lines exist; Update checks m_showTimingLines first. False from
// either write makes the caller drop the pair.
bool HudText::UpdateTimingLines() {
    gpu::DeviceContext* context = m_application->m_graphics->m_context;
    // One more than a line's length, for the terminator: the longest text snprintf can leave here
    // still fits the line.
    char text[kHudLineMaxLength + 1];
    if (!UpdateLine(*m_syncLine, context, *m_font, MusicOffsetText(m_application->m_avSync.AudibleOffset()), 20,
                    kSyncLineY, kSyncColour)) {
        return false;
    }
    // Missed refreshes only mean something when presents wait for the refresh.
    const DemoSettings& settings = Settings();
    // The refresh rate is a fraction, so its period is the inverse: 60000 / 1001 gives 1000 * 1001
    // / 60000, about 16.68 ms. Multiplying by 1000.0 first makes the division a floating-point
    // one, and a zero numerator is kept out of it.
    const double refreshPeriodMs = settings.vsync && settings.refreshNumerator != 0
                                       ? 1000.0 * settings.refreshDenominator / settings.refreshNumerator
                                       : 0.0;
    // A period of 0 turns the missed count off, and the text below then leaves that figure out.
    const FrameTimeWindow::Summary summary = m_frameTimes.LastSecond(refreshPeriodMs);
    if (refreshPeriodMs > 0.0) {
        std::snprintf(text, sizeof text, "frame ms: %.1f %.1f %.1f missed %d", summary.minimumMs, summary.meanMs,
                      summary.maximumMs, summary.missed);
    } else {
        std::snprintf(text, sizeof text, "frame ms: %.1f %.1f %.1f", summary.minimumMs, summary.meanMs,
                      summary.maximumMs);
    }
    return UpdateLine(*m_frameTimesLine, context, *m_font, text, 20, kFrameTimesLineY, kFrameTimesColour);
}

// The 63-character cut stays below a line's 64, so a long scene name cannot make the title line
// fail for its length. Without a scene the title is empty.
std::string HudText::SceneTitle() const {
    const Scene* scene = m_application != nullptr ? m_application->m_currentScene : nullptr;
    if (scene == nullptr) {
        return {};
    }
    return scene->m_name.substr(0, kHudMaxTitleLength);
}

Float3 HudText::LightDirection() const {
    if (m_application == nullptr) {
        return {};
    }
    // The sky box writes the same direction into both; the light record is what is drawn with.
    return m_application->m_light != nullptr ? m_application->m_light->m_direction : m_application->m_lightDirection;
}

// The timer is tested before this frame's time is added, and exactly half a second is not yet
// enough. With frames of 0.25 s it stands at 0, 0.25, 0.5 and 0.75 on successive calls, so the
// fourth call takes the reading.
void HudText::AdvanceLightReading(float frameTime) {
    if (m_lightTimer > kLightRefreshSeconds) {
        const Float3 direction = LightDirection();
        std::snprintf(m_lightText.data(), m_lightText.size(), "lightDir: :x:%2.2f y:%2.2f z:%2.2f",
                      static_cast<double>(direction.x), static_cast<double>(direction.y),
                      static_cast<double>(direction.z));
        // Starts again from zero rather than carrying the excess over, so a long frame leads to
        // one reading, not several in a row.
        m_lightTimer = 0.0f;
    }
    m_lightTimer += frameTime;
}

// Has to do the same counting as Update, in the same order; a counter added to one belongs in the
// other too, or runs that skip drawing show different figures.
void HudText::AdvanceUnseen(float frameTime) {
    if (!m_ready) {
        return;
    }
    m_fpsCounter->Frame();
    // Reads the frame counter's own clock, so both measures follow the same time, including a
    // clock put in by a test.
    m_frameTimes.Frame(m_fpsCounter->m_clock());
    AdvanceLightReading(frameTime);
}

bool HudText::Update(float frameTime, float demoTime) {
    if (!m_ready) {
        return false;
    }
    // m_application and its graphics device are used unchecked, so both must stay in place for as
    // long as the overlay is ready.
    gpu::DeviceContext* context = m_application->m_graphics->m_context;
    const Font& font = *m_font;
    // The screen size is kept only in the lines; the time line is one of the required five, so it
    // exists whenever m_ready is true.
    const int width = m_timeLine->m_screenWidth;
    const int height = m_timeLine->m_screenHeight;
    const int fontHeight = static_cast<int>(font.m_height);

    m_fpsCounter->Frame();
    m_frameTimes.Frame(m_fpsCounter->m_clock());
    // The counter's result changes only at the end of a period, so most frames can skip this
    // upload.
    if (m_fpsCounter->m_fps != m_lastFps) {
        m_lastFps = m_fpsCounter->m_fps;
        // The colour is chosen from the capped figure too, which changes nothing because the cap
        // lies far above the 60 for green.
        const std::int32_t shown = std::min(m_lastFps, kHudMaxShownFps);
        const std::string text = std::to_string(shown);
        if (!UpdateLine(*m_fpsLine, context, font, text, 20, 20, FrameRateColour(shown))) {
            return false;
        }
    }

    if (!UpdateLine(*m_timeLine, context, font, DemoTimeText(static_cast<double>(demoTime)), width / 2 - 100,
                    height - 40, kTitleColour)) {
        return false;
    }

    // Runs before the write below, so a new reading shows in the frame that takes it.
    AdvanceLightReading(frameTime);
    // Rows counted up from the bottom edge: with a font height of 32 on 720 rows, the light line
    // starts at 624 and the pause line at 656.
    if (!UpdateLine(*m_lightLine, context, font, m_lightText.data(), 20, height - 3 * fontHeight, kLightColour)) {
        return false;
    }

    std::snprintf(m_pauseText.data(), m_pauseText.size(), "pause: %s", m_application->m_avSync.m_paused ? "on" : "off");
    if (!UpdateLine(*m_pauseLine, context, font, m_pauseText.data(), 20, height - 2 * fontHeight, kPauseColour)) {
        return false;
    }

    // Asked for anew every frame, so a change of scene shows without the overlay being told.
    if (!UpdateLine(*m_titleLine, context, font, SceneTitle(), width / 2 - 100, 20, kTitleColour)) {
        return false;
    }
    if (m_showTimingLines && !UpdateTimingLines()) {
        // Only the extras failed: they go, and the five lines, all rewritten, keep showing.
        DropTimingLines();
    }
    // Tested after the required lines, and a failure here releases the loop line without changing
    // the result.
    if (ShowsLoop() && !UpdateLine(*m_loopLine, context, font, LoopText(m_application->m_loop), 20, kLoopLineY,
                                   kLoopColour)) {
        ReleaseLines({&m_loopLine});
    }
    return true;
}

// Lines already made are reused and further ones are created as needed; a shorter list hides the
// surplus but keeps their buffers for the next call.
void HudText::ShowErrorLines(std::span<const std::string> lines) {
    if (!m_ready) {
        return;
    }
    GraphicsDevice* graphics = m_application->m_graphics;
    const std::size_t count = std::min(lines.size(), kHudErrorLines);
    // Counted up again one by one as lines succeed, so a failure midway leaves the lines before it
    // showing and hides the rest.
    m_shownErrorLines = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string text = ShowableText(lines[i]);
        const int y = kFirstErrorLineY + static_cast<int>(i) * kErrorLineStep;
        // Each pass either reuses entry i or appends it, so i cannot run past the size by more
        // than this one step.
        if (i == m_errorLines.size()) {
            auto line = std::make_unique<HudLine>();
            if (!CreateLine(*line, graphics->m_device, graphics->m_context, *m_font, text, 20, y,
                            kErrorColour, m_timeLine->m_screenWidth, m_timeLine->m_screenHeight)) {
                line->Release();
                return;
            }
            // Stored only after its creation succeeded, so m_errorLines holds no null or half-made
            // entry, and Draw and Release need not check.
            m_errorLines.push_back(std::move(line));
        } else if (!UpdateLine(*m_errorLines[i], graphics->m_context, *m_font, text, 20, y, kErrorColour)) {
            return;
        }
        m_shownErrorLines = i + 1;
    }
}

bool HudText::Draw(const Float4x4& world, const Float4x4& view, const Float4x4& projection) {
    if (!m_ready) {
        return false;
    }
    gpu::DeviceContext* context = m_application->m_graphics->m_context;
    // Eight fixed places, then four for error lines. Places not filled stay null and are skipped
    // below, as are dropped timing lines.
    std::array<HudLine*, 8 + kHudErrorLines> lines{m_pauseLine.get(),     m_titleLine.get(), m_fpsLine.get(),
                                                   m_timeLine.get(),      m_lightLine.get(), m_syncLine.get(),
                                                   m_frameTimesLine.get(), ShowsLoop() ? m_loopLine.get() : nullptr};
    for (std::size_t i = 0; i < m_shownErrorLines; ++i) {
        lines[8 + i] = m_errorLines[i].get();
    }
    for (HudLine* line : lines) {
        // The flag can be off while both lines still exist, so testing for null alone would not
        // hide them.
        if (!m_showTimingLines && line != nullptr && (line == m_syncLine.get() || line == m_frameTimesLine.get())) {
            continue;
        }
        if (line == nullptr) {
            continue; // the loop line, when there is no loop to show
        }
        line->Bind(context);
        // Copied afresh for each line, so whatever SetParameters does with its arguments cannot
        // reach the next line.
        Float4x4 worldCopy = world;
        Float4x4 viewCopy = view;
        Float4x4 projectionCopy = projection;
        if (!m_fontShader->SetParameters(context, worldCopy, viewCopy, projectionCopy, m_font->TextureView(),
                                         line->m_color)) {
            return false;
        }
        m_fontShader->Draw(context, static_cast<std::uint32_t>(line->m_indexCount));
    }
    // Comes after the text, so the bar lies on top where they overlap.
    if (m_timeline != nullptr && m_application->m_timelineShown) {
        const AuthorLoop& loop = m_application->m_loop;
        // Both ends stay empty when no loop is set, which tells the bar to draw none.
        std::optional<double> loopStart;
        std::optional<double> loopEnd;
        if (loop.IsSet()) {
            loopStart = MomentDemoTime(loop.StartFrame());
            loopEnd = MomentDemoTime(loop.EndFrame());
        }
        // The result is ignored: a bar that cannot be drawn does not make the overlay's drawing
        // fail.
        m_timeline->Draw(context, m_application->m_avSync.m_demoTime, loopStart, loopEnd);
    }
    return true;
}

// Works after a Create that stopped at any stage, and a second call finds nothing left to release.
// The lines go before the font and the shader they are drawn with.
void HudText::Release() {
    m_ready = false;
    ReleaseLines({&m_lightLine, &m_fpsLine});
    m_fpsCounter.reset();
    ReleaseLines({&m_titleLine, &m_pauseLine, &m_timeLine, &m_syncLine, &m_frameTimesLine, &m_loopLine});
    m_timeline.reset();
    for (std::unique_ptr<HudLine>& line : m_errorLines) {
        line->Release();
    }
    m_errorLines.clear();
    m_shownErrorLines = 0;
    if (m_font != nullptr) {
        m_font->Release();
        m_font.reset();
    }
    if (m_fontShader != nullptr) {
        m_fontShader->Release();
        m_fontShader.reset();
    }
}
