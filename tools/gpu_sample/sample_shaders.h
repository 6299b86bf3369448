#pragma once

// The sample's shader texts: a lit, textured model (the light shader's entry points, buffers and
// registers: LightVertexShader vs_5_0, LightPixelShader ps_5_0) and a cube-map sky (main, vs_5_0
// and ps_5_0). The benchmarks compile them as the demo's embedded pairs.
extern const char* const kLitVertexShader;
extern const char* const kLitPixelShader;
extern const char* const kSkyVertexShader;
extern const char* const kSkyPixelShader;
