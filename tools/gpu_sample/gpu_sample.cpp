// Renders the sample scene headless and writes the frames as PNG files:
//   gpu_sample [output directory]   (default: the working directory)
#include "image_png.h"
#include "render/fade_overlay.h"
#include "content/shipped_stage.h"
#include "render/graphics_device.h"
#include "sample_scene.h"

#include <cstdio>
#include <string>

// Draws five frames at fixed cube angles and saves each as presented, reading it back after
// EndScene. Without an argument the first is ./gpu-sample-0.png; the directory is not created
// here. Returns 1 when the device, the scene, a draw or a file fails, otherwise 0.
int main(int argc, char** argv) {
    const std::string directory = argc > 1 ? argv[1] : ".";
    GraphicsDevice graphics;
    if (!graphics.Initialise(640, 360, nullptr, kScreenDepth, kScreenNear, nullptr)) {
        std::fprintf(stderr, "gpu_sample: no graphics device\n");
        graphics.Release();
        return 1;
    }
    std::printf("renderer: %s\n", graphics.m_device->GetRendererName());
    int status = 0;
    {
        // The enclosing block ends before graphics.Release, so the scene's destructor gives up its
        // resources while the device is still there.
        SampleScene scene;
        FadeOverlay overlay;
        overlay.Create(graphics.m_device);
        if (!scene.Create(graphics.m_device, graphics.m_context)) {
            std::fprintf(stderr, "gpu_sample: the scene could not be created\n");
            status = 1;
        }
        const Float4 eye = {0.0f, 1.1f, -3.2f, 1.0f};
        // The eye's position negated, so the camera looks at the origin, where the cube is
        // centred.
        const Float4 direction = {0.0f, -1.1f, 3.2f, 0.0f};
        const Float4 up = {0.0f, 1.0f, 0.0f, 0.0f};
        const Float4x4 view = LookToLH(eye, direction, up);
        const float angles[] = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f};
        // If the scene could not be created, status is already 1 and no frame is drawn, but the
        // releases below still run.
        for (int frame = 0; frame < 5 && status == 0; ++frame) {
            graphics.BeginScene();
            // The camera also turns a little, so the sky moves behind the cube.
            const Float4x4 turned = RotY(-0.35f * static_cast<float>(frame)) * view;
            if (!scene.Draw(turned, graphics.m_projectionMatrix, eye, angles[frame])) {
                status = 1;
            }
            if (frame == 4) {
                // The last frame half faded, as the demo's fade-out starts.
                overlay.m_alpha = 0.5f;
                overlay.Draw(graphics.m_context);
            }
            graphics.EndScene();
            gpu::Image image;
            const std::string path = directory + "/gpu-sample-" + std::to_string(frame) + ".png";
            // Preset for a failed read-back, which gives only a result code; WriteImage is not
            // called in that case.
            std::string error = "cannot read the picture back";
            if (gpu::Failed(graphics.m_swapChain->ReadBackPresented(&image)) ||
                !png_file::WriteImage(path, image, png_file::Compression::Default, &error)) {
                std::fprintf(stderr, "gpu_sample: %s\n", error.c_str());
                status = 1;
            } else {
                std::printf("%s\n", path.c_str());
            }
        }
        overlay.Release();
    }
    graphics.Release();
    return status;
}
