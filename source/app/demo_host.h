#pragma once

#include "app/key_state.h"
#include "app/pointer_state.h"
#include "platform/window.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

class Application;
class LiveAuthoring;
class DemoMoments;

// The top-level object of the process: the window, the key table and the application.
class DemoHost {
public:
    DemoHost();
    ~DemoHost();
    DemoHost(const DemoHost&) = delete;
    DemoHost& operator=(const DemoHost&) = delete;

    // Mounts the archive, makes this the process's host, opens the window "Engine" (full screen
    // after a display-mode switch, or centred on the primary screen) with the cursor hidden, then
    // CreateApplication. False when the demo cannot run: the reason has been shown.
    bool StartUp();

    // Creates the key table and the application, loads the music and initialises the application
    // for the settings' size on m_window (null: headless, for tools that render without a window).
    // False when the initialisation failed or threw (the error's text is shown over the window).
    // With the debug keys on, live authoring then starts (the shader files are compiled and
    // watched).
    bool CreateApplication();

    // One frame: Escape ends the demo, the debug keys act, the files changed and settled are
    // reloaded, the clock advances, the scene is drawn and presented; at 60 s of demo time the quit
    // is posted. False to leave the loop at once.
    bool Frame();

    // The same frame run through its updates only: nothing is drawn or presented (a frame on the
    // way to a later moment).
    bool FrameUnseen();

    // The debug key bindings of builds with the debug-keys switch (debug_keys.cpp).
    void HandleDebugKeys();
    // What builds with the debug-keys switch add for the author (author_keys.cpp): seeking by a
    // second or a frame with the exact state of the moment, the loop, the start at a moment.
    void HandleAuthorKeys();
    // A loop's end reached: back to its start, the state with it (the music wraps by itself).
    void WrapLoop();
    // Once the clock has started: on to the moment asked for at the start, if any.
    void StartAtRequestedMoment();
    // Goes to stepped frame `frame` (kept within the demo) with its exact state and its music.
    void SeekToFrame(std::int64_t frame);
    // The timeline of demo-debug's overlay under the pointer: a press on it goes to that moment,
    // a drag takes the picture along (clock and music held), the release plays on from there.
    void HandlePointer();

    // Releases everything in the reverse order of StartUp; safe after any partial start-up. The
    // display gets its desktop mode back and the cursor is shown again.
    void Teardown();

    const char16_t* m_className = nullptr;
    platform::ModuleHandle m_instance = nullptr;
    platform::WindowHandle m_window = nullptr;
    KeyState* m_keys = nullptr;
    Application* m_application = nullptr;
    // With the debug keys on, after a successful start-up; never in the release.
    LiveAuthoring* m_liveAuthoring = nullptr;
    // Builds with the debug-keys switch: the way to any moment, and the moment to start at.
    std::unique_ptr<DemoMoments> m_moments;
    std::optional<double> m_startAt;
    // Written by the window procedure.
    PointerState m_pointer;
    // While the timeline is dragged: whether the clock ran before, to run again at the release.
    bool m_scrubbing = false;
    bool m_runAfterScrub = false;
    // The cursor shows while the pointer moves in demo-debug, and hides once it has rested a while;
    // the timeline shows with it, and for as long after an author's key.
    bool m_cursorShown = false;
    std::int64_t m_lastPointerMoveMs = 0;
    // Long before any clock's start: no key yet.
    std::int64_t m_lastAuthorKeyMs = std::numeric_limits<std::int64_t>::min() / 2;

private:
    bool Tick(bool drawn);
};

// The host the window procedure writes keys to; set by StartUp, cleared by Teardown.
DemoHost* CurrentHost();
void SetCurrentHost(DemoHost* host);

// The window procedure of the class "Engine": keys go into the current host's key table, file
// changes to its live authoring, closing or destroying the window posts the quit message.
bool DemoWindowProcedure(const platform::Message& message);

// Runs until the quit message or a frame that returns false: each pass handles at most one waiting
// message and then runs one frame, never waiting.
void RunMessageLoop(DemoHost& host);

// The demo ends by itself at this demo time, in seconds.
inline constexpr double kDemoLength = 60.0;
