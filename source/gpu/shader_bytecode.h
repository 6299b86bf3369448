#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The layer's shader byte code: GLSL 450 for the driver plus what the layer needs to bind it
// (reflection). Written by the shader compiler, read by the device.
namespace gpu::bytecode {

enum class Stage : std::uint32_t { Vertex = 0, Pixel = 1 };

struct ConstantBuffer {
    std::string name;
    std::uint32_t slot = 0;
    std::uint32_t size = 0; // bytes as the shader reads them
};

// A (texture slot, sampler slot) pair the shader samples with, under its GLSL uniform name.
// samplerSlot is -1 for a texture read without a sampler.
struct TextureSampler {
    std::string uniformName;
    std::uint32_t textureSlot = 0;
    std::int32_t samplerSlot = -1;
};

// A vertex-shader input: semantic name in upper case, semantic index, attribute location and the
// number of components the shader declares.
struct VertexInput {
    std::string semanticName;
    std::uint32_t semanticIndex = 0;
    std::uint32_t location = 0;
    std::uint32_t components = 4;
    bool isInteger = false;
};

struct Shader {
    Stage stage = Stage::Vertex;
    std::vector<ConstantBuffer> constantBuffers;
    std::vector<TextureSampler> textureSamplers;
    std::vector<VertexInput> inputs;
    std::string glsl;
};

std::vector<std::uint8_t> Serialize(const Shader& shader);
std::optional<Shader> Deserialize(const void* code, std::size_t size);

// GLSL binding points: each stage has its own range, so that the vertex shader's b0 and the pixel
// shader's b0 are different buffers. This is the one place the mapping is defined.
inline constexpr std::uint32_t kConstantBuffersPerStage = 14;
inline constexpr std::uint32_t kTextureUnitsPerStage = 16;
inline constexpr std::uint32_t UniformBinding(Stage stage, std::uint32_t slot) {
    return static_cast<std::uint32_t>(stage) * kConstantBuffersPerStage + slot;
}
inline constexpr std::uint32_t TextureUnit(Stage stage, std::uint32_t pairIndex) {
    return static_cast<std::uint32_t>(stage) * kTextureUnitsPerStage + pairIndex;
}

} // namespace gpu::bytecode
