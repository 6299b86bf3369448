#pragma once

// What the tests and benchmarks that run the application without a window share: the global
// settings saved and put back, and the application's graphics device made headless and released.
#include "app/application.h"
#include "app/demo_settings.h"
#include "content/shipped_stage.h"
#include "render/graphics_device.h"

namespace test_support {

// The global settings as they were when this was made, put back when it goes: a test changes them
// for itself only.
class ScopedSettings {
public:
    ScopedSettings() : m_saved(Settings()) {}
    ~ScopedSettings() { Settings() = m_saved; }
    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;

private:
    DemoSettings m_saved;
};

// Gives `application` a headless graphics device of width x height, windowed and without vertical
// sync (there is no screen to switch or to wait for), with the demo's depth range. Its presents
// are reported to `owner` (the first starts the music clock); null for a clock stepped by hand.
inline bool CreateHeadlessDevice(Application& application, int width, int height, Application* owner) {
    Settings().fullscreen = false;
    Settings().vsync = false;
    application.m_graphics = new GraphicsDevice();
    return application.m_graphics->Initialise(width, height, nullptr, kScreenDepth, kScreenNear, owner);
}

// Releases the device CreateHeadlessDevice made, if any.
inline void ReleaseHeadlessDevice(Application& application) {
    if (application.m_graphics != nullptr) {
        application.m_graphics->Release();
        delete application.m_graphics;
        application.m_graphics = nullptr;
    }
}

} // namespace test_support
