#pragma once

#include "gpu/device.h"

#include <span>

// Puts newly compiled byte code in place of a shader that is in use, for demo-debug's reloads: the
// new objects are made first and the old ones released only when all of them were made, so that a
// failure leaves the running shader (and its input layout) as it was.

// A vertex shader and the input layout of `elements` validated against its code.
bool SwapInVertexShader(gpu::Device* device, const gpu::Blob& code,
                        std::span<const gpu::InputElementDesc> elements, gpu::VertexShader*& shader,
                        gpu::InputLayout*& inputLayout);
bool SwapInPixelShader(gpu::Device* device, const gpu::Blob& code, gpu::PixelShader*& shader);
