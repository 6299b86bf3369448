// The host's start-up against a real window system (an X server of the test's own).
#include "app/demo_host.h"
#include "app/demo_settings.h"
#include "archive/archive.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using testing_support::MessageCapture;

// A window the window system refuses (wider than any it makes) ends the start-up with the reason,
// before anything is drawn or played: the demo must not run on without a window.
TEST(HostWindow, AWindowThatCannotBeCreatedEndsTheStartUpWithItsReason) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const DemoSettings saved = Settings();
    Settings().width = 40000;
    Settings().height = 64;
    Settings().fullscreen = false;
    {
        MessageCapture messages;
        DemoHost host;
        EXPECT_FALSE(host.StartUp());
        EXPECT_EQ(host.m_window, nullptr);
        EXPECT_EQ(host.m_application, nullptr) << "nothing is created without a window";
        ASSERT_EQ(messages.Messages().size(), 1u);
        const testing_support::ShownMessage& shown = messages.Messages()[0];
        EXPECT_EQ(shown.owner, nullptr);
        EXPECT_EQ(shown.caption, "Error");
        EXPECT_EQ(shown.text.rfind("Could not open a window: ", 0), 0u) << shown.text;
        EXPECT_GT(shown.text.size(), std::string("Could not open a window: ").size()) << "the system's reason";
        host.Teardown();
        EXPECT_EQ(CurrentHost(), nullptr);
    }
    UnmountArchive();
    Settings() = saved;
}

} // namespace
