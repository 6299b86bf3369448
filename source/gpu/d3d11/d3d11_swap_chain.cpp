/*
 * Creates devices and swap chains, presents, and reads presented pictures back to the CPU. The two
 * creation functions make the native objects, hand them to D3dDevice and D3dSwapChain, and give
 * the caller references to the results. A swap chain must pass Initialise before use, since that
 * is what sets its back buffer. To read back from a window, call KeepPresentedImages, then
 * Present, then ReadBackPresented; without a window, ReadBackPresented needs no such request.
 */
#include "gpu/d3d11/d3d11_context.h"
#include "gpu/d3d11/d3d11_descriptions.h"

#include <dxgi.h>

#include <cstring>

namespace gpu::d3d11 {
namespace {

// The swap chain of a window (DXGI's) or, without a window, one of our own. A present only shows
// the back buffer: reading the picture back (tests, captures) is the exception and pays for itself.
// Headless, the back buffer keeps what was presented, so the read-back resolves it to one sample
// then. On a window it holds nothing defined once presented (the discard swap effect), so there a
// present copies what it shows into an image of the swap chain's own, once read-back is asked for.
class D3dSwapChain final : public SwapChain {
public:
    // Takes over the caller's reference to the native swap chain, which may be null, but adds its
    // own to the device, because the device's context is needed for as long as this object lives.
    D3dSwapChain(D3dDevice* device, IDXGISwapChain* swapChain, const SwapChainDesc& desc)
        : m_device(device), m_swapChain(swapChain), m_desc(desc) {
        m_device->AddRef();
    }

    ~D3dSwapChain() override {
        // DXGI does not allow a swap chain to be released while it is fullscreen, so it goes back
        // to windowed mode first.
        if (m_swapChain != nullptr && !m_desc.windowed) {
            m_swapChain->SetFullscreenState(FALSE, nullptr);
        }
        SafeRelease(m_backBuffer);
        ReleaseNative(m_singleSample);
        ReleaseNative(m_swapChain);
        // Comes last, so the device outlives the objects made from it that are released above.
        m_device->Release();
    }
    D3dSwapChain(const D3dSwapChain&) = delete;
    D3dSwapChain& operator=(const D3dSwapChain&) = delete;

    // Sets m_backBuffer, either from the window's swap chain or as a plain render target. It is
    // separate from the constructor because both ways can fail and the constructor has no result
    // to return.
    Result Initialise() {
        TextureDesc back;
        back.width = m_desc.width;
        back.height = m_desc.height;
        back.format = m_desc.format;
        back.sampleDesc = m_desc.sampleDesc;
        back.bindFlags = kBindRenderTarget;
        if (m_swapChain != nullptr) {
            ID3D11Texture2D* native = nullptr;
            // GetBuffer adds a reference to the native buffer, and the D3dTexture below takes it
            // over.
            const HRESULT hr = m_swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&native));
            if (FAILED(hr)) {
                return FromHresult(hr);
            }
            m_backBuffer = new D3dTexture(native, back);
            return kOk;
        }
        Texture* texture = nullptr;
        const Result result = m_device->CreateTexture(back, nullptr, &texture);
        if (Failed(result)) {
            return result;
        }
        // The cast holds because D3dDevice::CreateTexture makes D3dTexture objects. The reference
        // it returned stays with the swap chain.
        m_backBuffer = static_cast<D3dTexture*>(texture);
        return kOk;
    }

    Result GetBuffer(std::uint32_t index, Texture** texture) override {
        if (texture == nullptr) {
            return kPointer;
        }
        *texture = nullptr;
        // Only buffer 0 is wrapped, whatever bufferCount says.
        if (index != 0) {
            return kInvalidArg;
        }
        m_backBuffer->AddRef();
        *texture = m_backBuffer;
        return kOk;
    }

