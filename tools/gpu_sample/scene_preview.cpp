// Renders the shipped planet, moon and spaceship with the shipped light over the shipped sky, and
// the sky alone along the six axes and across its seams, headless, into PNG files:
//   scene_preview <archive file> <output directory>
#include "image_png.h"
#include "content/shipped_stage.h"
#include "render/graphics_device.h"
#include "shipped_scene.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace {

// The camera yaw just before 44 s of demo time, when the sun lights the planet from the front
// left; and yaw 0, the start of the demo, when it lights it from behind.
constexpr float kFrontLitYaw = -3.4557519f;
constexpr float kStartYaw = 0.0f;

// The planet's placement in scene 2 once it has risen, and its spin at a demo time.
constexpr Float3 kPlanetCentre = {-2.0f, -4.0f, 100.0f};
constexpr float kPlanetScale = 30.0f;
float SpinAt(float demoTime) { return (140.0f - demoTime * 20.0f) * kDegreesToRadians; }
// At this demo time the moon stands in front of the planet, to its right.
constexpr float kDemoTime = 20.75f;
constexpr float kMoonAngle = -25.0f * kDegreesToRadians;
// The active camera's position, used for the highlights.
constexpr Float3 kCameraPosition = {0.0f, 0.0f, -1.0f};

class Previews {
public:
    Previews(std::string archive, std::string directory) :
        m_archive(std::move(archive)), m_directory(std::move(directory)) {}

    // Draws one frame of `width` x `height` with `draw` and writes it to `name`.png.
    bool Frame(const char* name, int width, int height, const std::function<bool(ShippedScene&, GraphicsDevice&)>& draw) {
        if (!Open(width, height)) {
            return false;
        }
        m_graphics.BeginScene();
        if (!draw(*m_scene, m_graphics)) {
            std::fprintf(stderr, "scene_preview: %s could not be drawn\n", name);
            return false;
        }
        m_graphics.EndScene();
        gpu::Image image;
        const std::string path = m_directory + "/" + name + ".png";
        std::string error = "cannot read the picture back";
        if (gpu::Failed(m_graphics.m_swapChain->ReadBackPresented(&image)) ||
            !png_file::WriteImage(path, image, png_file::Compression::Default, &error)) {
            std::fprintf(stderr, "scene_preview: %s\n", error.c_str());
            return false;
        }
        std::printf("%s\n", path.c_str());
        return true;
    }

    ~Previews() { Close(); }

private:
    // One device per frame size; the content is loaded again for each.
    bool Open(int width, int height) {
        if (m_scene != nullptr && width == m_width && height == m_height) {
            return true;
        }
        Close();
        if (!m_graphics.Initialise(width, height, nullptr, kScreenDepth, kScreenNear, nullptr)) {
            std::fprintf(stderr, "scene_preview: no graphics device\n");
            return false;
        }
        m_scene = new ShippedScene();
        std::string error;
        if (!m_scene->Create(m_graphics, m_archive, error)) {
            std::fprintf(stderr, "scene_preview: %s\n", error.c_str());
            return false;
        }
        m_width = width;
        m_height = height;
        return true;
    }

    void Close() {
        delete m_scene;
        m_scene = nullptr;
        m_graphics.Release();
    }

    std::string m_archive;
    std::string m_directory;
    GraphicsDevice m_graphics;
    ShippedScene* m_scene = nullptr;
    int m_width = 0;
    int m_height = 0;
};

struct SkyView {
    const char* name;
    Float4 direction;
    Float4 up;
};

