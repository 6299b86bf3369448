#pragma once

// What the demo shows around its scene scripts, in one place: the models with their files and
// placements, the scene's light and the fade-in's start. The start-up builds its stage from here,
// and so does every tool, benchmark and test that shows the shipped scene, so that a change of the
// content is made once.

#include "scene/math.h"

class Application;
class FadeOverlay;
class Light;
class Model;
namespace gpu {
class Device;
class DeviceContext;
} // namespace gpu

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

// Creates the application's four models, placed, then loads the drawn ones in the table's order;
// false at the first that cannot be loaded (the rest stay empty, for the shutdown to release).
bool CreateStageModels(Application& application, gpu::Device* device, gpu::DeviceContext* context);

// The scene's light as the start-up leaves it (the sky-box component turns its direction each frame).
Light StageLight();

// Starts the fade-in: the demo begins black and fades in at the fades' speed.
void StartStageFadeIn(FadeOverlay& overlay);
