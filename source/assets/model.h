#pragma once

#include "assets/model_text.h"
#include "gpu/device.h"
#include "scene/math.h"

#include <cstdint>
#include <string>
#include <vector>

class Texture;

// A static textured triangle mesh read from a model text file and a TGA texture in the archive: one
// vertex buffer (stride 32), one index buffer counting 0 .. N-1 and the texture. Drawn as a triangle
// list after Bind. A model that is never loaded only carries a placement.
class Model {
public:
    Model() = default;
    ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // Reads the model file (ReadArchiveFile: its runtime errors pass through), parses it, builds the
    // buffers and then, only when those succeeded, creates and loads the texture from the archive with
    // rows in stored order. False when any step fails.
    bool Load(gpu::Device* device, gpu::DeviceContext* context, const std::string& modelPath,
              const std::string& texturePath);

    // Fills m_vertices and both counts from model text. False when the text is not a model file.
    bool ParseModelText(const std::string& text);

    // Creates the vertex buffer from m_vertices and the identity index buffer. False when the device
    // refuses either (or there are no vertices to put in them).
    bool BuildBuffers(gpu::Device* device);

    // Binds vertex buffer, 32-bit index buffer and triangle-list topology. Issues no draw.
    void Bind(gpu::DeviceContext* context);

    // Releases the texture, the index buffer, the vertex buffer and the vertices; safe at any point.
    void Release();

    gpu::Buffer* m_vertexBuffer = nullptr;
    gpu::Buffer* m_indexBuffer = nullptr;
    std::int32_t m_vertexCount = 0;
    std::int32_t m_indexCount = 0;
    Texture* m_texture = nullptr;
    std::vector<ModelVertex> m_vertices;
    Float3 m_position{0.0f, 0.0f, 0.0f};
    Float3 m_scale{1.0f, 1.0f, 1.0f};
};
