#include "app/demo_main.h"

#include "app/application.h"
#include "app/demo_settings.h"
#include "archive/archive.h"
#include "platform/console.h"

#include <memory>

int DemoMain() {
    if (Settings().openConsole) {
        platform::OpenConsole();
    }
    Mount();

    auto application = std::make_unique<Application>();
    application->m_avSync.LoadMusic(); // a demo without music still runs
    application->OpenLog();

    UnmountArchive();
    application->CloseLog();
    application.reset();
    return 0;
}