// Each face straight on, upright as the cube map stores it; then views across a corner and two
// edges, where a seam between faces would show.
constexpr SkyView kSkyViews[] = {
    {"sky_px", {1, 0, 0, 0}, {0, 1, 0, 0}},      {"sky_nx", {-1, 0, 0, 0}, {0, 1, 0, 0}},
    {"sky_py", {0, 1, 0, 0}, {0, 0, -1, 0}},     {"sky_ny", {0, -1, 0, 0}, {0, 0, 1, 0}},
    {"sky_pz", {0, 0, 1, 0}, {0, 1, 0, 0}},      {"sky_nz", {0, 0, -1, 0}, {0, 1, 0, 0}},
    {"sky_corner", {1, 1, 1, 0}, {0, 1, 0, 0}},  {"sky_edge_pz_px", {1, 0, 1, 0}, {0, 1, 0, 0}},
    {"sky_edge_pz_ny", {0, -1, 1, 0}, {0, 1, 0, 0}},
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: scene_preview <archive file> <output directory>\n");
        return 2;
    }
    std::error_code ignored;
    std::filesystem::create_directories(argv[2], ignored);
    Previews previews(argv[1], argv[2]);
    bool ok = true;

    const Float4x4 identity = Identity();
    auto planet = [&](float yaw, const Float4x4& view, bool moon) {
        return [=](ShippedScene& scene, GraphicsDevice&) {
            scene.m_light->m_direction = ShippedLightDirection(yaw);
            scene.DrawSky(identity);
            const Float4x4 world = PlanetWorld(SpinAt(kDemoTime), kPlanetCentre, kPlanetScale);
            return scene.DrawModel(*scene.m_mars, world, view, kCameraPosition) &&
                   (!moon || scene.DrawModel(*scene.m_pluto, MoonWorld(world, kMoonAngle), view, kCameraPosition));
        };
    };
    // The demo's framing (an eye at the origin looking along +z), then closer.
    const Float4x4 close = LookToLH({-2.0f, -4.0f, 58.0f, 1.0f}, {0, 0, 1, 0}, {0, 1, 0, 0});
    const Float4 moonCentre =
        Transform({0, 0, 0, 1}, MoonWorld(PlanetWorld(SpinAt(kDemoTime), kPlanetCentre, kPlanetScale), kMoonAngle));
    const Float4x4 moonClose =
        LookToLH(moonCentre - Float4{0.0f, 0.0f, 16.0f, 0.0f}, {0, 0, 1, 0}, {0, 1, 0, 0});
    ok = ok && previews.Frame("lit_planet", 1280, 720, planet(kFrontLitYaw, identity, true));
    ok = ok && previews.Frame("lit_planet_start", 1280, 720, planet(kStartYaw, identity, true));
    ok = ok && previews.Frame("lit_planet_close", 1280, 720, planet(kFrontLitYaw, close, false));
    ok = ok && previews.Frame("lit_moon", 1280, 720, planet(kFrontLitYaw, moonClose, true));

    auto ship = [&](float yaw, float roll) {
        return [=](ShippedScene& scene, GraphicsDevice&) {
            scene.m_light->m_direction = ShippedLightDirection(kFrontLitYaw);
            scene.DrawSky(identity);
            // Close enough for the hull's details to show, the whole ship (4.7 units long at its
            // scale) still in the frame.
            const Float4x4 view = LookToLH({0.0f, 0.0f, -5.9f, 1.0f}, {0, 0, 1, 0}, {0, 1, 0, 0});
            return scene.DrawModel(*scene.m_spaceship, ShipWorld({0, 0, 0}, yaw, roll), view, kCameraPosition);
        };
    };
    ok = ok && previews.Frame("lit_ship", 1280, 720, ship(2.4f, -0.3f));
    // As large as a ship shows in the demo when it passes about 15 units from the eye.
    ok = ok && previews.Frame("lit_ship_demo_size", 1280, 720, [&](ShippedScene& scene, GraphicsDevice&) {
        scene.m_light->m_direction = ShippedLightDirection(kFrontLitYaw);
        scene.DrawSky(identity);
        return scene.DrawModel(*scene.m_spaceship, ShipWorld({2.5f, 1.0f, 12.0f}, 2.4f, -0.3f), ShipView(),
                               kCameraPosition);
    });
    ok = ok && previews.Frame("lit_ship_left", 1280, 720, ship(kPi / 2.0f, 0.0f));
    ok = ok && previews.Frame("lit_ship_right", 1280, 720, ship(-kPi / 2.0f, 0.0f));
    ok = ok && previews.Frame("lit_ship_top", 1280, 720, ship(kPi / 2.0f, -kPi / 2.0f));
    ok = ok && previews.Frame("lit_ship_belly", 1280, 720, ship(kPi / 2.0f, kPi / 2.0f));

    // The frame the graphics benchmark measures.
    ok = ok && previews.Frame("main_scene", 1280, 720, [](ShippedScene& scene, GraphicsDevice&) {
        return scene.DrawMainScene();
    });

    for (const SkyView& sky : kSkyViews) {
        ok = ok && previews.Frame(sky.name, 512, 512, [&](ShippedScene& scene, GraphicsDevice&) {
            scene.DrawSky(LookToLH({0, 0, 0, 1}, sky.direction, sky.up), PerspectiveFovLH(kPi / 2.0f, 1.0f, 0.3f, 1000.0f));
            return true;
        });
    }
    return ok ? 0 : 1;
}
