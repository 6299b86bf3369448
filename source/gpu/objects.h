#pragma once

#include "gpu/descriptors.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace gpu {

// Every object of the graphics layer is reference-counted: it starts with one reference owned by
// whoever created it, and is destroyed when the last reference is released. Objects keep their
// device alive, so they may be released in any order.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::uint32_t AddRef() { return ++m_references; }
    std::uint32_t Release() {
        const std::uint32_t left = --m_references;
        if (left == 0) {
            delete this;
        }
        return left;
    }

protected:
    Object() = default;
    virtual ~Object() = default;

private:
    std::atomic<std::uint32_t> m_references{1};
};

// Releases `object` if there is one and clears the pointer; safe on null.
template <typename T>
void SafeRelease(T*& object) {
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

// Byte code from the shader compiler, or the compiler's error text (not zero-terminated).
class Blob : public Object {
public:
    virtual const void* GetBufferPointer() const = 0;
    virtual std::size_t GetBufferSize() const = 0;
};

class Resource : public Object {
public:
    virtual bool IsBuffer() const = 0;
};

class Buffer : public Resource {
public:
    virtual BufferDesc GetDesc() const = 0;
};

class Texture : public Resource {
public:
    virtual TextureDesc GetDesc() const = 0;
};

class ShaderResourceView : public Object {
public:
    virtual ShaderResourceViewDesc GetDesc() const = 0;
    // Adds a reference to the viewed resource for the caller.
    virtual void GetResource(Resource** resource) = 0;
};

class RenderTargetView : public Object {};
class DepthStencilView : public Object {};

class SamplerState : public Object {
public:
    virtual SamplerDesc GetDesc() const = 0;
};

class BlendState : public Object {
public:
    virtual BlendDesc GetDesc() const = 0;
};

class DepthStencilState : public Object {
public:
    virtual DepthStencilDesc GetDesc() const = 0;
};

class RasterizerState : public Object {
public:
    virtual RasterizerDesc GetDesc() const = 0;
};

class InputLayout : public Object {};
class VertexShader : public Object {};
class PixelShader : public Object {};

} // namespace gpu
