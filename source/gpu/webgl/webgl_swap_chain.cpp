/*
 * Implements devices and a swap chain on top of the page's WebGL canvas. Both creation functions
 * go through MakeDevice, which wraps the canvas surface in a GlCore shared by the device and,
 * where there is one, the swap chain. Rendering goes into the back buffer handed out by GetBuffer;
 * Present moves it through the presented texture to the canvas and then yields to the browser, and
 * ReadBackPresented reads that same texture. Objects are reference counted, so each failure path
 * has to release what was already created.
 */
#include "gpu/gl/gl_device.h"
#include "gpu/webgl/webgl_present_turn.h"
#include "gpu/webgl/webgl_surface.h"

#include <emscripten/em_js.h>
#include <emscripten/html5_webgl.h>

#include <cstring>

namespace gpu {
namespace {

// Tells the page a frame is on the canvas (tests and the page's own display wait for it).
EM_JS(void, NotifyFramePresented, (), {
    if (typeof Module.onFramePresented === 'function') {
        // The hook is optional: a page that does not define it is simply not told.
        Module.onFramePresented();
    }
});

// The back buffer is an off-screen target of the swap chain's own; presenting resolves it (from
// several samples to one) into the presented image, which is then copied to the canvas and kept
// for reading back.
class WebGlSwapChain final : public SwapChain {
public:
    WebGlSwapChain(GlCore* core, const SwapChainDesc& desc) : m_core(core), m_desc(desc) {}

    // Also runs after a failed Initialise: names still 0 are ignored by the glDelete calls. The
    // context has to be current first, and m_core is released only after this body, as a member.
    ~WebGlSwapChain() override {
        m_core->MakeCurrent();
        glDeleteFramebuffers(1, &m_backFramebuffer);
        glDeleteFramebuffers(1, &m_presentedFramebuffer);
        glDeleteTextures(1, &m_presented);
        SafeRelease(m_backBuffer);
    }

    // Must succeed before the chain is used, since the other methods rely on the back buffer and
    // both framebuffers. On failure it cleans up nothing itself; the caller releases the chain and
    // the destructor frees what was made.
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
        glCreateTextures(GL_TEXTURE_2D, 1, &m_presented);
        GLint previous = 0;
        // The storage call works on the bound texture, so the caller's binding is saved here and
        // put back afterwards.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, m_presented);
        // RGBA8 whichever format the back buffer has, one level and one sample, so that
        // ReadBackPresented can read it directly.
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, static_cast<GLsizei>(m_desc.width),
                       static_cast<GLsizei>(m_desc.height));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
        glCreateFramebuffers(1, &m_backFramebuffer);
        glCreateFramebuffers(1, &m_presentedFramebuffer);
        // The back buffer may be held as a renderbuffer or as a texture, and each needs its own
        // attach call.
        if (m_backBuffer->IsRenderbuffer()) {
            glNamedFramebufferRenderbuffer(m_backFramebuffer, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                           m_backBuffer->Name());
        } else {
            glNamedFramebufferTexture(m_backFramebuffer, GL_COLOR_ATTACHMENT0, m_backBuffer->Name(), 0);
        }
        glNamedFramebufferReadBuffer(m_backFramebuffer, GL_COLOR_ATTACHMENT0);
        glNamedFramebufferTexture(m_presentedFramebuffer, GL_COLOR_ATTACHMENT0, m_presented, 0);
        glNamedFramebufferReadBuffer(m_presentedFramebuffer, GL_COLOR_ATTACHMENT0);
        glNamedFramebufferDrawBuffer(m_presentedFramebuffer, GL_COLOR_ATTACHMENT0);
        return glCheckNamedFramebufferStatus(m_backFramebuffer, GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE
                   ? kOk
                   : kFail;
    }

    Result GetBuffer(std::uint32_t index, Texture** texture) override {
        if (texture == nullptr) {
            return kPointer;
        }
        *texture = nullptr;
        if (index != 0) {
            return kInvalidArg;
        }
        // The caller gets a reference of its own and must release it; the chain keeps the one it
        // drops in its destructor.
        m_backBuffer->AddRef();
        *texture = m_backBuffer;
        return kOk;
    }

    // Resolves, copies to the canvas, notifies the page and then yields. Intervals 1 to 4 all act
    // alike, because only zero or non-zero is passed on to AwaitBrowserTurn.
    Result Present(std::uint32_t syncInterval, std::uint32_t) override {
        if (syncInterval > 4) {
            return kInvalidArg;
        }
        // A lost context draws nothing and never comes back (the page ends the demo when it is
        // lost); the browser still gets its turn, so that the page goes on answering.
        if (emscripten_is_webgl_context_lost(emscripten_webgl_get_current_context()) != EM_FALSE) {
            AwaitBrowserTurn(syncInterval > 0);
            return kDeviceRemoved;
        }
        m_core->MakeCurrent();
        // Blits obey the scissor test; a present must not.
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        if (scissor == GL_TRUE) {
            glDisable(GL_SCISSOR_TEST);
        }
        const auto w = static_cast<GLint>(m_desc.width);
        const auto h = static_cast<GLint>(m_desc.height);
        // A multisampled source can only be blitted between rectangles of the same size, so the
        // resolve is unscaled and any scaling is left to the second blit.
        glBlitNamedFramebuffer(m_backFramebuffer, m_presentedFramebuffer, 0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT,
                               GL_NEAREST);
        // Starting from the image's own size means a query that writes nothing leaves an unscaled
        // copy.
        int canvasWidth = w;
        int canvasHeight = h;
        emscripten_webgl_get_drawing_buffer_size(emscripten_webgl_get_current_context(), &canvasWidth, &canvasHeight);
        // Framebuffer 0 is the canvas. An 800 x 600 image on an 800 x 600 canvas is copied exactly
        // with GL_NEAREST; on a 1600 x 1200 one it is stretched with GL_LINEAR.
        glBlitNamedFramebuffer(m_presentedFramebuffer, 0, 0, 0, w, h, 0, 0, canvasWidth, canvasHeight,
                               GL_COLOR_BUFFER_BIT, canvasWidth == w && canvasHeight == h ? GL_NEAREST : GL_LINEAR);
        if (scissor == GL_TRUE) {
            glEnable(GL_SCISSOR_TEST);
        }
        NotifyFramePresented();
        AwaitBrowserTurn(syncInterval > 0);
        return kOk;
    }

