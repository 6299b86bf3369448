#pragma once

#include "scene/math.h"

class Application;
class Model;

// Draws `model` with the application's light shader and light: binds the model's buffers, hands
// the shader the three matrices (copies: the shader transposes its arguments), the model's
// texture, the light and the camera position, and issues the draw. False, drawing nothing, when
// the device, the shader, the light or the model's geometry is missing or the shader refuses its
// parameters. A model without a texture is drawn with none bound.
bool DrawLitModel(const Application& app, Model* model, Float4x4 world, Float4x4 view, Float3 cameraPosition);

// The eye position the light shader's highlights are computed for: the active camera's position.
// An empty slot is reported by the scene; the eye the view update stored last is used instead.
Float3 ActiveCameraPosition(const Application& app);
