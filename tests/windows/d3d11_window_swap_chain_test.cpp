// The Direct3D 11 swap chain of a real Win32 window: frames go to the window, and once read-back is
// asked for, what was presented reads back like the headless swap chain's image.
#include "gpu/device.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

namespace {

// Puts a swap chain on a real window and checks what its presents leave to be read back.
// WindowChain owns a TestWindow, builds the device, context and back buffer target on it and keeps
// the outcome in m_result, so a test asserts Result() before it uses the pointers. From there the
// order is KeepPresentedImages, ClearAndPresent, then ReadBackPresented, which fills a gpu::Image
// with four bytes a pixel. HasSamples asks a short-lived device of its own, so that multisampled
// cases are skipped where they cannot run.
class TestWindow {
public:
    TestWindow(int width, int height) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"SwapChainTest";
        // The class name is the same for each TestWindow, so the tests keep one alive at a time: a
        // chain leaves scope, and its class with it, before the next one registers.
        RegisterClassExW(&windowClass);
        // WS_POPUP has no border or caption, so the client area is exactly width by height and
        // matches the back buffer.
        m_window = CreateWindowExW(0, L"SwapChainTest", L"Engine", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                   windowClass.hInstance, nullptr);
    }
    ~TestWindow() {
        // The window goes first, because a class cannot be unregistered while a window of it
        // exists.
        DestroyWindow(m_window);
        UnregisterClassW(L"SwapChainTest", GetModuleHandleW(nullptr));
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Handle() const { return m_window; }

private:
    HWND m_window = nullptr;
};

// A swap chain on a shown window of `size` pixels, with `samples` samples when the device has them.
class WindowChain {
public:
    WindowChain(std::uint32_t size, std::uint32_t samples) : m_window(static_cast<int>(size), static_cast<int>(size)) {
        ShowWindow(m_window.Handle(), SW_SHOW);
        gpu::SwapChainDesc desc;
        desc.width = size;
        desc.height = size;
        desc.refreshRate = {60, 1};
        desc.sampleDesc = {samples, 0};
        desc.outputWindow = reinterpret_cast<platform::NativeWindow*>(m_window.Handle());
        m_result = gpu::CreateDeviceAndSwapChain(desc, &m_swapChain, &m_device, &m_context);
        if (gpu::Succeeded(m_result)) {
            gpu::Texture* backBuffer = nullptr;
            // m_result moves on with each step and ends as the result of the last one tried; a
            // failure skips the steps after it.
            m_result = m_swapChain->GetBuffer(0, &backBuffer);
            if (gpu::Succeeded(m_result)) {
                m_result = m_device->CreateRenderTargetView(backBuffer, nullptr, &m_target);
                // Gives back the reference from GetBuffer whether or not the view was made;
                // drawing goes through m_target from here on.
                backBuffer->Release();
            }
        }
    }
    ~WindowChain() {
        // After a failed constructor some of these are still null. The window outlives all four,
        // since members are destroyed after this body has run.
        gpu::SafeRelease(m_target);
        gpu::SafeRelease(m_context);
        gpu::SafeRelease(m_device);
        gpu::SafeRelease(m_swapChain);
    }
    WindowChain(const WindowChain&) = delete;
    WindowChain& operator=(const WindowChain&) = delete;

    gpu::Result Result() const { return m_result; }

    // Clears the back buffer to `colour` and presents it.
    gpu::Result ClearAndPresent(const std::array<float, 4>& colour, std::uint32_t interval = 0) {
        // Needs a chain whose Result() was kOk, as m_context and m_target are used unchecked. Only
        // the present's result is returned.
        m_context->ClearRenderTargetView(m_target, colour.data());
        return m_swapChain->Present(interval, 0);
    }

