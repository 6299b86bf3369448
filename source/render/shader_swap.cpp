/*
 * Turns compiled byte code into GPU shader objects and exchanges them for the ones behind the
 * caller's reference parameters. Creation goes into local pointers, so each early return comes
 * before the caller's pointers are touched. On success the caller owns the new objects.
 */
#include "render/shader_swap.h"

bool SwapInVertexShader(gpu::Device* device, const gpu::Blob& code,
                        std::span<const gpu::InputElementDesc> elements, gpu::VertexShader*& shader,
                        gpu::InputLayout*& inputLayout) {
    if (device == nullptr) {
        return false;
    }
    gpu::VertexShader* newShader = nullptr;
    if (gpu::Failed(device->CreateVertexShader(code.GetBufferPointer(), code.GetBufferSize(), &newShader))) {
        return false;
    }
    gpu::InputLayout* newLayout = nullptr;
    if (gpu::Failed(device->CreateInputLayout(elements.data(), static_cast<std::uint32_t>(elements.size()),
                                              code.GetBufferPointer(), code.GetBufferSize(), &newLayout))) {
        // Nothing else owns the new shader yet; without this it would leak when the layout is
        // refused.
        newShader->Release();
        return false;
    }
    gpu::SafeRelease(shader);
    gpu::SafeRelease(inputLayout);
    shader = newShader;
    inputLayout = newLayout;
    return true;
}

bool SwapInPixelShader(gpu::Device* device, const gpu::Blob& code, gpu::PixelShader*& shader) {
    gpu::PixelShader* newShader = nullptr;
    if (device == nullptr ||
        gpu::Failed(device->CreatePixelShader(code.GetBufferPointer(), code.GetBufferSize(), &newShader))) {
        return false;
    }
    gpu::SafeRelease(shader);
    shader = newShader;
    return true;
}
