#pragma once

// What the main scene needs around it to be drawn away from the demo's own start-up: a headless
// device, the shipped stage's models and light (content/shipped_stage.h), the light shader, the
// depth state without writes and the sky renderer with its cube map, set into an Application, and
// both scene scripts run. A frame runs the application's update and draw passes only (no heads-up
// text, no fade), with the clock stepped by the caller instead of the music.

#include "app/application.h"
#include "gpu/device.h"

#include <string>

class DemoStage {
public:
    DemoStage() = default;
    ~DemoStage();
    DemoStage(const DemoStage&) = delete;
    DemoStage& operator=(const DemoStage&) = delete;

    // Mounts the archive linked into the program, then creates everything for a width x height
    // headless frame and builds the scenes. False with a reason in m_error when a step fails.
    bool Create(int width, int height);

    // Moves the clock from where it stands to `demoTime` in frames of `frameStep` seconds, running
    // only the update pass (the sky is not drawn), as the demo's frames would have left the scene.
    void AdvanceTo(double demoTime, double frameStep);

    // One whole frame at the clock's time, `frameStep` seconds after the previous one: clear, the
    // update pass (which draws the sky), the draw pass, present. Returns the presented image.
    gpu::Image RenderFrame(double frameStep);

    // Builds both scenes afresh and puts the clock back to 0, keeping the device and the models.
    bool RestartScenes();

    // Releases the scenes and every GPU object; safe after a failed Create.
    void Release();

    Application m_app;
    std::string m_error;

private:
    // Moves the clock by `frameStep` and runs the application's update pass.
    void Step(double frameStep);
    void ReleaseScenes();

    bool m_mounted = false;
};
