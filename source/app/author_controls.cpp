// demo-debug's keys for the author, beside the demo's own debug keys and on keys the demo does not
// read otherwise: Left and Right seek by a second, comma and period by a frame (a frame step while
// paused), '[' and ']' set the loop's start and end at the moment shown and Backslash clears it;
// the pointer scrubs the overlay's timeline.
// Every seek lands on a frame of the stepped clock with the exact state a run from the start has
// there, and the music from there.
#include "app/application.h"
#include "app/demo_host.h"
#include "app/demo_moments.h"
#include "app/key_state.h"
#include "HUD/hud_text.h"
#include "platform/window.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr int kKeyLeft = 0x25;
constexpr int kKeyRight = 0x27;
constexpr int kKeyComma = 0xBC;
constexpr int kKeyPeriod = 0xBE;
constexpr int kKeyLoopStart = 0xDB; // '['
constexpr int kKeyLoopEnd = 0xDD;   // ']'
constexpr int kKeyLoopClear = 0xDC; // '\'

// The last frame a seek goes to: seeking never ends the demo (the digit keys do).
constexpr std::int64_t kLastSeekFrame = AuthorLoop::kDemoEndFrame - 1;

// How long the cursor and the timeline stay shown after the pointer last moved (or an author's key
// was pressed), in milliseconds.
constexpr std::int64_t kCursorRestMs = 2000;

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t ShownFrame(const Application& app) {
    return MomentFrameAt(app.m_avSync.m_demoTime);
}

// The music follows the loop; with no loop it plays on to its end.
void ApplyMusicLoop(Application& app) {
    if (app.m_loop.IsSet()) {
        app.m_avSync.LoopMusic(MomentDemoTime(app.m_loop.StartFrame()), MomentDemoTime(app.m_loop.EndFrame()));
    } else {
        app.m_avSync.EndMusicLoop();
    }
}

} // namespace

void DemoHost::SeekToFrame(std::int64_t frame) {
    if (m_moments == nullptr || m_application == nullptr) {
        return;
    }
    m_moments->Seek(std::clamp<std::int64_t>(frame, 0, kLastSeekFrame));
}

void DemoHost::HandleAuthorKeys() {
    if (m_keys == nullptr || m_application == nullptr || m_moments == nullptr) {
        return;
    }
    const KeyState& keys = *m_keys;
    Application& app = *m_application;
    // Before the first present there is no moment to leave: the clock has not started.
    if (!app.m_avSync.m_started) {
        return;
    }
    for (const int key : {kKeyLeft, kKeyRight, kKeyComma, kKeyPeriod, kKeyLoopStart, kKeyLoopEnd, kKeyLoopClear}) {
        if (keys.Pressed(key)) {
            m_lastAuthorKeyMs = NowMs();
        }
    }
    const std::int64_t shown = ShownFrame(app);
    if (keys.Pressed(kKeyLeft)) {
        SeekToFrame(shown - kMomentFrameRate);
    } else if (keys.Pressed(kKeyRight)) {
        SeekToFrame(shown + kMomentFrameRate);
    } else if (keys.Pressed(kKeyComma)) {
        SeekToFrame(shown - 1);
    } else if (keys.Pressed(kKeyPeriod)) {
        SeekToFrame(shown + 1);
    }

    AuthorLoop& loop = app.m_loop;
    bool loopChanged = false;
    if (keys.Pressed(kKeyLoopStart)) {
        loop.start = ShownFrame(app);
        if (loop.end && *loop.end <= *loop.start) {
            loop.end.reset();
        }
        loopChanged = true;
    }
    if (keys.Pressed(kKeyLoopEnd) && ShownFrame(app) > 0) {
        loop.end = ShownFrame(app);
        if (loop.start && *loop.start >= *loop.end) {
            loop.start.reset();
        }
        loopChanged = true;
    }
    if (keys.Pressed(kKeyLoopClear)) {
        loop = {};
        loopChanged = true;
    }
    if (!loopChanged) {
        return;
    }
    ApplyMusicLoop(app);
    // Outside its section the loop starts at once.
    const std::int64_t now = ShownFrame(app);
    if (loop.IsSet() && (now < loop.StartFrame() || now >= loop.EndFrame())) {
        SeekToFrame(loop.StartFrame());
    }
}

