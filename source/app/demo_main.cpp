#include "app/demo_main.h"

#include "app/config_dialog.h"
#include "app/demo_host.h"
#include "app/demo_settings.h"
#include "app/start_options.h"
#include "app/startup_timeline.h"
#include "platform/console.h"
#include "platform/message_box.h"

#include <cstdio>
#include <exception>
#include <optional>

int DemoMain(const std::vector<std::string_view>& arguments) {
    std::optional<double> startAt;
    if (Settings().debugKeys) {
        const StartOptions options = ParseStartOptions(arguments);
        if (!options.error.empty()) {
            std::fprintf(stderr, "demo-debug: %s\n", options.error.c_str());
            return kUsageExitCode;
        }
        startAt = options.at;
    }
    // "Die": nothing else starts, no window and no audio.
    if (!RunConfiguration(Settings())) {
        return 0;
    }
    MarkStartupStep(StartupStep::Begin);
    if (Settings().openConsole) {
        platform::OpenConsole();
    }
    auto* host = new DemoHost();
    host->m_startAt = startAt;
    try {
        if (host->StartUp()) {
            RunMessageLoop(*host);
        }
    } catch (const std::exception& error) {
        // Whatever went wrong, the demo ends the way it always does: torn down, exit code 0.
        platform::ShowMessage(host->m_window, error.what(), "Error");
    }
    host->Teardown();
    delete host;
    return 0;
}