    Result Present(std::uint32_t syncInterval, std::uint32_t flags) override {
        // DXGI accepts intervals from 0 to 4. The check comes first so that a swap chain without a
        // window refuses the same values.
        if (syncInterval > 4) {
            return kInvalidArg;
        }
        if (m_swapChain == nullptr) {
            // With no DXGI present to submit the queued commands, the flush sends them to the GPU.
            m_device->NativeContext()->Flush();
            return kOk;
        }
        if (m_keepPresented) {
            // Has to happen before the native Present, while the back buffer still holds the
            // picture. It only queues a GPU copy; the wait for the GPU is left to ReadBack.
            CopyBackBufferToSingleSample();
        }
        return FromHresult(m_swapChain->Present(syncInterval, flags));
    }

    Result KeepPresentedImages() override {
        if (m_swapChain == nullptr) {
            return kOk; // the back buffer itself keeps the image
        }
        const Result result = MakeSingleSample();
        // Presents start copying only if the target image exists. Pictures presented before this
        // call are not kept.
        m_keepPresented = Succeeded(result);
        return result;
    }

    Result SetFullscreenState(bool fullscreen) override {
        if (m_swapChain == nullptr) {
            // Without a window there is nothing to make fullscreen, but asking for windowed mode
            // already matches the state and succeeds.
            return fullscreen ? kNotSupported : kOk;
        }
        const HRESULT hr = m_swapChain->SetFullscreenState(fullscreen ? TRUE : FALSE, nullptr);
        if (SUCCEEDED(hr)) {
            // Changed only on success, because the destructor relies on this flag to know whether
            // it must leave fullscreen.
            m_desc.windowed = !fullscreen;
        }
        return FromHresult(hr);
    }

    SwapChainDesc GetDesc() const override { return m_desc; }

    Result ReadBackPresented(Image* image) override {
        if (image == nullptr) {
            return kPointer;
        }
        // A borrowed pointer: the swap chain keeps owning whichever image is chosen below.
        ID3D11Resource* presented = nullptr;
        if (m_swapChain != nullptr) {
            if (!m_keepPresented) {
                return kFail; // nothing kept: the window's back buffer is undefined after a present
            }
            presented = m_singleSample;
        } else if (m_desc.sampleDesc.count > 1) {
            // A staging texture cannot be multisampled, so the samples are resolved first. This
            // happens at each read-back and not at each present, so presents without a window stay
            // cheap.
            const Result result = MakeSingleSample();
            if (Failed(result)) {
                return result;
            }
            CopyBackBufferToSingleSample();
            presented = m_singleSample;
        } else {
            presented = m_backBuffer->Get();
        }
        return ReadBack(presented, image);
    }

private:
    // The single-sample image that a multisampled back buffer resolves into, or that a window's
    // presents copy into; made once, when first needed.
    Result MakeSingleSample() {
        // One image is enough for the swap chain's life, as its size and format stay those of
        // m_desc.
        if (m_singleSample != nullptr) {
            return kOk;
        }
        TextureDesc single;
        single.width = m_desc.width;
        single.height = m_desc.height;
        single.format = m_desc.format;
        D3D11_TEXTURE2D_DESC native = ToNative2D(single);
        // The image is only a target and source of copies and is never bound to the pipeline.
        native.BindFlags = 0;
        return FromHresult(m_device->Native()->CreateTexture2D(&native, nullptr, &m_singleSample));
    }

    void CopyBackBufferToSingleSample() {
        ID3D11DeviceContext* context = m_device->NativeContext();
        // CopyResource needs equal sample counts on both sides, so a back buffer with 4 samples is
        // resolved and one with 1 sample is copied. The target image must already exist.
        if (m_desc.sampleDesc.count > 1) {
            context->ResolveSubresource(m_singleSample, 0, m_backBuffer->Get(), 0,
                                        static_cast<DXGI_FORMAT>(m_desc.format));
        } else {
            context->CopyResource(m_singleSample, m_backBuffer->Get());
        }
    }