void DemoHost::WrapLoop() {
    if (m_moments == nullptr || m_application == nullptr) {
        return;
    }
    Application& app = *m_application;
    AudioVisualSync& clock = app.m_avSync;
    if (!app.m_loop.IsSet() || !clock.m_started) {
        return;
    }
    const double start = MomentDemoTime(app.m_loop.StartFrame());
    const double end = MomentDemoTime(app.m_loop.EndFrame());
    if (clock.m_demoTime < end) {
        return;
    }
    // The music has wrapped by itself, exactly at the end; the picture goes on as far past the
    // start as it had gone past the end. This frame's step is still to come, so the state is the
    // one of the frame before.
    double wrapped = start + (clock.m_demoTime - end);
    if (wrapped >= end) {
        wrapped = start;
    }
    m_moments->ReachState(std::max<std::int64_t>(MomentFrameAt(wrapped - clock.m_deltaTime), 0));
    clock.m_demoTime = wrapped;
}

void DemoHost::StartAtRequestedMoment() {
    if (!m_startAt || m_application == nullptr || !m_application->m_avSync.m_started) {
        return;
    }
    const double seconds = *m_startAt;
    m_startAt.reset();
    if (m_moments != nullptr) {
        m_moments->Seek(MomentFrameAt(seconds));
    }
}

namespace {

const TimelineBar* Timeline(const Application& app) {
    return app.m_hudText != nullptr ? app.m_hudText->m_timeline.get() : nullptr;
}

} // namespace

void DemoHost::HandlePointer() {
    PointerState& pointer = m_pointer;
    const PointerState seen = pointer;
    pointer.pressed = false;
    pointer.released = false;
    pointer.moved = false;
    if (m_application == nullptr || m_moments == nullptr) {
        return;
    }
    // The demo hides the cursor; the author needs it to find the timeline.
    const std::int64_t now = NowMs();
    if (seen.moved || seen.pressed || seen.released) {
        m_lastPointerMoveMs = now;
        if (!m_cursorShown) {
            platform::ShowCursor(true);
            m_cursorShown = true;
        }
    } else if (m_cursorShown && !m_scrubbing && now - m_lastPointerMoveMs > kCursorRestMs) {
        platform::ShowCursor(false);
        m_cursorShown = false;
    }

    Application& app = *m_application;
    app.m_timelineShown = m_cursorShown || m_scrubbing || now - m_lastAuthorKeyMs <= kCursorRestMs;
    AudioVisualSync& clock = app.m_avSync;
    const TimelineBar* timeline = Timeline(app);
    if (timeline == nullptr || !clock.m_started) {
        return;
    }
    const TimelineGeometry& geometry = timeline->Geometry();
    if (seen.pressed && !m_scrubbing && geometry.Hit(seen.x, seen.y)) {
        m_scrubbing = true;
        // Clock and music hold while the picture follows the pointer.
        m_runAfterScrub = !clock.m_paused;
        if (m_runAfterScrub) {
            clock.TogglePause();
        }
    }
    if (!m_scrubbing) {
        return;
    }
    const std::int64_t frame = std::min(MomentFrameAt(geometry.SecondsAt(seen.x)), kLastSeekFrame);
    if (seen.pressed || seen.released || (seen.moved && frame != ShownFrame(app))) {
        SeekToFrame(frame);
    }
    if (seen.released || !seen.held) {
        m_scrubbing = false;
        if (m_runAfterScrub) {
            clock.TogglePause(); // the music goes on from where the pointer let go
        }
    }
}