    // Declared first so that the window exists before the swap chain is made on it and is
    // destroyed last.
    TestWindow m_window;
    gpu::Result m_result = gpu::kFail;
    gpu::SwapChain* m_swapChain = nullptr;
    gpu::Device* m_device = nullptr;
    gpu::DeviceContext* m_context = nullptr;
    gpu::RenderTargetView* m_target = nullptr;
};

// Whether this device makes `samples`-sample back buffers.
bool HasSamples(std::uint32_t samples) {
    gpu::Device* probe = nullptr;
    if (gpu::Failed(gpu::CreateDevice(&probe, nullptr))) {
        return false;
    }
    // Stays 0 if the query fails without writing it, which then counts as unsupported.
    std::uint32_t levels = 0;
    probe->CheckMultisampleQualityLevels(gpu::Format::R8G8B8A8_UNorm, samples, &levels);
    probe->Release();
    return levels > 0;
}

TEST(WindowSwapChain, PresentsOnAWin32WindowAndReadsBack) {
    WindowChain chain(32, 1);
    ASSERT_EQ(chain.Result(), gpu::kOk);
    EXPECT_EQ(chain.m_device->GetFeatureLevel(), gpu::FeatureLevel::Level11_0);
    EXPECT_NE(std::string(chain.m_device->GetRendererName()), "");
    gpu::Texture* backBuffer = nullptr;
    ASSERT_EQ(chain.m_swapChain->GetBuffer(0, &backBuffer), gpu::kOk);
    EXPECT_EQ(backBuffer->GetDesc().width, 32u);
    backBuffer->Release();
    // Has to come before the presents that are to be read back.
    ASSERT_EQ(chain.m_swapChain->KeepPresentedImages(), gpu::kOk);
    for (const std::uint32_t interval : {0u, 1u}) {
        EXPECT_EQ(chain.ClearAndPresent({0.0f, 0.5f, 1.0f, 1.0f}, interval), gpu::kOk) << interval;
    }
    // An interval of 5 is refused with a negative result, and the read-back below still finds the
    // last good frame.
    EXPECT_LT(chain.m_swapChain->Present(5, 0), 0);
    gpu::Image image;
    ASSERT_EQ(chain.m_swapChain->ReadBackPresented(&image), gpu::kOk);
    ASSERT_EQ(image.width, 32u);
    ASSERT_EQ(image.pixels.size(), 32u * 32u * 4u);
    EXPECT_EQ(image.pixels[0], 0);
    // 0.5 * 255 is 127.5, which may be stored as 127 or 128, so a difference of one is allowed.
    EXPECT_NEAR(image.pixels[1], 128, 1);
    EXPECT_EQ(image.pixels[2], 255);
    EXPECT_EQ(image.pixels[3], 255);
}

// Once read-back is asked for, each present reads back as what it showed, with one sample and with
// several (resolved to one).
TEST(WindowSwapChain, EachPresentReadsBackOnceAsked) {
    for (const std::uint32_t samples : {1u, 4u, 8u}) {
        if (samples > 1 && !HasSamples(samples)) {
            continue;
        }
        WindowChain chain(16, samples);
        ASSERT_EQ(chain.Result(), gpu::kOk) << samples << " samples";
        ASSERT_EQ(chain.m_swapChain->KeepPresentedImages(), gpu::kOk);
        for (int n = 0; n < 5; ++n) {
            // Gives 0, 50, 100, 150 and 200: a different red for each frame, so an image left from
            // an earlier present fails. Dividing by 255 and storing as 8 bits returns the same
            // whole number, hence the exact comparison.
            const std::uint8_t red = static_cast<std::uint8_t>(50 * n);
            ASSERT_EQ(chain.ClearAndPresent({red / 255.0f, 1.0f, 0.0f, 1.0f}), gpu::kOk);
            gpu::Image image;
            ASSERT_EQ(chain.m_swapChain->ReadBackPresented(&image), gpu::kOk);
            ASSERT_EQ(image.pixels.size(), 16u * 16u * 4u);
            // The clear fills the whole image, so each pixel must match, edges included; alpha is
            // not compared.
            for (std::size_t at = 0; at < image.pixels.size(); at += 4) {
                ASSERT_EQ(image.pixels[at], red) << samples << " samples, frame " << n << ", byte " << at;
                ASSERT_EQ(image.pixels[at + 1], 255) << samples << " samples, frame " << n << ", byte " << at;
                ASSERT_EQ(image.pixels[at + 2], 0) << samples << " samples, frame " << n << ", byte " << at;
            }
        }
    }
}

// Without the request a window's presents keep nothing (the back buffer's content is undefined once
// presented), and reading back says so instead of handing out whatever is left.
TEST(WindowSwapChain, ReadBackIsRefusedUnlessAsked) {
    for (const std::uint32_t samples : {1u, 4u, 8u}) {
        if (samples > 1 && !HasSamples(samples)) {
            continue;
        }
        WindowChain chain(16, samples);
        ASSERT_EQ(chain.Result(), gpu::kOk) << samples << " samples";
        for (int n = 0; n < 3; ++n) {
            EXPECT_EQ(chain.ClearAndPresent({1.0f, 0.0f, 0.0f, 1.0f}), gpu::kOk);
        }
        gpu::Image image;
        EXPECT_TRUE(gpu::Failed(chain.m_swapChain->ReadBackPresented(&image))) << samples << " samples";
        // The refused call must also leave the caller's image untouched.
        EXPECT_TRUE(image.pixels.empty());
    }
}

} // namespace