    // The pixels of a single-sample image of the swap chain's size and format, through a staging copy.
    Result ReadBack(ID3D11Resource* presented, Image* image) {
        // The staging texture must match the presented image in size and format, or CopyResource
        // could not copy between them.
        TextureDesc copy;
        copy.width = m_desc.width;
        copy.height = m_desc.height;
        copy.format = m_desc.format;
        D3D11_TEXTURE2D_DESC desc = ToNative2D(copy);
        // The CPU cannot map the presented image itself. Staging usage with read access permits
        // it, and Direct3D then requires the bind flags to be zero.
        desc.Usage = D3D11_USAGE_STAGING;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        desc.BindFlags = 0;
        ID3D11Texture2D* staging = nullptr;
        HRESULT hr = m_device->Native()->CreateTexture2D(&desc, nullptr, &staging);
        if (FAILED(hr)) {
            return FromHresult(hr);
        }
        ID3D11DeviceContext* context = m_device->NativeContext();
        context->CopyResource(staging, presented);
        D3D11_MAPPED_SUBRESOURCE mapped{};
        // Without the do-not-wait flag, Map blocks until the GPU has finished the copy queued
        // above, so the pixels are complete when it returns.
        hr = context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped);
        if (FAILED(hr)) {
            // The image is still untouched here, so a failed read-back leaves the caller's old
            // contents in place.
            staging->Release();
            return FromHresult(hr);
        }
        image->width = desc.Width;
        image->height = desc.Height;
        // The output is packed at 4 bytes per pixel, so the format must have that size: 1920 *
        // 1080 * 4 = 8,294,400 bytes. The cast makes the product a size_t before it can overflow
        // 32 bits.
        image->pixels.resize(static_cast<std::size_t>(desc.Width) * desc.Height * 4);
        const bool bgra = desc.Format == DXGI_FORMAT_B8G8R8A8_UNORM || desc.Format == DXGI_FORMAT_B8G8R8A8_UNORM_SRGB;
        for (UINT y = 0; y < desc.Height; ++y) {
            // Rows are copied one at a time because the driver may pad them. At a width of 100 a
            // row has 400 bytes; if RowPitch is 512, row 2 is read from offset 1024 and written to
            // offset 800.
            const auto* row = static_cast<const std::uint8_t*>(mapped.pData) + static_cast<std::size_t>(y) * mapped.RowPitch;
            std::uint8_t* out = image->pixels.data() + static_cast<std::size_t>(y) * desc.Width * 4;
            std::memcpy(out, row, static_cast<std::size_t>(desc.Width) * 4);
            if (bgra) {
                for (UINT x = 0; x < desc.Width; ++x) {
                    // Exchanges the first and third byte so the picture comes out as red, green,
                    // blue, alpha: a stored 10, 20, 30, 255 becomes 30, 20, 10, 255.
                    std::swap(out[4 * x], out[4 * x + 2]);
                }
            }
        }
        context->Unmap(staging, 0);
        staging->Release();
        return kOk;
    }

    // Held with a reference of its own, released at the end of the destructor.
    D3dDevice* m_device;
    IDXGISwapChain* m_swapChain; // null without a window
    SwapChainDesc m_desc;
    D3dTexture* m_backBuffer = nullptr;
    // Null until MakeSingleSample first succeeds.
    ID3D11Texture2D* m_singleSample = nullptr;
    bool m_keepPresented = false; // a window's presents copy what they show into m_singleSample
};

// Feature level 11_0 only: the shaders are compiled for shader model 5.
constexpr D3D_FEATURE_LEVEL kFeatureLevel = D3D_FEATURE_LEVEL_11_0;

} // namespace
} // namespace gpu::d3d11

