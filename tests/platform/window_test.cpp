/*
 * Drives the window layer through a real SDL video session by pushing made-up SDL events and
 * looking at what comes out. An event goes from SDL_PushEvent through PeekAndDispatchMessage,
 * which fills the caller's message record and, for messages meant for the window, calls
 * RecordingProcedure, which appends to g_received. The SDL queue and g_received are shared by the
 * whole process, so the fixture empties the record before a test and the queue after it. The
 * display query at the end stands apart from the fixture and opens its own video session.
 */
#include "platform/display_output.h"
#include "platform/window.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The procedure is handed nothing but the message, so the record it fills has to live outside the
// fixture.
std::vector<platform::Message> g_received;

bool RecordingProcedure(const platform::Message& message) {
    g_received.push_back(message);
    return true;
}

// A registered class "Engine" for each test, on the display of the virtual X server.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_received.clear();
        m_module = platform::OwnModule();
        if (!platform::RegisterWindowClass(m_module, u"Engine", RecordingProcedure)) {
            GTEST_SKIP() << "no display";
        }
        // TearDown runs even when SetUp skips the test, so this flag is what keeps it from
        // unregistering a class that was not registered.
        m_registered = true;
    }
    void TearDown() override {
        // The window goes before the class it was created from. A test that destroys its window
        // itself must set m_window to null, or it would be destroyed twice.
        if (m_window != nullptr) {
            platform::DestroyDemoWindow(m_window);
        }
        if (m_registered) {
            platform::UnregisterWindowClass(u"Engine", m_module);
        }
        // A quit posted by the test (or by the window's destruction) is not for the next test.
        platform::Message drained;
        while (platform::PeekAndDispatchMessage(drained)) {
        }
    }

    // The handle is the SDL_Window pointer under another type, which lets the tests ask SDL itself
    // about the window.
    SDL_Window* Sdl() const { return reinterpret_cast<SDL_Window*>(m_window); }

    // Everything the window system queued so far, so that pushed events come next.
    void Drain() {
        platform::Message message;
        while (platform::PeekAndDispatchMessage(message)) {
        }
        // Cleared after the loop, because the messages taken there may have been dispatched to the
        // procedure and recorded.
        g_received.clear();
    }

    // Pushes one key event with its state matching its type. A failed ASSERT returns from this
    // helper alone, so the calling test records the failure and carries on.
    static void PushKey(Uint32 type, SDL_Keycode keycode, SDL_Scancode scancode,
                        Uint16 modifiers = KMOD_NONE) {
        SDL_Event event{};
        event.type = type;
        event.key.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = keycode;
        event.key.keysym.scancode = scancode;
        event.key.keysym.mod = modifiers;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    platform::ModuleHandle m_module = nullptr;
    platform::WindowHandle m_window = nullptr;
    bool m_registered = false;
};

TEST_F(WindowTest, BorderlessOpenGlWindowTitledEngineMayStartOffScreen) {
    const platform::ScreenSize screen = platform::PrimaryScreenSize();
    EXPECT_GT(screen.width, 0);
    EXPECT_GT(screen.height, 0);
    // Larger than the screen: the centred position is negative and the window is still created.
    const int width = screen.width + 200;
    // With 200 columns and 100 rows more than the screen, centring gives -200 / 2 = -100 and -100
    // / 2 = -50, the position passed below.
    const int height = screen.height + 100;
    m_window = platform::CreateDemoWindow(u"Engine", u"Engine", -100, -50, width, height, m_module);
    ASSERT_NE(m_window, nullptr);
    platform::ShowAndFocus(m_window);
    EXPECT_STREQ(SDL_GetWindowTitle(Sdl()), "Engine");
    const Uint32 flags = SDL_GetWindowFlags(Sdl());
    EXPECT_NE(flags & SDL_WINDOW_OPENGL, 0u);
    EXPECT_NE(flags & SDL_WINDOW_BORDERLESS, 0u);
    EXPECT_NE(flags & SDL_WINDOW_SHOWN, 0u);
    // SwitchDisplayMode was not called in this test, so the window must not turn full screen
    // although it covers the whole screen.
    EXPECT_EQ(flags & SDL_WINDOW_FULLSCREEN, 0u);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(Sdl(), &w, &h);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(Sdl(), &x, &y);
    EXPECT_EQ(x, -100);
    EXPECT_EQ(y, -50);
}

