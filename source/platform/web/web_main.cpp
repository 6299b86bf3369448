// The page's entry point: the demo's own life (DemoMain), with demo-debug's start at a moment
// (`?debug&at=SECONDS`) and one addition for tests. A page opened
// with `?stepped=N` runs the demo clock by exactly 1/N s per presented frame instead of the wall
// clock, as demo-capture does, so that the picture at a demo time can be compared with a capture's.
#include "app/application.h"
#include "app/demo_host.h"
#include "app/demo_main.h"
#include "audio/steady_clock.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

// The frame rate of the stepped clock asked for by the page's address; 0 for the wall clock.
EM_JS(int, demo_page_stepped_rate, (), {
    const rate = Number(new URLSearchParams(globalThis.location ? location.search : "").get("stepped"));
    return Number.isInteger(rate) && rate > 0 && rate <= 1000 ? rate : 0;
});

// Counts the presented frames (the graphics layer calls Module.onFramePresented after each; the
// stepped clock runs on the count) and keeps when the last one was presented (performance.now(), null
// before the first: a test that waits in vain tells from it whether the demo still draws), and hands
// each picture's demo time to the tests' hook `Module.onSteppedFrame` while the picture is still in
// the canvas (it is only shown, and cleared, once the frame yields to the browser).
EM_JS(void, demo_page_count_presents, (), {
    Module.presentedFrames = 0;
    Module.lastFramePresentedAt = null;
    var pageHandler = Module.onFramePresented;
    Module.onFramePresented = function() {
        if (pageHandler) {
            pageHandler();
        }
        Module.presentedFrames++;
        Module.lastFramePresentedAt = performance.now();
        if (Module.onSteppedFrame) {
            Module.onSteppedFrame(Module._demo_web_demo_time());
        }
    };
});

EM_JS(double, demo_page_presented_frames, (), {
    return Module.presentedFrames || 0;
});

namespace {

int g_steppedRate = 0;

std::int64_t SteppedNanoseconds() {
    const auto frames = static_cast<std::int64_t>(demo_page_presented_frames());
    return audio::kSteppedClockOrigin + frames * 1'000'000'000 / g_steppedRate;
}

} // namespace

// The demo time of the frame being shown, in seconds, and -1 before the clock has started: the
// tests' page reads it when a frame is presented to know which moment it shows.
extern "C" EMSCRIPTEN_KEEPALIVE double demo_web_demo_time() {
    const DemoHost* host = CurrentHost();
    if (host == nullptr || host->m_application == nullptr || !host->m_application->m_avSync.m_started) {
        return -1.0;
    }
    return host->m_application->m_avSync.m_demoTime;
}

// The demo clock now (its time at the last tick, and the time since) less the position of the music
// being heard now, in seconds; not a number while no music is heard (before the start, paused, away,
// or when the output's count cannot be believed). The tests' page reads it at any moment to measure
// how far picture and sound are apart.
extern "C" EMSCRIPTEN_KEEPALIVE double demo_web_audible_offset() {
    const DemoHost* host = CurrentHost();
    if (host == nullptr || host->m_application == nullptr) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const AudioVisualSync& clock = host->m_application->m_avSync;
    return clock.AudibleOffset() + static_cast<double>(audio::SteadyClockNow() - clock.m_lastTick) / 1.0e9;
}

// The page's `at=SECONDS` (demo-debug's `--at`): copied into `buffer` as UTF-8; false when the
// address has none.
EM_JS(int, demo_page_start_at, (char* buffer, int size), {
    const at = new URLSearchParams(globalThis.location ? location.search : "").get("at");
    if (at === null) return 0;
    stringToUTF8(at, buffer, size);
    return 1;
});

// The program has ended: the page says so and offers to play again. Told here rather than through the
// runtime's exit, which after a main that waited on the browser never reaches the page's handler.
EM_JS(void, demo_page_ended, (int exitCode), {
    if (Module.onDemoEnded) {
        Module.onDemoEnded(exitCode);
    }
});

int main() {
    g_steppedRate = demo_page_stepped_rate();
    demo_page_count_presents();
    std::unique_ptr<audio::ScopedClockOverride> stepped;
    if (g_steppedRate > 0) {
        stepped = std::make_unique<audio::ScopedClockOverride>(SteppedNanoseconds, audio::ClockSource::FrameStepped);
    }
    // The page's address stands for demo-debug's command line.
    std::vector<std::string_view> arguments;
    char startAt[64] = {};
    if (demo_page_start_at(startAt, static_cast<int>(sizeof startAt)) != 0) {
        arguments = {"--at", startAt};
    }
    const int exitCode = DemoMain(arguments);
    stepped.reset();
    demo_page_ended(exitCode);
    return exitCode;
}