namespace gpu {

using d3d11::D3dDevice;
using d3d11::D3dSwapChain;
using d3d11::FromHresult;
using d3d11::kFeatureLevel;

// The context output is optional. On failure, outputs that were passed are left null.
Result CreateDevice(Device** device, DeviceContext** context) {
    if (device == nullptr) {
        return kPointer;
    }
    *device = nullptr;
    if (context != nullptr) {
        *context = nullptr;
    }
    ID3D11Device* nativeDevice = nullptr;
    ID3D11DeviceContext* nativeContext = nullptr;
    // Asks for a hardware device at exactly one feature level, with no fallback to a lower level
    // or a software driver, so a machine without it gets the error code.
    const HRESULT hr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, &kFeatureLevel, 1,
                                         D3D11_SDK_VERSION, &nativeDevice, nullptr, &nativeContext);
    if (FAILED(hr)) {
        return FromHresult(hr);
    }
    auto* made = new D3dDevice(nativeDevice, nativeContext);
    *device = made;
    if (context != nullptr) {
        // Adds a reference for the caller, who then has to release the context as well as the
        // device.
        made->GetImmediateContext(context);
    }
    return kOk;
}

// All three outputs are required here. They are filled in only after every step has succeeded, so
// a failure leaves them null.
Result CreateDeviceAndSwapChain(const SwapChainDesc& desc, SwapChain** swapChain, Device** device,
                                DeviceContext** context) {
    if (swapChain == nullptr || device == nullptr || context == nullptr) {
        return kPointer;
    }
    *swapChain = nullptr;
    *device = nullptr;
    *context = nullptr;
    if (desc.width == 0 || desc.height == 0 || desc.bufferCount == 0) {
        return kInvalidArg;
    }
    ID3D11Device* nativeDevice = nullptr;
    ID3D11DeviceContext* nativeContext = nullptr;
    IDXGISwapChain* nativeSwapChain = nullptr;
    HRESULT hr = S_OK;
    // Only a window gets a DXGI swap chain. Otherwise nativeSwapChain stays null, which is how
    // D3dSwapChain knows that it has no window.
    if (desc.outputWindow != nullptr) {
        DXGI_SWAP_CHAIN_DESC native{};
        native.BufferDesc.Width = desc.width;
        native.BufferDesc.Height = desc.height;
        native.BufferDesc.RefreshRate = DXGI_RATIONAL{desc.refreshRate.numerator, desc.refreshRate.denominator};
        native.BufferDesc.Format = static_cast<DXGI_FORMAT>(desc.format);
        native.BufferDesc.ScanlineOrdering = DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED;
        native.BufferDesc.Scaling = DXGI_MODE_SCALING_UNSPECIFIED;
        native.SampleDesc = DXGI_SAMPLE_DESC{desc.sampleDesc.count, desc.sampleDesc.quality};
        native.BufferUsage = desc.bufferUsage;
        native.BufferCount = desc.bufferCount;
        // The platform's window handle is the HWND itself.
        native.OutputWindow = reinterpret_cast<HWND>(desc.outputWindow);
        native.Windowed = desc.windowed ? TRUE : FALSE;
        // Like the format, the swap effect is cast by number, so the layer's values must match
        // DXGI's.
        native.SwapEffect = static_cast<DXGI_SWAP_EFFECT>(desc.swapEffect);
        native.Flags = desc.flags;
        hr = D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, &kFeatureLevel, 1,
                                           D3D11_SDK_VERSION, &native, &nativeSwapChain, &nativeDevice, nullptr,
                                           &nativeContext);
    } else {
        hr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, &kFeatureLevel, 1, D3D11_SDK_VERSION,
                               &nativeDevice, nullptr, &nativeContext);
    }
    if (FAILED(hr)) {
        return FromHresult(hr);
    }
    auto* made = new D3dDevice(nativeDevice, nativeContext);
    // The chain adds its own reference to the device, so the device now has two: the chain's and
    // the one meant for the caller.
    auto* chain = new D3dSwapChain(made, nativeSwapChain, desc);
    const Result result = chain->Initialise();
    if (Failed(result)) {
        // Both references to the device are given back: the chain's by its destructor, then the
        // caller's by the second call, which destroys the device.
        chain->Release();
        made->Release();
        return result;
    }
    *swapChain = chain;
    *device = made;
    made->GetImmediateContext(context);
    return kOk;
}

} // namespace gpu
