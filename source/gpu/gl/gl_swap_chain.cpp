#include "gpu/gl/gl_device.h"

#include <cstring>

namespace gpu {
namespace {

// The back buffer is an off-screen target of the swap chain's own. A present only shows it: it is
// drawn onto the window's (or canvas's) default framebuffer, resolved on the way when the sizes
// match, else resolved into an image of the swap chain's own first and scaled from there.
// Reading the picture back (tests, captures) is the exception and pays for itself: headless, the
// back buffer keeps what was presented, and the read-back resolves it when it is multisampled; on
// a window the default framebuffer holds nothing defined once shown, so there a present copies
// what it shows into the swap chain's image, once read-back is asked for.
class GlSwapChain final : public SwapChain {
public:
    GlSwapChain(GlCore* core, const SwapChainDesc& desc) : m_core(core), m_desc(desc) {}

    ~GlSwapChain() override {
        m_core->MakeCurrent();
        glDeleteFramebuffers(1, &m_backFramebuffer);
        glDeleteFramebuffers(1, &m_presentedFramebuffer);
        glDeleteTextures(1, &m_presented);
        SafeRelease(m_backBuffer);
    }

    Result Initialise(GlDevice* device) {
        TextureDesc back;
        back.dimension = TextureDimension::Texture2D;
        back.width = m_desc.width;
        back.height = m_desc.height;
        back.format = m_desc.format;
        back.sampleDesc = m_desc.sampleDesc;
        back.bindFlags = kBindRenderTarget;
        Texture* texture = nullptr;
        const Result result = device->CreateTexture(back, nullptr, &texture);
        if (Failed(result)) {
            return result;
        }
        m_backBuffer = static_cast<GlTexture*>(texture);
        m_core->MakeCurrent();
        glCreateFramebuffers(1, &m_backFramebuffer);
        if (m_backBuffer->IsRenderbuffer()) {
            glNamedFramebufferRenderbuffer(m_backFramebuffer, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                           m_backBuffer->Name());
        } else {
            glNamedFramebufferTexture(m_backFramebuffer, GL_COLOR_ATTACHMENT0, m_backBuffer->Name(), 0);
        }
        glNamedFramebufferReadBuffer(m_backFramebuffer, GL_COLOR_ATTACHMENT0);
        if (!m_desc.windowed && !m_core->Surface().SetFullscreen(true)) {
            return kFail;
        }
        if (glCheckNamedFramebufferStatus(m_backFramebuffer, GL_READ_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            return kFail;
        }
        // A multisampled back buffer is resolved into the image on its way to a window.
        return m_desc.sampleDesc.count > 1 && m_core->Surface().HasWindow() ? MakePresented() : kOk;
    }

    Result GetBuffer(std::uint32_t index, Texture** texture) override {
        if (texture == nullptr) {
            return kPointer;
        }
        *texture = nullptr;
        if (index != 0) {
            return kInvalidArg;
        }
        m_backBuffer->AddRef();
        *texture = m_backBuffer;
        return kOk;
    }

    Result Present(std::uint32_t syncInterval, std::uint32_t) override {
        if (syncInterval > 4) {
            return kInvalidArg;
        }
        m_core->MakeCurrent();
        GlSurface& surface = m_core->Surface();
        if (surface.HasWindow()) {
            ShowBackBuffer();
        }
        return surface.Present(syncInterval) ? kOk : kDeviceRemoved;
    }

    Result SetFullscreenState(bool fullscreen) override {
        m_core->MakeCurrent();
        return m_core->Surface().SetFullscreen(fullscreen) ? kOk : kFail;
    }

    SwapChainDesc GetDesc() const override { return m_desc; }

    Result KeepPresentedImages() override {
        if (!m_core->Surface().HasWindow()) {
            return kOk; // the back buffer itself keeps the image
        }
        m_core->MakeCurrent();
        const Result result = MakePresented();
        m_keepPresented = Succeeded(result);
        return result;
    }

    Result ReadBackPresented(Image* image) override {
        if (image == nullptr) {
            return kPointer;
        }
        m_core->MakeCurrent();
        GLuint source = m_backFramebuffer;
        if (m_core->Surface().HasWindow()) {
            if (!m_keepPresented) {
                return kFail; // nothing kept: the window's framebuffer is undefined after a present
            }
            source = m_presentedFramebuffer;
        } else if (m_desc.sampleDesc.count > 1) {
            const Result result = MakePresented();
            if (Failed(result)) {
                return result;
            }
            Blit(m_backFramebuffer, m_presentedFramebuffer, 0, 0);
            source = m_presentedFramebuffer;
        }
        return ReadBack(source, image);
    }

private:
    // The single-sample image that a multisampled back buffer resolves into, or that a window's
    // presents copy into; made once, when first needed.
    Result MakePresented() {
        if (m_presented != 0) {
            return kOk;
        }
        ClearGlErrors();
        glCreateTextures(GL_TEXTURE_2D, 1, &m_presented);
        glTextureStorage2D(m_presented, 1, GL_RGBA8, static_cast<GLsizei>(m_desc.width),
                           static_cast<GLsizei>(m_desc.height));
        glCreateFramebuffers(1, &m_presentedFramebuffer);
        glNamedFramebufferTexture(m_presentedFramebuffer, GL_COLOR_ATTACHMENT0, m_presented, 0);
        glNamedFramebufferReadBuffer(m_presentedFramebuffer, GL_COLOR_ATTACHMENT0);
        glNamedFramebufferDrawBuffer(m_presentedFramebuffer, GL_COLOR_ATTACHMENT0);
        return glGetError() == GL_NO_ERROR ? kOk : kOutOfMemory;
    }

    // Copies the whole back buffer's size from `read` to `draw` (0: the default framebuffer) at
    // `width` x `height` (0: the same size), resolving samples on the way.
    void Blit(GLuint read, GLuint draw, int width, int height) {
        const auto w = static_cast<GLint>(m_desc.width);
        const auto h = static_cast<GLint>(m_desc.height);
        const bool scaled = width != 0 && (width != w || height != h);
        glBlitNamedFramebuffer(read, draw, 0, 0, w, h, 0, 0, scaled ? width : w, scaled ? height : h,
                               GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
    }

    void ShowBackBuffer() {
        // Blits obey the scissor test; a present must not.
        const bool scissor = m_core->ScissorEnabled();
        if (scissor) {
            glDisable(GL_SCISSOR_TEST);
        }
        int width = 0;
        int height = 0;
        m_core->Surface().DrawableSize(&width, &height);
        const bool sameSize = width == static_cast<int>(m_desc.width) && height == static_cast<int>(m_desc.height);
        if (m_keepPresented || (m_desc.sampleDesc.count > 1 && !sameSize)) {
            // Samples are resolved at the back buffer's size, and scaled from the resolved image.
            Blit(m_backFramebuffer, m_presentedFramebuffer, 0, 0);
            Blit(m_presentedFramebuffer, 0, width, height);
        } else {
            Blit(m_backFramebuffer, 0, width, height);
        }
        if (scissor) {
            glEnable(GL_SCISSOR_TEST);
        }
    }

    Result ReadBack(GLuint framebuffer, Image* image) {
        ClearGlErrors();
        image->width = m_desc.width;
        image->height = m_desc.height;
        const std::size_t row = static_cast<std::size_t>(m_desc.width) * 4;
        image->pixels.resize(row * m_desc.height);
        // Read-back is no part of a frame: asking OpenGL what is bound costs nothing that counts.
        GLint previous = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, static_cast<GLsizei>(m_desc.width), static_cast<GLsizei>(m_desc.height), GL_RGBA,
                     GL_UNSIGNED_BYTE, image->pixels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
        // OpenGL hands rows bottom first.
        std::vector<std::uint8_t> swap(row);
        for (std::uint32_t top = 0, bottom = m_desc.height - 1; top < bottom; ++top, --bottom) {
            std::uint8_t* a = image->pixels.data() + top * row;
            std::uint8_t* b = image->pixels.data() + bottom * row;
            std::memcpy(swap.data(), a, row);
            std::memcpy(a, b, row);
            std::memcpy(b, swap.data(), row);
        }
        return glGetError() == GL_NO_ERROR ? kOk : kFail;
    }

    CoreRef m_core;
    SwapChainDesc m_desc;
    GlTexture* m_backBuffer = nullptr;
    GLuint m_backFramebuffer = 0;
    GLuint m_presented = 0;
    GLuint m_presentedFramebuffer = 0;
    bool m_keepPresented = false;
};

Result MakeDevice(std::unique_ptr<GlSurface> surface, Device** device, DeviceContext** context) {
    if (!surface) {
        return kFail;
    }
    auto* core = new GlCore(std::move(surface));
    auto* glDevice = new GlDevice(core);
    core->Release();
    if (context != nullptr) {
        glDevice->GetImmediateContext(context);
    }
    *device = glDevice;
    return kOk;
}

} // namespace

Result CreateDevice(Device** device, DeviceContext** context) {
    if (device == nullptr) {
        return kPointer;
    }
    *device = nullptr;
    if (context != nullptr) {
        *context = nullptr;
    }
    return MakeDevice(CreateOffscreenSurface(), device, context);
}

Result CreateDeviceAndSwapChain(const SwapChainDesc& desc, SwapChain** swapChain, Device** device,
                                DeviceContext** context) {
    if (swapChain == nullptr || device == nullptr) {
        return kPointer;
    }
    *swapChain = nullptr;
    *device = nullptr;
    if (context != nullptr) {
        *context = nullptr;
    }
    if (desc.width == 0 || desc.height == 0 || desc.bufferCount == 0 || desc.sampleDesc.count == 0 ||
        (desc.format != Format::R8G8B8A8_UNorm && desc.format != Format::B8G8R8A8_UNorm)) {
        return kInvalidArg;
    }
    std::unique_ptr<GlSurface> surface = CreateSwapChainSurface(desc.outputWindow);
    Device* created = nullptr;
    DeviceContext* createdContext = nullptr;
    Result result = MakeDevice(std::move(surface), &created, &createdContext);
    if (Failed(result)) {
        return result;
    }
    auto* glDevice = static_cast<GlDevice*>(created);
    if (desc.sampleDesc.count > 1) {
        std::uint32_t levels = 0;
        glDevice->CheckMultisampleQualityLevels(desc.format, desc.sampleDesc.count, &levels);
        if (desc.sampleDesc.quality >= levels) {
            createdContext->Release();
            created->Release();
            return kInvalidArg;
        }
    }
    auto* chain = new GlSwapChain(glDevice->Core(), desc);
    result = chain->Initialise(glDevice);
    if (Failed(result)) {
        chain->Release();
        createdContext->Release();
        created->Release();
        return result;
    }
    *swapChain = chain;
    *device = created;
    if (context != nullptr) {
        *context = createdContext;
    } else {
        createdContext->Release();
    }
    return kOk;
}

} // namespace gpu
