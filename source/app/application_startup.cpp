// The start-up sequence of the Application: everything the demo shows, built in a fixed order.
#include "HUD/hud_text.h"
#include "app/application.h"
#include "app/demo_settings.h"
#include "app/scene_script_override.h"
#include "app/startup_timeline.h"
#include "assets/dds_texture.h"
#include "content/scene_scripts.h"
#include "content/shipped_stage.h"
#include "render/fade_overlay.h"
#include "render/graphics_device.h"

namespace {

// A step the demo cannot start without: reported over the demo window.
bool Fatal(platform::WindowHandle window, const char* text) {
    platform::ShowMessage(window, text, "Error");
    return false;
}

SceneScript g_emergence = BuildEmergence;
SceneScript g_awakening = BuildAwakening;

} // namespace

ScopedSceneScripts::ScopedSceneScripts(SceneScript emergence, SceneScript awakening)
    : m_emergence(g_emergence), m_awakening(g_awakening) {
    g_emergence = emergence;
    g_awakening = awakening;
}

ScopedSceneScripts::~ScopedSceneScripts() {
    g_emergence = m_emergence;
    g_awakening = m_awakening;
}

bool Application::Initialise(int width, int height, platform::WindowHandle window) {
    OpenLog();
    // The sky cube's file is the largest the start-up reads (33 MB inflated): it is read beside the
    // steps before the sky, on a core they leave idle much of the time.
    DdsFileAhead skyFile(kStageSkyCubeMapPath);

    m_graphics = new GraphicsDevice();
    if (!m_graphics->Initialise(width, height, window, kScreenDepth, kScreenNear, this)) {
        return Fatal(window, "Could not initialize Direct3D");
    }
    MarkStartupStep(StartupStep::Context);
    if (!g_emergence(this)) {
        return Fatal(window, "Could not initialize Scene01");
    }
    if (!g_awakening(this)) {
        return Fatal(window, "Could not initialize Scene02");
    }
    MarkStartupStep(StartupStep::Scenes);

    if (Settings().showHud) {
        m_hudText = new HudText();
        m_hudText->m_application = this;
        m_hudText->Create(width, height, window); // the overlay reports its own failures
    }
    MarkStartupStep(StartupStep::Overlay);

    switch (BuildStage(*m_graphics, ApplicationStageSlots(*this), skyFile)) {
    case StageFailure::None:
        break;
    case StageFailure::Model:
        return Fatal(window, "Could not initialize the model object.");
    case StageFailure::LightShader:
        return Fatal(window, "Could not initialize the light shader object.");
    case StageFailure::NoCubeMap:
        return Fatal(window, "The cubemap file doesn't exist.");
    }

    m_fadeOverlay = new FadeOverlay();
    m_fadeOverlay->Create(m_graphics->m_device); // an overlay without its resources draws nothing
    StartStageFadeIn(*m_fadeOverlay);
    MarkStartupStep(StartupStep::FadeOverlay);
    return true;
}
