// The Direct3D 11 swap chain of a real Win32 window: frames go to the window, and what was presented
// reads back like the headless swap chain's image.
#include "gpu/device.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

class TestWindow {
public:
    TestWindow(int width, int height) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"SwapChainTest";
        RegisterClassExW(&windowClass);
        m_window = CreateWindowExW(0, L"SwapChainTest", L"Engine", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                   windowClass.hInstance, nullptr);
    }
    ~TestWindow() {
        DestroyWindow(m_window);
        UnregisterClassW(L"SwapChainTest", GetModuleHandleW(nullptr));
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Handle() const { return m_window; }

private:
    HWND m_window = nullptr;
};

TEST(WindowSwapChain, PresentsOnAWin32WindowAndReadsBack) {
    TestWindow window(32, 32);
    ASSERT_NE(window.Handle(), nullptr);
    ShowWindow(window.Handle(), SW_SHOW);
    gpu::SwapChainDesc desc;
    desc.width = 32;
    desc.height = 32;
    desc.refreshRate = {60, 1};
    desc.outputWindow = reinterpret_cast<platform::NativeWindow*>(window.Handle());
    gpu::SwapChain* swapChain = nullptr;
    gpu::Device* device = nullptr;
    gpu::DeviceContext* context = nullptr;
    ASSERT_EQ(gpu::CreateDeviceAndSwapChain(desc, &swapChain, &device, &context), gpu::kOk);
    EXPECT_EQ(device->GetFeatureLevel(), gpu::FeatureLevel::Level11_0);
    EXPECT_NE(std::string(device->GetRendererName()), "");
    gpu::Texture* backBuffer = nullptr;
    ASSERT_EQ(swapChain->GetBuffer(0, &backBuffer), gpu::kOk);
    EXPECT_EQ(backBuffer->GetDesc().width, 32u);
    gpu::RenderTargetView* target = nullptr;
    ASSERT_EQ(device->CreateRenderTargetView(backBuffer, nullptr, &target), gpu::kOk);
    for (const std::uint32_t interval : {0u, 1u}) {
        const float colour[4] = {0.0f, 0.5f, 1.0f, 1.0f};
        context->ClearRenderTargetView(target, colour);
        EXPECT_EQ(swapChain->Present(interval, 0), gpu::kOk) << interval;
    }
    EXPECT_LT(swapChain->Present(5, 0), 0);
    gpu::Image image;
    ASSERT_EQ(swapChain->ReadBackPresented(&image), gpu::kOk);
    ASSERT_EQ(image.width, 32u);
    ASSERT_EQ(image.pixels.size(), 32u * 32u * 4u);
    EXPECT_EQ(image.pixels[0], 0);
    EXPECT_NEAR(image.pixels[1], 128, 1);
    EXPECT_EQ(image.pixels[2], 255);
    EXPECT_EQ(image.pixels[3], 255);
    target->Release();
    backBuffer->Release();
    context->Release();
    device->Release();
    swapChain->Release();
}

} // namespace
