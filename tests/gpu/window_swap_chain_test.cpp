#include "gpu/device.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// The window-backed swap chain on an SDL window (run under a virtual X server in CI): frames are
// shown on the window, drawn straight onto it or, multisampled on a window of another size,
// resolved first; a window's presents keep nothing for read-back until it is asked for, and then
// the presented image reads back like the headless one.
TEST(WindowSwapChain, PresentsOnAnSdlWindowAndReadsBackOnceAsked) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        GTEST_SKIP() << "no display: " << SDL_GetError();
    }
    struct Case {
        int windowSize;
        std::uint32_t samples;
    };
    for (const Case c : {Case{32, 1}, Case{48, 1}, Case{32, 4}, Case{48, 4}}) {
        const std::string name = std::to_string(c.windowSize) + " px window, " + std::to_string(c.samples) + " samples";
        SCOPED_TRACE(name);
        SDL_Window* window = SDL_CreateWindow("Engine", 0, 0, c.windowSize, c.windowSize,
                                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
        if (window == nullptr) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            GTEST_SKIP() << "no OpenGL window: " << SDL_GetError();
        }
        gpu::SwapChainDesc desc;
        desc.width = 32;
        desc.height = 32;
        desc.sampleDesc = {c.samples, 0};
        desc.outputWindow = reinterpret_cast<platform::NativeWindow*>(window);
        gpu::SwapChain* swapChain = nullptr;
        gpu::Device* device = nullptr;
        gpu::DeviceContext* context = nullptr;
        ASSERT_EQ(gpu::CreateDeviceAndSwapChain(desc, &swapChain, &device, &context), gpu::kOk);
        gpu::Texture* backBuffer = nullptr;
        ASSERT_EQ(swapChain->GetBuffer(0, &backBuffer), gpu::kOk);
        gpu::RenderTargetView* target = nullptr;
        ASSERT_EQ(device->CreateRenderTargetView(backBuffer, nullptr, &target), gpu::kOk);
        const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        context->ClearRenderTargetView(target, red);
        EXPECT_EQ(swapChain->Present(0, 0), gpu::kOk);
        gpu::Image image;
        EXPECT_TRUE(gpu::Failed(swapChain->ReadBackPresented(&image))) << "read back without being asked";

        ASSERT_EQ(swapChain->KeepPresentedImages(), gpu::kOk);
        const float colour[4] = {0.0f, 0.5f, 1.0f, 1.0f};
        context->ClearRenderTargetView(target, colour);
        for (const std::uint32_t interval : {0u, 1u}) {
            EXPECT_EQ(swapChain->Present(interval, 0), gpu::kOk);
        }
        ASSERT_EQ(swapChain->ReadBackPresented(&image), gpu::kOk);
        ASSERT_EQ(image.pixels.size(), 32u * 32u * 4u);
        EXPECT_EQ(image.pixels[0], 0);
        EXPECT_NEAR(image.pixels[1], 128, 1);
        EXPECT_EQ(image.pixels[2], 255);
        target->Release();
        backBuffer->Release();
        context->Release();
        device->Release();
        swapChain->Release();
        SDL_DestroyWindow(window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
