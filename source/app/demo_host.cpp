#include "app/demo_host.h"

#include "app/application.h"
#include "app/demo_moments.h"
#include "app/demo_settings.h"
#include "app/live_authoring.h"
#include "app/live_content_files.h"
#include "app/startup_timeline.h"
#include "archive/archive.h"
#include "platform/message_box.h"

#include <exception>
#include <string>

namespace {

constexpr const char16_t* kClassName = u"Engine";
} // namespace

DemoHost::DemoHost() = default;
DemoHost::~DemoHost() = default;

bool DemoHost::StartUp() {
    Mount();
    SetCurrentHost(this);

    m_instance = platform::OwnModule();
    m_className = kClassName;
    if (!platform::RegisterWindowClass(m_instance, m_className, DemoWindowProcedure)) {
        // Nothing can be shown without a display; the message goes to the standard error stream.
        platform::ShowMessage(nullptr, "Could not open a window: " + platform::WindowSystemError(), "Error");
        return false;
    }

    const DemoSettings& settings = Settings();
    int x = 0;
    int y = 0;
    if (settings.fullscreen) {
        platform::SwitchDisplayMode(settings.width, settings.height);
    } else {
        // Centred; a window larger than the screen starts above and left of it.
        const platform::ScreenSize screen = platform::PrimaryScreenSize();
        x = (screen.width - settings.width) / 2;
        y = (screen.height - settings.height) / 2;
    }
    m_window = platform::CreateDemoWindow(m_className, m_className, x, y, settings.width, settings.height,
                                          m_instance);
    if (m_window == nullptr) {
        // Without its window the demo would play its music over nothing, with no way to end it early:
        // as fatal as a class that cannot be registered.
        platform::ShowMessage(nullptr, "Could not open a window: " + platform::WindowSystemError(), "Error");
        return false;
    }
    platform::ShowAndFocus(m_window);
    platform::ShowCursor(false);
    MarkStartupStep(StartupStep::Window);
    return CreateApplication();
}

bool DemoHost::CreateApplication() {
    m_keys = new KeyState();
    if (Settings().debugKeys) {
        LayContentFolderOverArchive();
    }
    m_application = new Application();
    MarkStartupStep(StartupStep::Audio);
    m_application->m_avSync.LoadMusic(); // a demo without music still runs
    MarkStartupStep(StartupStep::Music);
    try {
        if (!m_application->Initialise(Settings().width, Settings().height, m_window)) {
            return false;
        }
        if (Settings().debugKeys) {
            // Taken before the first frame: every moment is reached from here.
            m_moments = std::make_unique<DemoMoments>(*m_application);
        }
    } catch (const std::exception& error) {
        // A damaged archive or a shader that does not compile: the demo cannot run.
        platform::ShowMessage(m_window, error.what(), "Error");
        return false;
    }
    if (Settings().debugKeys) {
        m_liveAuthoring = new LiveAuthoring(*m_application);
        m_liveAuthoring->Start();
    }
    return true;
}

void DemoHost::Teardown() {
    delete m_liveAuthoring;
    m_liveAuthoring = nullptr;
    m_moments.reset();
    if (m_application != nullptr) {
        m_application->Shutdown();
        delete m_application;
        m_application = nullptr;
    }
    delete m_keys;
    m_keys = nullptr;
    platform::ShowCursor(true);
    if (Settings().fullscreen) {
        platform::RestoreDisplayMode();
    }
    platform::DestroyDemoWindow(m_window);
    m_window = nullptr;
    platform::UnregisterWindowClass(m_className, m_instance);
    m_instance = nullptr;
    if (CurrentHost() == this) {
        SetCurrentHost(nullptr);
    }
}
