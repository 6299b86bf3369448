// The host's start-up against a real window system (an X server of the test's own).
#include "app/demo_host.h"
#include "app/demo_settings.h"
#include "archive/archive.h"
#include "platform/resources.h"
#include "support/headless_application.h"
#include "support/message_capture.h"
#include "test_archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using testing_support::MessageCapture;

// A window the window system refuses (wider than any it makes) ends the start-up with the reason,
// before anything is drawn or played: the demo must not run on without a window.
TEST(HostWindow, AWindowThatCannotBeCreatedEndsTheStartUpWithItsReason) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const test_support::ScopedSettings settings;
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
}

// The fatal start-up messages belong to the demo window; the others have no owner. Told apart on a
// real window: an archive without the music (reported without an owner, the demo would go on
// silent) and without the planet's geometry (fatal, over the window).
TEST(HostWindow, FatalStartUpMessagesBelongToTheDemoWindowAndOthersToNone) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const test_support::ScopedSettings settings;
    Settings().width = 96;
    Settings().height = 54;
    Settings().fullscreen = false;
    Settings().vsync = false;
    {
        const app_testing::EditedArchive archive(
            {{"dat/vertical-cosmos_34.mp3", std::nullopt}, {"dat/models/new-mars.txt", std::nullopt}});
        const platform::ScopedResourceOverride resource(platform::kArchiveResourceId, archive.Bytes());
        MessageCapture messages;
        DemoHost host;
        EXPECT_FALSE(host.StartUp());
        ASSERT_NE(host.m_window, nullptr);
        const std::vector<testing_support::ShownMessage> expected = {
            {nullptr, "dat/vertical-cosmos_34.mp3 doesn't exist", "AudioVisualSync"},
            {host.m_window, "Failed to open file: dat/models/new-mars.txt", "Error"},
        };
        EXPECT_EQ(messages.Messages(), expected);
        host.Teardown();
    }
}

} // namespace