    Result SetFullscreenState(bool fullscreen) override {
        m_core->MakeCurrent();
        return m_core->Surface().SetFullscreen(fullscreen) ? kOk : kFail;
    }

    SwapChainDesc GetDesc() const override { return m_desc; }

    // Every present keeps its image already: it is the one shown.
    Result KeepPresentedImages() override { return kOk; }

    Result ReadBackPresented(Image* image) override {
        if (image == nullptr) {
            return kPointer;
        }
        m_core->MakeCurrent();
        // Clears errors left by earlier calls, which the final glGetError would otherwise report
        // as a failed read.
        while (glGetError() != GL_NO_ERROR) {
        }
        image->width = m_desc.width;
        image->height = m_desc.height;
        // Four bytes per pixel, tightly packed: a width of 640 gives rows of 2560 bytes.
        const std::size_t row = static_cast<std::size_t>(m_desc.width) * 4;
        image->pixels.resize(row * m_desc.height);
        GLint previous = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_presentedFramebuffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, static_cast<GLsizei>(m_desc.width), static_cast<GLsizei>(m_desc.height), GL_RGBA,
                     GL_UNSIGNED_BYTE, image->pixels.data());
        // 4 is OpenGL's default; the earlier value is not saved, unlike the framebuffer binding.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
        // OpenGL hands rows bottom first.
        std::vector<std::uint8_t> swap(row);
        // Swaps rows from the outside in: with height 5, rows 0 and 4, then 1 and 3, while row 2
        // stays. Height must not be 0, or height - 1 would wrap; CreateDeviceAndSwapChain refuses
        // such sizes.
        for (std::uint32_t top = 0, bottom = m_desc.height - 1; top < bottom; ++top, --bottom) {
            std::uint8_t* a = image->pixels.data() + top * row;
            std::uint8_t* b = image->pixels.data() + bottom * row;
            std::memcpy(swap.data(), a, row);
            std::memcpy(a, b, row);
            std::memcpy(b, swap.data(), row);
        }
        return glGetError() == GL_NO_ERROR ? kOk : kFail;
    }

private:
    // Keeps the core alive until the destructor has deleted the GL objects.
    CoreRef m_core;
    SwapChainDesc m_desc;
    GlTexture* m_backBuffer = nullptr;
    GLuint m_presented = 0;
    GLuint m_backFramebuffer = 0;
    GLuint m_presentedFramebuffer = 0;
};

Result MakeDevice(Device** device, DeviceContext** context) {
    std::unique_ptr<GlSurface> surface = CreateCanvasSurface();
    if (!surface) {
        return kFail;
    }
    auto* core = new GlCore(std::move(surface));
    auto* glDevice = new GlDevice(core);
    // Drops the creation reference, leaving the core to be held by the device.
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
    return MakeDevice(device, context);
}

// The swap chain draws to the page's canvas whatever window it is given: the browser has one.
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
    // The outputs are already null here, so a refused description leaves the caller nothing to
    // release.
    if (desc.width == 0 || desc.height == 0 || desc.bufferCount == 0 || desc.sampleDesc.count == 0 ||
        (desc.format != Format::R8G8B8A8_UNorm && desc.format != Format::B8G8R8A8_UNorm)) {
        return kInvalidArg;
    }
    Device* created = nullptr;
    DeviceContext* createdContext = nullptr;
    Result result = MakeDevice(&created, &createdContext);
    if (Failed(result)) {
        return result;
    }
    auto* glDevice = static_cast<GlDevice*>(created);
    if (desc.sampleDesc.count > 1) {
        std::uint32_t levels = 0;
        glDevice->CheckMultisampleQualityLevels(desc.format, desc.sampleDesc.count, &levels);
        // Valid qualities are 0 to levels - 1. If levels stays 0, even quality 0 is refused.
        if (desc.sampleDesc.quality >= levels) {
            createdContext->Release();
            created->Release();
            return kInvalidArg;
        }
    }
    auto* chain = new WebGlSwapChain(glDevice->Core(), desc);
    result = chain->Initialise(glDevice);
    if (Failed(result)) {
        // The chain goes first, and its destructor frees whatever Initialise had managed to
        // create.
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
        // The context was fetched whether or not the caller asked for it, so its reference is
        // given back here.
        createdContext->Release();
    }
    return kOk;
}

} // namespace gpu