TEST_F(WindowTest, CursorIsHiddenAndShownAgain) {
    platform::ShowCursor(false);
    // SDL_QUERY reads the cursor's state without changing it.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    platform::ShowCursor(true);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(WindowTest, FullScreenAfterTheModeSwitchUntilTheModeIsRestored) {
    const platform::ScreenSize screen = platform::PrimaryScreenSize();
    // The switch comes before the window exists, so the full-screen flag seen later shows that the
    // window layer remembered it. The mode asked for has the screen's present size, so the size
    // read at the end must equal the one read here.
    ASSERT_TRUE(platform::SwitchDisplayMode(screen.width, screen.height));
    m_window = platform::CreateDemoWindow(u"Engine", u"Engine", 0, 0, screen.width, screen.height, m_module);
    ASSERT_NE(m_window, nullptr);
    platform::ShowAndFocus(m_window);
    EXPECT_NE(SDL_GetWindowFlags(Sdl()) & SDL_WINDOW_FULLSCREEN, 0u);
    platform::RestoreDisplayMode();
    // The window is still open at this point: restoring the mode has to take it out of full
    // screen, not close it.
    EXPECT_EQ(SDL_GetWindowFlags(Sdl()) & SDL_WINDOW_FULLSCREEN, 0u);
    platform::RestoreDisplayMode(); // a second restore has nothing left to do
    const platform::ScreenSize after = platform::PrimaryScreenSize();
    EXPECT_EQ(after.width, screen.width);
    EXPECT_EQ(after.height, screen.height);
}

TEST_F(WindowTest, KeysReachTheProcedureWithVirtualKeyCodesExceptSystemKeys) {
    m_window = platform::CreateDemoWindow(u"Engine", u"Engine", 0, 0, 32, 32, m_module);
    ASSERT_NE(m_window, nullptr);
    Drain();
    struct Case {
        Uint32 type;
        SDL_Keycode keycode;
        SDL_Scancode scancode;
        Uint16 modifiers;
        platform::MessageKind kind; // None: not for the procedure
        int code;
    };
    // Shift leaves the code alone, so r with left shift is still 0x52, while left Alt turns the
    // same key into a system key that the procedure does not get.
    const Case cases[] = {
        {SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, platform::MessageKind::KeyDown, 0x1B},
        {SDL_KEYUP, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, platform::MessageKind::KeyUp, 0x1B},
        {SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE, platform::MessageKind::KeyDown, 0x20},
        {SDL_KEYDOWN, SDLK_F3, SDL_SCANCODE_F3, KMOD_NONE, platform::MessageKind::KeyDown, 0x72},
        {SDL_KEYDOWN, SDLK_r, SDL_SCANCODE_R, KMOD_LSHIFT, platform::MessageKind::KeyDown, 0x52},
        {SDL_KEYDOWN, SDLK_r, SDL_SCANCODE_R, KMOD_LALT, platform::MessageKind::None, 0},
        {SDL_KEYDOWN, SDLK_F10, SDL_SCANCODE_F10, KMOD_NONE, platform::MessageKind::None, 0},
    };
    for (const Case& c : cases) {
        g_received.clear();
        PushKey(c.type, c.keycode, c.scancode, c.modifiers);
        platform::Message message;
        // The peek returns true for a system key as well: the event was taken from the queue, but
        // the record's kind is None and the procedure was not called.
        ASSERT_TRUE(platform::PeekAndDispatchMessage(message));
        EXPECT_EQ(message.kind, c.kind) << SDL_GetKeyName(c.keycode);
        if (c.kind == platform::MessageKind::None) {
            EXPECT_TRUE(g_received.empty()) << SDL_GetKeyName(c.keycode);
        } else {
            ASSERT_EQ(g_received.size(), 1u);
            EXPECT_EQ(g_received[0].kind, c.kind);
            EXPECT_EQ(g_received[0].virtualKey, c.code) << SDL_GetKeyName(c.keycode);
        }
    }
}

TEST_F(WindowTest, ThePrimaryButtonAndTheLatestMoveReachTheProcedureInWindowCoordinates) {
    m_window = platform::CreateDemoWindow(u"Engine", u"Engine", 0, 0, 64, 64, m_module);
    ASSERT_NE(m_window, nullptr);
    Drain();
    const auto push = [](Uint32 type, int x, int y, Uint8 button) {
        // The window ID stays 0 here, as it does in PushKey, and the events are still expected to
        // reach the procedure.
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = x;
            event.motion.y = y;
        } else {
            event.button.x = x;
            event.button.y = y;
            event.button.button = button;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        }
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    };
    struct Expected {
        platform::MessageKind kind;
        int x;
        int y;
    };
    push(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_LEFT);
    // Three moves waiting: only the latest is delivered.
    push(SDL_MOUSEMOTION, 11, 21, 0);
    push(SDL_MOUSEMOTION, 12, 22, 0);
    // This position lies outside the 64 by 64 window, left of it by 5 and below its last row, and
    // has to arrive unclamped.
    push(SDL_MOUSEMOTION, -5, 70, 0);
    push(SDL_MOUSEBUTTONUP, 30, 40, SDL_BUTTON_LEFT);
    // Other buttons are not the pointer's.
    push(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT);
    g_received.clear();
    platform::Message message;
    // Runs until the queue is empty, so a message for the right button or for one of the older
    // moves would be recorded too and fail the size check below.
    while (platform::PeekAndDispatchMessage(message)) {
    }
    const Expected expected[] = {
        {platform::MessageKind::PointerDown, 10, 20},
        {platform::MessageKind::PointerMove, -5, 70},
        {platform::MessageKind::PointerUp, 30, 40},
    };
    // Fatal on purpose: the loop below indexes g_received up to the expected count and would read
    // past its end if messages were absent.
    ASSERT_EQ(g_received.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(g_received[i].kind, expected[i].kind) << i;
        EXPECT_EQ(g_received[i].x, expected[i].x) << i;
        EXPECT_EQ(g_received[i].y, expected[i].y) << i;
    }
}

