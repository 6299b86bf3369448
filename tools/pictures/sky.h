#pragma once

#include "vec3.h"

#include <cstdint>
#include <vector>

namespace pictures {

constexpr int kSkyFaceSize = 2048;
constexpr int kSkyMipLevels = 12;

// Direction through texel coordinates (s, t) in [0, 1] of a cube face, t growing downwards,
// faces in the order +X, -X, +Y, -Y, +Z, -Z: the mapping the GPU uses to sample a cube map.
Vec3 CubeDirection(int face, double s, double t);

// The star sky: a band of the galaxy with dust lanes, two faint nebulae and stars of varied
// brightness, size and colour. Everything is a function of direction, so the six faces meet
// without seams.
class StarSky {
public:
    StarSky();

    // Linear RGB radiance of the level-0 texels [x0, x0 + width) x [y0, y0 + height) of a face,
    // three floats per texel, rows from the top.
    void RenderRegion(int face, int x0, int y0, int width, int height, std::vector<float>& out) const;

    std::size_t StarCount() const { return m_stars.size(); }

private:
    struct Star {
        Vec3 direction;
        Vec3 colour;       // peak radiance per channel
        double sigma;      // core width, radians
        double halo;       // share of the peak in the wide halo
        bool point;        // faint: its light kept in the 4 x 4 block it falls in
    };
    // Each adds a star that falls at (sc, tc) on the face's plane to a region of the face.
    void RenderPointStar(const Star& star, int face, double sc, double tc, int x0, int y0, int width, int height,
                         std::vector<float>& out) const;
    void RenderSpotStar(const Star& star, int face, double sc, double tc, int x0, int y0, int width, int height,
                        std::vector<float>& out) const;
    // Adds the halos of the points to the background's coarse grid (cw x ch points from grid
    // point (cx0, cy0)).
    void AddPointHalos(int face, int cx0, int cy0, int cw, int ch, std::vector<Vec3>& coarse) const;
    Vec3 Background(Vec3 direction) const;

    std::vector<Star> m_stars;
};

// Converts linear radiance to the stored 8-bit value (soft shoulder, then display gamma).
std::uint8_t EncodeSkyValue(float linear);

} // namespace pictures
