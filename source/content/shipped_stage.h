#pragma once

// What the demo shows around its scene scripts, in one place: the screen's depth range, the models
// with their files and placements, the scene's light, the sky's cube map and the fade-in's start.
// The start-up builds its stage from here, and so does every tool, benchmark and test that shows
// the shipped scene, so that a change of the content is made once.

#include "scene/math.h"

#include <string>

class Application;
class DdsFileAhead;
class FadeOverlay;
class GraphicsDevice;
class Light;
class LightShader;
class Model;
class SkyboxRenderer;
namespace gpu {
class Device;
class DeviceContext;
} // namespace gpu

// The far and near planes of the projection the graphics device is created with.
inline constexpr float kScreenDepth = 1000.0f;
inline constexpr float kScreenNear = 0.3f;

// The sky's cube map in the archive: the wide path the texture loader opens, and the same name in
// UTF-8 for the tables of archive files (the files an author edits live).
inline constexpr const char16_t* kStageSkyCubeMapPath = u"dat/skybox03.dds";
inline constexpr const char* kStageSkyCubeMapName = "dat/skybox03.dds";

constexpr bool SameAsciiName(const char* name, const char16_t* path) {
    for (; *name != 0 || *path != 0; ++name, ++path) {
        if (static_cast<char16_t>(*name) != *path) {
            return false;
        }
    }
    return true;
}
static_assert(SameAsciiName(kStageSkyCubeMapName, kStageSkyCubeMapPath), "the sky's two names must agree");

// One model of the stage: the files it is read from (none for a body that is only placed) and
// where it stands.
struct StageModel {
    const char* geometry;
    const char* texture;
    Float3 position;
    Float3 scale;
};

inline constexpr StageModel kStageMars = {"dat/models/new-mars.txt", "dat/models/planet_mars_texture.tga",
                                          {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}};
// The moon is the planet's geometry with a texture of its own.
inline constexpr StageModel kStagePluto = {"dat/models/new-mars.txt", "dat/models/planet_pluto_texture.tga",
                                           {1.0f, 0.0f, 0.0f}, {0.25f, 0.25f, 0.25f}};
// The sun is never drawn: only its placement is used, to aim the light.
inline constexpr StageModel kStageSun = {nullptr, nullptr, {1.0f, -0.025f, 1.0f}, {0.25f, 0.25f, 0.25f}};
inline constexpr StageModel kStageSpaceship = {"dat/models/spaceship-y11.4.txt", "dat/models/spaceship-11.tga",
                                               {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}};

// Gives `model` the stage model's placement.
void PlaceStageModel(Model& model, const StageModel& stage);
// Reads the stage model's files into `model`; true for a body without files. A shader or file
// failure reports itself as Model::Load does.
bool LoadStageModel(Model& model, const StageModel& stage, gpu::Device* device, gpu::DeviceContext* context);

// The scene's light as the start-up leaves it (the sky-box component turns its direction each frame).
Light StageLight();

// Where a stage's parts are kept: an application's members, or those of a tool that draws the
// shipped content without an application. What a build makes stays in its slot for the owner to
// release, also when the build stops early.
struct StageSlots {
    Model*& mars;
    Model*& pluto;
    Model*& sun;
    Model*& spaceship;
    LightShader*& lightShader;
    Light*& light;
    SkyboxRenderer*& sky;
};

// The application's own slots.
StageSlots ApplicationStageSlots(Application& application);

// What stopped a stage from being built.
enum class StageFailure {
    None,
    Model,       // a model's files could not be loaded
    LightShader, // the light shader could not be created
    NoCubeMap,   // the archive holds no sky cube map
};

// Builds the stage on `graphics` in the start-up's order: the four models, placed, then the drawn
// ones loaded; the light shader; the light; the device's depth state without writes (a failure is
// reported and the build goes on); the sky-box renderer with the cube map `skyFile` reads. Stops at the first failure and says which; each step's end is
// marked on the start-up timeline. The archive reader and the shader compiler may throw
// std::runtime_error.
StageFailure BuildStage(GraphicsDevice& graphics, const StageSlots& slots, DdsFileAhead& skyFile);

// The same for a tool or test that shows the stage away from the start-up: the cube map is read
// here, and what went wrong comes back in words (empty when the stage is whole, with the depth
// state without writes and the sky's cube map), exceptions included.
std::string BuildStageOrExplain(GraphicsDevice& graphics, const StageSlots& slots);

// Releases and empties every slot a build filled (for a tool's own; the application's shutdown
// keeps its own order); safe after a build that stopped early.
void ReleaseStage(const StageSlots& slots);

// Starts the fade-in: the demo begins black and fades in at the fades' speed.
void StartStageFadeIn(FadeOverlay& overlay);