TEST_F(WindowTest, OneMessagePerPeekAndNothingWaitingLeavesTheRecord) {
    m_window = platform::CreateDemoWindow(u"Engine", u"Engine", 0, 0, 32, 32, m_module);
    ASSERT_NE(m_window, nullptr);
    Drain();
    PushKey(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A);
    PushKey(SDL_KEYDOWN, SDLK_b, SDL_SCANCODE_B);
    platform::Message message;
    ASSERT_TRUE(platform::PeekAndDispatchMessage(message));
    // The second key must still be waiting here; a peek that emptied the queue would already have
    // recorded two messages.
    EXPECT_EQ(g_received.size(), 1u);
    ASSERT_TRUE(platform::PeekAndDispatchMessage(message));
    EXPECT_EQ(g_received.size(), 2u);
    // 0x42 is B, the key pushed second, so the keys come out in the order they went in.
    EXPECT_EQ(message.virtualKey, 0x42);
    EXPECT_FALSE(platform::PeekAndDispatchMessage(message));
    EXPECT_EQ(message.kind, platform::MessageKind::KeyDown) << "the record keeps the last message taken";
    EXPECT_EQ(message.virtualKey, 0x42);
}

TEST_F(WindowTest, ClosingTheWindowReachesTheProcedureAndAPostedQuitComesFirst) {
    m_window = platform::CreateDemoWindow(u"Engine", u"Engine", 0, 0, 32, 32, m_module);
    ASSERT_NE(m_window, nullptr);
    Drain();
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    // Window events name their window by ID, which ties this close to the test's own window.
    close.window.windowID = SDL_GetWindowID(Sdl());
    ASSERT_EQ(SDL_PushEvent(&close), 1);
    platform::Message message;
    ASSERT_TRUE(platform::PeekAndDispatchMessage(message));
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].kind, platform::MessageKind::Close);

    // The key is queued before the quit is posted, yet the quit has to come out first, and the key
    // must survive for the peek after it.
    PushKey(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A);
    platform::PostQuitMessage(0);
    ASSERT_TRUE(platform::PeekAndDispatchMessage(message));
    EXPECT_EQ(message.kind, platform::MessageKind::Quit);
    EXPECT_EQ(g_received.size(), 1u) << "the quit is not a window message";
    ASSERT_TRUE(platform::PeekAndDispatchMessage(message));
    EXPECT_EQ(message.kind, platform::MessageKind::KeyDown);
}

TEST_F(WindowTest, TheWindowSystemsQuitArrivesAsQuit) {
    // No window is created in this test, so the quit has to become a message without one, and
    // without a call to the procedure.
    Drain();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    platform::Message message;
    ASSERT_TRUE(platform::PeekAndDispatchMessage(message));
    EXPECT_EQ(message.kind, platform::MessageKind::Quit);
    EXPECT_TRUE(g_received.empty());
}

TEST_F(WindowTest, DestroyingTheWindowTellsTheProcedure) {
    m_window = platform::CreateDemoWindow(u"Engine", u"Engine", 0, 0, 32, 32, m_module);
    ASSERT_NE(m_window, nullptr);
    // Creating the window may already have produced messages; clearing them leaves the destruction
    // as the source of the one entry expected below.
    g_received.clear();
    // No peek follows, so the procedure has to hear of the destruction before this call returns.
    platform::DestroyDemoWindow(m_window);
    // Keeps TearDown from destroying the window a second time.
    m_window = nullptr;
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].kind, platform::MessageKind::Destroy);
}

TEST(DisplayOutput, ListsTheDesktopModeAndNamesItsRate) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        GTEST_SKIP() << "no display";
    }
    SDL_Rect bounds{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
    // Closed again before the query, so that QueryDisplayOutput starts without a video session.
    // SDL counts the openings of a subsystem, so a session left open here would make the last
    // check fail whatever the query did.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);

    const platform::DisplayOutput output = platform::QueryDisplayOutput();
    EXPECT_EQ(output.desktop.width, bounds.w);
    EXPECT_EQ(output.desktop.height, bounds.h);
    EXPECT_GT(output.desktop.refreshNumerator, 0u) << "a rate the display does not name is taken as 60 Hz";
    EXPECT_EQ(output.desktop.refreshDenominator, 1u);
    bool desktopListed = false;
    for (const platform::DisplayMode& mode : output.modes) {
        EXPECT_GT(mode.refreshNumerator, 0u);
        // One mode with the desktop's width and height is enough; its refresh rate is not compared
        // with the desktop's.
        desktopListed = desktopListed || (mode.width == bounds.w && mode.height == bounds.h);
    }
    EXPECT_TRUE(desktopListed);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the query leaves no video session behind";
}

} // namespace
